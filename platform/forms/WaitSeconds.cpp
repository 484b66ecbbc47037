/*
 * Blocks the caller until the elapsed time passes the requested one, either by running a nested
 * event loop or by sleeping the thread. The clock is checked again after each pause, so one that
 * ends early is followed by another.
 */
#include "platform/forms/WaitSeconds.h"

#include "platform/forms/BusyCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace tvx::forms {

void Wait_Seconds(double Seconds, bool KeepEvents) {
    std::optional<BusyCursor> busy;
    if (!KeepEvents) {
        busy.emplace();
    }
    QElapsedTimer clock; // monotonic
    clock.start();
    const qint64 wantedNs = Seconds > 0 ? static_cast<qint64>(std::ceil(Seconds * 1e9)) : 0;
    // "More than" the given time: at least one nanosecond past it.
    while (clock.nsecsElapsed() <= wantedNs) {
        // The division rounds down, so 1 is added: 2.5 ms left gives 3 ms, and a remainder below 1
        // ms still pauses instead of spinning.
        qint64 leftMs = (wantedNs - clock.nsecsElapsed()) / 1'000'000 + 1;
        if (KeepEvents && QCoreApplication::instance() != nullptr) {
            QEventLoop loop;
            QTimer::singleShot(std::chrono::milliseconds(leftMs), Qt::PreciseTimer, &loop,
                               &QEventLoop::quit);
            loop.exec();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(leftMs));
        }
    }
}

} // namespace tvx::forms
