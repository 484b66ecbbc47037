#pragma once
// Undoing a step of a record change that did not go through. A guard runs
// its undo when it goes out of scope without having been told the step is
// done: while an error unwinds, the pending row is cancelled (transactions
// have their own guard, dao::Transaction). A failing undo is swallowed, so the error that made
// the step fail is the one the caller reports.

#include <functional>
#include <utility>

namespace tvx::archive {

class RollbackGuard {
  public:
    explicit RollbackGuard(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~RollbackGuard() {
        if (undo_) {
            try {
                undo_();
            } catch (...) {
                // A destructor must not throw; the error that ended the
                // scope is the one reported.
            }
        }
    }
    RollbackGuard(const RollbackGuard&) = delete;
    RollbackGuard& operator=(const RollbackGuard&) = delete;

    // The step went through: nothing to undo.
    void done() { undo_ = nullptr; }

  private:
    std::function<void()> undo_;
};

} // namespace tvx::archive
