#include "platform/forms/CenterForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tvx::forms {

void Center_Form(QWidget& Window)
{
    QScreen* screen = Window.screen() != nullptr ? Window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect area = screen->availableGeometry();
    QSize size = Window.frameGeometry().size();
    Window.move(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace tvx::forms
