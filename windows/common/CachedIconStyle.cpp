/*
 * Answers requests for standard icons from a map and asks the base style only the first time for
 * each combination of icon, writing direction and palette.
 */
#include "windows/common/CachedIconStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace tvx::windows {

// A new instance is needed because the proxy owns its base, while setStyle() deletes the
// application's former style.
CachedIconStyle::CachedIconStyle(QStyle* base)
    : QProxyStyle(base != nullptr ? base : QStyleFactory::create(QApplication::style()->name())) {}

QIcon CachedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    // An icon asked for with a style option may be drawn for its state.
    if (option != nullptr) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    const QPalette palette = widget != nullptr ? widget->palette() : QApplication::palette();
    const Qt::LayoutDirection direction =
        widget != nullptr ? widget->layoutDirection() : QApplication::layoutDirection();
    // A changed palette has another cacheKey, so icons drawn in old colours are not handed out.
    const Key key{static_cast<int>(standardIcon), static_cast<int>(direction), palette.cacheKey()};
    const auto found = icons_.find(key);
    if (found != icons_.end()) {
        return found->second;
    }
    QIcon icon = QProxyStyle::standardIcon(standardIcon, option, widget);
    icons_.emplace(key, icon);
    return icon;
}

void CachedIconStyle::install() {
    // Wrapping twice would only stack one cache on another.
    if (qobject_cast<CachedIconStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new CachedIconStyle()); // the application owns it
    }
}

} // namespace tvx::windows
