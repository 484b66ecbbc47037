#pragma once
// Work that runs long on the user-interface thread (clearing up an archive
// that a killed workstation left open) tells how far it got. The program
// installs a watcher that shows it (the wait window) and keeps the windows
// painted meanwhile; lower layers only report, they show nothing. Without
// a watcher a report costs nothing.

#include <cstdint>

namespace tvx::services {

class LongWorkWatcher {
  public:
    virtual ~LongWorkWatcher() = default;
    virtual void begin() = 0;
    // `done` of `total` steps; a total of 0 is work of unknown length.
    virtual void progress(std::int64_t done, std::int64_t total) = 0;
    virtual void end() = 0;
};

// The watcher of the run (none: null); gives back the one before.
LongWorkWatcher* setLongWorkWatcher(LongWorkWatcher* watcher);

// One piece of long work while it lives: begun when made, ended when gone.
class LongWork {
  public:
    LongWork();
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    void step(std::int64_t done, std::int64_t total = 0);

  private:
    LongWorkWatcher* watcher_;
};

} // namespace tvx::services
