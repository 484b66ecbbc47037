/*
 * Keeps bytes in a file that has no directory entry, so the system reclaims it when the descriptor
 * is closed. The descriptor is the only state: open() obtains it, close() resets it to -1, and
 * reads and writes fail while it is negative. Both transfers take explicit offsets and leave no
 * file position behind, so they can be mixed in any order.
 */
#include "codec/decompress/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace pvc {

namespace {

// The first variable that is set and not empty wins.
std::string tempDirectory() {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != 0) {
            return v;
        }
    }
    return "/tmp";
}

} // namespace

// Calling this on an open file succeeds and keeps its content.
bool TempFile::open() {
    if (fd_ >= 0) {
        return true;
    }
    const std::string dir = tempDirectory();
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        return true;
    }
    // File systems without unnamed files: a private name, removed at once.
    std::string pattern = dir + "/pvcodecXXXXXX";
    // mkostemp replaces the six X characters in place, so the unlink that follows sees the real
    // name. The open descriptor keeps the file alive after that.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    ::unlink(pattern.c_str());
    return true;
}

void TempFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t TempFile::readAt(uint64_t offset, void* buffer, size_t count) const {
    if (fd_ < 0) {
        return -1;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset + done));
        // A signal may interrupt the call before any byte moves; the same range is then tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file and other errors both end the loop, so callers must compare the count with
        // what they asked for.
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool TempFile::writeAt(uint64_t offset, const void* buffer, size_t count) {
    if (fd_ < 0) {
        return false;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, count - done,
                             static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Bytes written before the failure stay in the file.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace pvc
