/*
 * Event delivery runs inside a catch, so an exception from a handler or slot ends in a message box
 * and exit code 1. A RuntimeError keeps its own number; other standard exceptions are reported
 * under 51.
 */
#include "app/ProgramApplication.h"

#include "app/Startup.h"
#include "windows/common/ProgramMessage.h"

#include "platform/vbrt/RuntimeError.h"

#include <cstdlib>

namespace tvx::app {

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const vbrt::RuntimeError& e) {
        // This call does not return, so neither handler needs a result for notify().
        End_WithRuntimeError(e.number(), QString::fromStdString(e.description()));
    } catch (const std::exception& e) {
        End_WithRuntimeError(51, QString::fromUtf8(e.what())); // "Internal error"
    }
}

void End_WithRuntimeError(int number, const QString& description) {
    windows::Show_Message(Runtime_ErrorText(number, description), forms::vbCritical);
    std::exit(1);
}

} // namespace tvx::app
