/*
 * Passes the progress of long work to the one installed watcher, or does nothing when there is
 * none.
 */
#include "services/state/LongWork.h"

namespace tvx::services {

namespace {

// Returns the pointer by reference, so that setLongWorkWatcher can assign through it.
LongWorkWatcher*& current() {
    static LongWorkWatcher* watcher = nullptr;
    return watcher;
}

} // namespace

LongWorkWatcher* setLongWorkWatcher(LongWorkWatcher* watcher) {
    LongWorkWatcher* before = current();
    current() = watcher;
    return before;
}

// The watcher is fixed here, so begin and end reach the same one even if another is installed
// meanwhile; it must outlive this object.
LongWork::LongWork() : watcher_(current()) {
    if (watcher_ != nullptr) {
        watcher_->begin();
    }
}

LongWork::~LongWork() {
    if (watcher_ != nullptr) {
        watcher_->end();
    }
}

void LongWork::step(std::int64_t done, std::int64_t total) {
    if (watcher_ != nullptr) {
        watcher_->progress(done, total);
    }
}

} // namespace tvx::services
