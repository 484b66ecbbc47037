#include "platform/fileshare/SharedFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tvx::fileshare {
namespace {

// The share state lives in lock bytes far past any real file content, so the
// data range itself is never locked and readers of other programs see no
// difference. Locks past the end of a file are allowed and do not grow it.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr off_t kGateByte = kLockBase; // serialises the check-and-take step
constexpr off_t kReadAccessByte = kLockBase + 1;
constexpr off_t kWriteAccessByte = kLockBase + 2;
constexpr off_t kDenyReadByte = kLockBase + 3;
constexpr off_t kDenyWriteByte = kLockBase + 4;

bool setLock(int fd, short type, off_t start, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    fl.l_pid = 0;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// True when some other open file holds a lock on `start` that would conflict
// with an exclusive lock.
bool isHeldByOther(int fd, off_t start) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
        return true; // cannot tell: be safe and report a conflict
    }
    return fl.l_type != F_UNLCK;
}

OpenError errorFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return OpenError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenError::AccessDenied;
    case EEXIST:
        return OpenError::Exists;
    default:
        return OpenError::Other;
    }
}

// Checks the other opens' share modes and access against ours and takes our
// own markers. Runs under the gate where the descriptor can take one.
bool takeShareLocks(int fd, bool wantRead, bool wantWrite, bool denyRead, bool denyWrite,
                    bool writable) {
    bool gated = writable && setLock(fd, F_WRLCK, kGateByte, true);
    auto releaseGate = [&] {
        if (gated) {
            setLock(fd, F_UNLCK, kGateByte, false);
        }
    };
    bool conflict = (wantRead && isHeldByOther(fd, kDenyReadByte)) ||
                    (wantWrite && isHeldByOther(fd, kDenyWriteByte)) ||
                    (denyRead && isHeldByOther(fd, kReadAccessByte)) ||
                    (denyWrite && isHeldByOther(fd, kWriteAccessByte));
    bool ok = !conflict;
    // Shared locks only need read access on the descriptor.
    if (ok && wantRead && !setLock(fd, F_RDLCK, kReadAccessByte, false)) {
        ok = false;
    }
    if (ok && wantWrite && !setLock(fd, F_RDLCK, kWriteAccessByte, false)) {
        ok = false;
    }
    if (ok && denyRead && !setLock(fd, F_RDLCK, kDenyReadByte, false)) {
        ok = false;
    }
    if (ok && denyWrite && !setLock(fd, F_RDLCK, kDenyWriteByte, false)) {
        ok = false;
    }
    releaseGate();
    return ok;
}

} // namespace

SharedFile::~SharedFile() {
    close();
}

SharedFile::SharedFile(SharedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void SharedFile::close() {
    if (fd_ >= 0) {
        ::close(fd_); // releases the open file's locks with it
        fd_ = -1;
    }
}

bool SharedFile::takeShareAgain(Access access, Share share) {
    if (fd_ < 0) {
        return false;
    }
    const int mode = fcntl(fd_, F_GETFL);
    if (mode < 0) {
        return false;
    }
    const bool writable = (mode & O_ACCMODE) == O_RDWR;
    const bool wantRead = access != Access::Write;
    const bool wantWrite = access != Access::Read;
    if (wantWrite && !writable) {
        return false;
    }
    return takeShareLocks(fd_, wantRead, wantWrite,
                          share == Share::DenyRead || share == Share::DenyAll,
                          share == Share::DenyWrite || share == Share::DenyAll, writable);
}

std::optional<SharedFile> SharedFile::open(const std::filesystem::path& path, Access access,
                                           Share share, Disposition disposition, OpenError* error) {
    auto fail = [&](OpenError e) {
        if (error != nullptr) {
            *error = e;
        }
        return std::optional<SharedFile>();
    };
    const bool wantRead = access != Access::Write;
    const bool wantWrite = access != Access::Read;
    const bool denyRead = share == Share::DenyRead || share == Share::DenyAll;
    const bool denyWrite = share == Share::DenyWrite || share == Share::DenyAll;

    int flags = O_CLOEXEC;
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::OpenAlways:
        flags |= O_CREAT;
        break;
    case Disposition::CreateAlways:
        flags |= O_CREAT;
        break; // truncated after the check
    case Disposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    }
    // A read-only open still tries read-write first: the gate that makes the
    // check atomic needs an exclusive lock, which needs write access.
    int fd = -1;
    bool writable = true;
    if (!wantWrite) {
        fd = ::open(path.c_str(), flags | O_RDWR, 0666);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == EISDIR)) {
            writable = false;
            fd = ::open(path.c_str(), flags | O_RDONLY, 0666);
        }
    } else {
        fd = ::open(path.c_str(), flags | O_RDWR, 0666);
    }
    if (fd < 0) {
        return fail(errorFromErrno(errno));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? OpenError::AccessDenied : OpenError::Other);
    }
    if (!takeShareLocks(fd, wantRead, wantWrite, denyRead, denyWrite, writable)) {
        ::close(fd);
        return fail(OpenError::SharingViolation);
    }
    // Truncate only once the share check has passed, so a file that another
    // open holds is never emptied under it.
    if (disposition == Disposition::CreateAlways && ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return fail(errorFromErrno(err));
    }
    if (error != nullptr) {
        *error = OpenError::None;
    }
    return SharedFile(fd);
}

std::int64_t SharedFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (fd_ < 0) {
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool SharedFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t count) {
    if (fd_ < 0) {
        return false;
    }
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd_, in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t SharedFile::size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool SharedFile::truncate(std::uint64_t length) {
    return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

bool SharedFile::sync() {
    return fd_ >= 0 && fdatasync(fd_) == 0;
}

bool SharedFile::lockRange(std::uint64_t start, std::uint64_t length, Lock kind, bool wait,
                           double waitSeconds) {
    if (fd_ < 0 || start + length > static_cast<std::uint64_t>(kLockBase)) {
        return false;
    }
    struct flock fl {};
    fl.l_type = kind == Lock::Shared ? F_RDLCK : kind == Lock::Exclusive ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    // Polled rather than blocking: a holder on another workstation that
    // never lets go must not hang the caller.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(wait ? waitSeconds : 0.0);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if ((errno != EAGAIN && errno != EACCES) || !wait ||
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

const char* describe(OpenError error) {
    switch (error) {
    case OpenError::None:
        return "no error";
    case OpenError::NotFound:
        return "file not found";
    case OpenError::AccessDenied:
        return "access denied";
    case OpenError::SharingViolation:
        return "file is in use";
    case OpenError::Exists:
        return "file already exists";
    case OpenError::Other:
        return "cannot open file";
    }
    return "cannot open file";
}

} // namespace tvx::fileshare
