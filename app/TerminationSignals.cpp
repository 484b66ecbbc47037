#include "app/TerminationSignals.h"

#include "windows/main/frm_Main.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tvx::app {

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's two ends: the handler writes into [0], the event loop reads [1].
int pipeEnds[2] = {-1, -1};

extern "C" void noteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing else is safe here; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        return;
    }
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(pipeEnds[1], F_SETFL, ::fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    // Read only once someone listens: a signal that comes before (while the
    // program is still starting, a message of its start-up open) waits in
    // the pipe instead of being read and told to nobody.
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (int i = 0; i < 3; ++i) {
        installed_ = ::sigaction(kSignals[i], &action, &previous_[i]) == 0 && installed_;
    }
}

TerminationSignals::~TerminationSignals() {
    if (pipeEnds[0] == -1 || notifier_ == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::connectNotify(const QMetaMethod& signal) {
    if (notifier_ != nullptr && signal == QMetaMethod::fromSignal(&TerminationSignals::requested)) {
        notifier_->setEnabled(true);
    }
}

void TerminationSignals::readPipe() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[1], numbers, sizeof numbers);
        if (got <= 0) {
            break;
        }
        // Signals that came together end the program once.
        emit requested(numbers[got - 1]);
    }
}

namespace {

// File > Exit once no window waits for an answer: one that does is closed
// first, and the program ends after its own loop is left.
void endWhenNothingWaits(QPointer<windows::frm_Main> main, int tries) {
    if (main == nullptr) {
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && tries > 0) {
        modal->close();
        QTimer::singleShot(0, main, [main, tries] { endWhenNothingWaits(main, tries - 1); });
        return;
    }
    main->men_file_quit_Click();
}

} // namespace

void endLikeFileExit(TerminationSignals& caught, windows::frm_Main& main) {
    QObject::connect(&caught, &TerminationSignals::requested, &main, [&main](int signal) {
        qInfo("Signal %d: the program ends as File > Exit ends it.", signal);
        endWhenNothingWaits(&main, 20);
    });
}

} // namespace tvx::app
