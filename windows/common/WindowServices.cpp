#include "windows/common/WindowServices.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

#include <QWidget>

namespace tvx::windows {

void Set_FormBusy(QWidget& window) {
    window.setCursor(Qt::WaitCursor);
    window.setEnabled(false);
}

void Clear_FormBusy(QWidget& window) {
    window.unsetCursor();
    window.setEnabled(true);
}

QObject* viewerOf(QWidget& imageWindow) {
    if (auto* named = imageWindow.findChild<QObject*>(QStringLiteral("KVView1"))) {
        return named;
    }
    for (QObject* child : imageWindow.findChildren<QObject*>()) {
        const QLatin1String cls(child->metaObject()->className());
        if (cls == QLatin1String("KVView") || cls.endsWith(QLatin1String("::KVView"))) {
            return child;
        }
    }
    return nullptr;
}

std::int16_t Count_ShownImages() {
    std::int16_t n = 0;
    const QString image = commands::kImageWindow.toUpper();
    for (QWidget* form : forms::loadedForms()) {
        if (forms::formName(form).toUpper() != image) {
            continue;
        }
        if (QObject* viewer = viewerOf(*form); viewer && viewer->property("hBmp").toInt() != 0) {
            ++n;
        }
    }
    return n;
}

} // namespace tvx::windows
