#include "windows/archive/FormBusy.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QEvent>

namespace tvx::windows {
namespace {

// What the user does with the mouse, the keys and the menus' shortcuts.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

FormBusy::FormBusy() : main_(forms::findForm(commands::kMainWindow)) {
    if (main_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

FormBusy::~FormBusy() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool FormBusy::eventFilter(QObject* watched, QEvent* event) {
    if (!main_ || !isInput(event->type())) {
        return false;
    }
    // A modal box or dialog shown while busy takes its input as always.
    if (QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    if (event->type() == QEvent::Shortcut) {
        return true; // the menus' keys belong to the main window
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == main_;
}

} // namespace tvx::windows
