#pragma once
// Ends the program on SIGTERM, SIGHUP and SIGINT (a desktop logout, kill,
// Ctrl+C in its terminal) as File > Exit does, so every window keeps its
// place and the open archive is closed and counted out. The signal handler
// only writes the signal's number into a pipe; the event loop reads it and
// the program ends there, never inside the handler.

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace tvx::windows {
class frm_Main;
}

namespace tvx::app {

// While it lives, the three signals are caught and reported by requested()
// from the event loop; the handlers that were there before come back when
// it goes. One at a time.
class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up: the signals
    // then end the program as they would without it.
    bool installed() const { return installed_; }

  signals:
    void requested(int signal);

  protected:
    void connectNotify(const QMetaMethod& signal) override;

  private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
    struct sigaction previous_[3]{};
};

// Connects the signals to the main window's File > Exit. A window that
// waits for an answer (a message, a dialog) is closed first, as if the
// user had cancelled it, and the program ends once it is gone.
void endLikeFileExit(TerminationSignals& caught, windows::frm_Main& main);

} // namespace tvx::app
