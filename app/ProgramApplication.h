#pragma once
// The program's application object. A run-time error that no handler
// catches ends the program with a message giving its number and
// description, as it would have ended before: it must not unwind through
// the event loop.

#include <QApplication>

namespace tvx::app {

class ProgramApplication : public QApplication {
  public:
    ProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the message of an unhandled error and ends the process.
[[noreturn]] void End_WithRuntimeError(int number, const QString& description);

} // namespace tvx::app
