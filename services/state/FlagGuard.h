#pragma once
// A program-wide flag set for a scope (row changes suppressed, a write
// running, the archive closing ...): it is reset when the scope ends,
// however it ends (a return, an error), so no exit path has to remember it.
// By default the flag gets back the value it had; a flag that the scope
// must always leave cleared names that value.

namespace tvx::services {

class FlagGuard {
  public:
    explicit FlagGuard(bool& flag) : FlagGuard(flag, true, flag) {}
    FlagGuard(bool& flag, bool during, bool after) : flag_(flag), after_(after) { flag_ = during; }
    ~FlagGuard() { flag_ = after_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
    bool after_;
};

} // namespace tvx::services
