/*
 * Opens a page either as a file of its own or as a stretch of a cluster, and reads both the same
 * way. The opener settles the base offset and size once; each read then shifts the page offset by
 * the base and is clipped to the size.
 */
#include "imaging/core/cluster/PageSource.h"

#include "imaging/core/cluster/ClusterFile.h"
#include "imaging/core/common/ResultCodes.h"

#include <algorithm>

namespace tvx::kvscan {

int64_t PageSource::readAt(uint64_t offset, void* buffer, std::size_t count) const {
    // Returning here also keeps the subtraction below from wrapping. With a size of 1,001, asking
    // for 16 bytes at offset 1,000 reads one.
    if (offset >= size_) {
        return 0;
    }
    uint64_t n = std::min<uint64_t>(count, size_ - offset);
    return file_.readAt(base_ + offset, buffer, static_cast<std::size_t>(n));
}

std::optional<PageSource> openPageForReading(const char* pagePath, int16_t* error) {
    auto path = pathFromBytes(pagePath);
    if (auto file = openForReading(path)) {
        int64_t size = file->size();
        if (size >= 0) {
            return PageSource(std::move(*file), 0, static_cast<uint64_t>(size));
        }
    }
    // The cluster's own failure code is dropped; the caller learns just that the page could not be
    // opened.
    OpenFile cluster;
    uint64_t dataOffset = 0;
    uint32_t size = 0;
    if (cluster::LocateInCluster(pagePath, cluster, dataOffset, size) == rc::Ok) {
        PageSource source(std::move(cluster), dataOffset, size);
        source.markClustered();
        return source;
    }
    if (auto file = openForReadingExclusive(path)) {
        int64_t size2 = file->size();
        if (size2 >= 0) {
            return PageSource(std::move(*file), 0, static_cast<uint64_t>(size2));
        }
    }
    // The caller may pass null for the code, and on success it is not written.
    if (error != nullptr) {
        *error = rc::OpenFailed;
    }
    return std::nullopt;
}

} // namespace tvx::kvscan
