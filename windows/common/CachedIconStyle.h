#pragma once
// The program's style: the style the application has, with its standard
// icons (the MDI frames' system menus, the hit list's list buttons …) made
// once and handed out again. The style makes each one anew from its image
// files or the desktop's icon theme whenever a window asks, which made up a
// good part of the first search after an archive opened (its hit-list and
// image windows are made then).

#include <QProxyStyle>

#include <map>
#include <tuple>

namespace tvx::windows {

class CachedIconStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // Over `base` (owned), or over a new instance of the application's
    // style when null.
    explicit CachedIconStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes the application's style cached, once: later calls change nothing.
    static void install();

  private:
    // The icon, by its number, the writing direction and the palette it
    // was drawn for.
    using Key = std::tuple<int, int, qint64>;
    mutable std::map<Key, QIcon> icons_;
};

} // namespace tvx::windows
