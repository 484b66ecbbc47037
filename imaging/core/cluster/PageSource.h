#pragma once
// A page file opened for reading: the file itself, or its record inside the
// archive's CLUSTER.CDX. Offsets inside the page (TIFF offsets) count from
// the page's first byte; reads never pass the page's end.

#include "imaging/core/files/OpenFile.h"

#include <cstdint>
#include <optional>

namespace tvx::kvscan {

class PageSource {
  public:
    PageSource(OpenFile file, uint64_t base, uint64_t size)
        : file_(std::move(file)), base_(base), size_(size) {}

    // Reads up to `count` bytes at page offset `offset`; the number read
    // (short at the page's end), or -1 on an error.
    int64_t readAt(uint64_t offset, void* buffer, std::size_t count) const;
    uint64_t size() const { return size_; }
    bool inCluster() const { return base_ != 0 || clustered_; }
    void markClustered() { clustered_ = true; }

  private:
    OpenFile file_;
    uint64_t base_;
    uint64_t size_;
    bool clustered_ = false;
};

// Opens a page file with the readers' share rules: shared reading with
// writers denied, else the file's record in CLUSTER.CDX, else exclusive
// reading. Answers -100 in `error` when none works.
std::optional<PageSource> openPageForReading(const char* pagePath, int16_t* error);

} // namespace tvx::kvscan
