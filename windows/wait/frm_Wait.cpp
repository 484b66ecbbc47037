#include "windows/wait/frm_Wait.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramIdentity.h"
#include "services/text/TextLookup.h"

#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace tvx::windows {

frm_Wait::frm_Wait(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kWaitWindow);
    // The hourglass for the whole screen while the window is loaded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
    setWindowTitle(services::kProductName);
    auto* layout = new QHBoxLayout(this); // owned by the dialog
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lbl_Wait"));
    // "Please wait" in the current language.
    label_->setText(services::Get_Text(410));
    layout->addWidget(picture);
    layout->addWidget(label_, 1);
    resize(300, 90);
    // The middle of the screen.
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
}

frm_Wait::~frm_Wait() {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
    }
}

void frm_Wait::DoUnload() {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    forms::unloadForm(this);
}

void registerWaitWindow() {
    commands::registerWindowMaker(commands::kWaitWindow,
                                  [] { return &forms::loadForm<frm_Wait>(); });
}

} // namespace tvx::windows
