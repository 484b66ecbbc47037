// The anonymous temporary file of a decompression handle: it keeps pushed
// bytes for re-reading and serves as the working copy of a page rewrite. It
// has no name and disappears when it is closed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pvc {

class TempFile {
  public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { close(); }

    bool open();
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Bytes read (short at the end), or -1.
    int64_t readAt(uint64_t offset, void* buffer, size_t count) const;
    bool writeAt(uint64_t offset, const void* buffer, size_t count);

  private:
    int fd_ = -1;
};

} // namespace pvc
