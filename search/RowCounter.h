#pragma once
// Counts the rows of hit-list results off the user-interface thread. Each
// count runs on a thread of its own over a read-only connection of its own
// (dao::RowCount) and comes back to this object's thread as a queued
// signal, so the window that asked never waits for a million rows to be
// counted. A count that is no longer wanted is cancelled; the engine stops
// it within a few steps.

#include "platform/dao/RowCount.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tvx::search {

class RowCounter : public QObject {
    Q_OBJECT
  public:
    explicit RowCounter(QObject* parent = nullptr);
    // Cancels every count and waits for their threads.
    ~RowCounter() override;
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;

    // Starts counting; counted(ticket, rows) follows unless the count fails
    // or is cancelled.
    void start(const dao::RowCount& count, quint64 ticket);
    // Cancels every count still running (their results never arrive).
    void cancelAll();
    // Counts whose threads still run (tests).
    std::size_t running();

  signals:
    void counted(quint64 ticket, qint64 rows);

  private:
    struct Job {
        dao::RowCount count;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };
    // Joins the threads that have finished.
    void reap();

    std::vector<Job> jobs_;
};

} // namespace tvx::search
