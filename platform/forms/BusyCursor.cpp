#include "platform/forms/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tvx::forms {

BusyCursor::BusyCursor() {
    // Without a windowing application (tools, headless tests) there is no
    // pointer to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

BusyCursor::~BusyCursor() {
    if (active_ && QCoreApplication::instance() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace tvx::forms
