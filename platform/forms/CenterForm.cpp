#include "platform/forms/CenterForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tvx::forms {

void Center_Form(QWidget& Window) {
    QScreen* screen =
        Window.screen() != nullptr ? Window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect area = screen->availableGeometry();
    // A window that is being loaded and was never sized has no size of its
    // own yet: take the size its layout gives it, as showing it would.
    if (!Window.isVisible() && !Window.testAttribute(Qt::WA_Resized)) {
        Window.adjustSize();
    }
    QSize size = Window.frameGeometry().size();
    Window.move(area.x() + area.width() / 2 - size.width() / 2,
                area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace tvx::forms
