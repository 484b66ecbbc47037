/*
 * Adds a current position to a shared-mode file and gathers the combinations of access, sharing
 * and disposition used to open one. Sequential reads and writes go through the position and move
 * it; the positioned calls in the header leave it alone.
 */
#include "imaging/core/files/OpenFile.h"

#include <string>

namespace tvx::kvscan {

using tvx::fileshare::Access;
using tvx::fileshare::Disposition;
using tvx::fileshare::Share;
using tvx::fileshare::SharedFile;

int64_t OpenFile::read(void* buffer, std::size_t count) {
    int64_t n = file_.readAt(position_, buffer, count);
    // A short read advances by the bytes received; at the end of the file or on an error the
    // position stays.
    if (n > 0) {
        position_ += static_cast<uint64_t>(n);
    }
    return n;
}

bool OpenFile::write(const void* buffer, std::size_t count) {
    // The position moves only after success, so after a failure it still marks where the write
    // began.
    if (!file_.writeAt(position_, buffer, count)) {
        return false;
    }
    position_ += count;
    return true;
}

bool OpenFile::seek(uint64_t position) {
    if (!file_.isOpen()) {
        return false;
    }
    // No comparison with the file size is made, so a position past the end is accepted.
    position_ = position;
    return true;
}

bool OpenFile::seekEnd() {
    int64_t n = file_.size();
    if (n < 0) {
        return false;
    }
    position_ = static_cast<uint64_t>(n);
    return true;
}

namespace {
std::optional<OpenFile> openWith(const std::filesystem::path& path, Access access, Share share,
                                 Disposition disposition) {
    auto file = SharedFile::open(path, access, share, disposition);
    if (!file) {
        return std::nullopt;
    }
    // The new object takes over the open file and starts at position 0.
    return OpenFile(std::move(*file));
}
} // namespace

std::optional<OpenFile> openForReading(const std::filesystem::path& path) {
    return openWith(path, Access::Read, Share::DenyWrite, Disposition::OpenExisting);
}

std::optional<OpenFile> openForReadingExclusive(const std::filesystem::path& path) {
    return openWith(path, Access::Read, Share::DenyAll, Disposition::OpenExisting);
}

std::optional<OpenFile> openForUpdate(const std::filesystem::path& path) {
    return openWith(path, Access::ReadWrite, Share::DenyAll, Disposition::OpenExisting);
}

std::optional<OpenFile> createFile(const std::filesystem::path& path) {
    return openWith(path, Access::ReadWrite, Share::DenyAll, Disposition::CreateAlways);
}

std::filesystem::path pathFromBytes(const char* name) {
    // A null name gives an empty path instead of undefined behaviour in the string constructor.
    std::string s = name == nullptr ? std::string() : std::string(name);
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(s);
}

} // namespace tvx::kvscan
