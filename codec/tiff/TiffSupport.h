// The codec's use of the TIFF library: the private schemes and the layer-name
// tag registered once, and TIFF handles opened over memory with a memory cap
// and error handlers that print nothing.
#pragma once

#include "codec/core/Allocator.h"

#include <cstddef>
#include <cstdint>
#include <tiffio.h>

namespace pvc {

// Registers the four private schemes and tag 37637; safe to call repeatedly.
void registerPrivateSchemes();

// A read-only memory source for the TIFF library.
struct MemorySource {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

// A growing memory sink for the TIFF library's writes.
struct MemorySink {
    explicit MemorySink(const Allocator* allocator) : block(allocator) {}
    Block block;
    uint64_t size = 0;
    uint64_t position = 0;
    bool failed = false;
};

// Owns one TIFF handle.
class TiffHandle {
  public:
    TiffHandle() = default;
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    ~TiffHandle() { close(); }
    bool openRead(MemorySource& source);
    bool openWrite(MemorySink& sink);
    void close();
    TIFF* get() const { return tif_; }

  private:
    TIFF* tif_ = nullptr;
};

} // namespace pvc
