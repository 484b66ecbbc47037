#include "search/RowCounter.h"

namespace tvx::search {

RowCounter::RowCounter(QObject* parent) : QObject(parent) {}

RowCounter::~RowCounter() {
    cancelAll();
    for (Job& job : jobs_) {
        job.thread.join();
    }
}

void RowCounter::start(const dao::RowCount& count, quint64 ticket) {
    reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread touches only its own count and emits from here; the
    // destructor joins it before this object goes away.
    std::thread thread([this, count, ticket, done] {
        try {
            const long long rows = count.Run();
            if (!count.Cancelled()) {
                emit counted(ticket, rows);
            }
        } catch (...) {
            // A cancelled count, or an archive gone meanwhile: the status
            // line keeps the rows read so far. Nothing leaves the thread.
        }
        done->store(true);
    });
    jobs_.push_back(Job{count, std::move(done), std::move(thread)});
}

void RowCounter::cancelAll() {
    for (Job& job : jobs_) {
        job.count.Cancel();
    }
}

std::size_t RowCounter::running() {
    reap();
    return jobs_.size();
}

void RowCounter::reap() {
    std::erase_if(jobs_, [](Job& job) {
        if (!job.done->load()) {
            return false;
        }
        job.thread.join();
        return true;
    });
}

} // namespace tvx::search
