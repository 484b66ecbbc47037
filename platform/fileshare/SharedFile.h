#pragma once
// Files opened with share modes, as archives on a share need them: a reader
// can deny writers, a counter file can be held exclusively, and two
// workstations on one share exclude each other. Built on open-file-description
// locks, which belong to one open file (not to the process) and are passed to
// the file server on network file systems.
//
// An open succeeds when its access fits every other open's share mode and
// every other open's access fits its share mode, as on the original platform.
// The locks are advisory: they exclude every program that opens the file
// through this class.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tvx::fileshare {

enum class Access { Read, Write, ReadWrite };

enum class Share {
    DenyNone,  // others may read and write
    DenyWrite, // others may read
    DenyRead,  // others may write
    DenyAll,   // exclusive
};

enum class Disposition {
    OpenExisting, // fail when missing
    OpenAlways,   // create when missing
    CreateAlways, // create, or truncate an existing file
    CreateNew,    // fail when the file exists
};

enum class OpenError {
    None,
    NotFound,
    AccessDenied,
    SharingViolation, // another open's share mode or access conflicts
    Exists,           // CreateNew on an existing file
    Other,
};

class SharedFile {
  public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Opens `path`. On failure returns an empty optional and sets *error.
    static std::optional<SharedFile> open(const std::filesystem::path& path, Access access,
                                          Share share, Disposition disposition,
                                          OpenError* error = nullptr);

    // Takes the share markers of an open again on this open file, which
    // holds none (it gave them up): the same check as open() against every
    // other open. False when they conflict, or when `access` needs writing
    // and the file was opened for reading only.
    bool takeShareAgain(Access access, Share share);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    // Reads up to `count` bytes at `offset`; returns the number read (0 at
    // the end), or -1 on an error. Retries interrupted and short reads.
    std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const;
    // Writes all `count` bytes at `offset`; false on an error.
    bool writeAt(std::uint64_t offset, const void* buffer, std::size_t count);
    // Current size, or -1 on an error.
    std::int64_t size() const;
    bool truncate(std::uint64_t length);
    // Flushes the file's data to the medium.
    bool sync();

    // Advisory locks of the caller's own on bytes [start, start + length)
    // of this open file (the share modes use bytes far past them), held by
    // this open file and released with it, also when the process dies.
    // Shared locks of several opens coexist; an exclusive one excludes every
    // other. Changing the kind of a held lock is one step. With `wait`
    // false a lock that another open holds is refused at once; with `wait`
    // the call polls until `waitSeconds` have passed. False when refused.
    enum class Lock { Shared, Exclusive, Unlock };
    bool lockRange(std::uint64_t start, std::uint64_t length, Lock kind, bool wait = false,
                   double waitSeconds = 30.0);

  private:
    explicit SharedFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

const char* describe(OpenError error);

} // namespace tvx::fileshare
