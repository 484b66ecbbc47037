#pragma once
// A file opened by the imaging core: a shared-mode file with a current
// position, because the writers of page files append piece by piece and
// then go back to rewrite the header.

#include "platform/fileshare/SharedFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tvx::kvscan {

class OpenFile {
  public:
    OpenFile() = default;
    explicit OpenFile(tvx::fileshare::SharedFile file) : file_(std::move(file)) {}

    bool isOpen() const { return file_.isOpen(); }
    void close() { file_.close(); }

    // Reads up to `count` bytes at the position and advances it; the
    // number read, or -1 on an error.
    int64_t read(void* buffer, std::size_t count);
    // Writes all bytes at the position and advances it; false on an error.
    bool write(const void* buffer, std::size_t count);
    int64_t readAt(uint64_t offset, void* buffer, std::size_t count) const {
        return file_.readAt(offset, buffer, count);
    }
    bool writeAt(uint64_t offset, const void* buffer, std::size_t count) {
        return file_.writeAt(offset, buffer, count);
    }
    bool seek(uint64_t position);
    // Moves to the end of the file; false when the size cannot be read.
    bool seekEnd();
    uint64_t position() const { return position_; }
    int64_t size() const { return file_.size(); }
    bool truncate(uint64_t length) { return file_.truncate(length); }

    tvx::fileshare::SharedFile& shared() { return file_; }

  private:
    tvx::fileshare::SharedFile file_;
    uint64_t position_ = 0;
};

// The ways the imaging core opens files, with the share rules of page
// files: readers deny writers, writers hold the file alone.
std::optional<OpenFile> openForReading(const std::filesystem::path& path);
std::optional<OpenFile> openForReadingExclusive(const std::filesystem::path& path);
std::optional<OpenFile> openForUpdate(const std::filesystem::path& path);
// Creates the file, truncating an existing one; held exclusively.
std::optional<OpenFile> createFile(const std::filesystem::path& path);

// Paths arrive as byte strings in the Windows form of the archive
// (backslashes); on this system both separators are taken.
std::filesystem::path pathFromBytes(const char* name);

} // namespace tvx::kvscan
