#pragma once
// The share mode of an open database, as the desktop engine kept it: a shared
// open lets others in, an exclusive one keeps everyone else out (error 3045
// for them) and fails while others have the file open. The marks are
// open-file-description locks on bytes far past SQLite's own lock bytes, so
// they never meet SQLite's locking, and workstations on a share see them.
//
// A process that closes any descriptor of a file loses all its POSIX locks on
// it, SQLite's included. So a share handle whose file another database of
// this process still has open only drops its marks and parks its descriptor;
// the next share handle of that file takes a parked descriptor again instead
// of opening one, so opening and closing databases while another stays open
// costs no descriptor; the descriptors are closed together when the last
// user of the file closes.

#include <filesystem>
#include <memory>

namespace tvx::dao::internal {

class ShareLock {
  public:
    // Throws DaoError 3024 (missing), 3051 (no access), 3045 (in use).
    ShareLock(const std::filesystem::path& path, bool exclusive, bool readOnly);
    ~ShareLock();
    ShareLock(const ShareLock&) = delete;
    ShareLock& operator=(const ShareLock&) = delete;

    // The descriptor of the file, for asking about locks (F_GETLK); never
    // to be closed by the caller.
    int descriptor() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tvx::dao::internal
