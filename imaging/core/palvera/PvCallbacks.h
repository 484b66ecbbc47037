#pragma once
// The callbacks through which the layered codec gets all of its memory and
// file bytes from the library.

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/files/OpenFile.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::palvera {

// Memory from the C heap for the codec (and for the TIFF and JBIG libraries
// it hands the same callbacks to). 0, or -1 when there is none.
int PVAllocate(void** block, std::size_t count, std::size_t size, void* user);
int PVReallocate(void** block, std::size_t count, std::size_t size, void* user);
int PVFree(void* block, void* user);

// The page file a compression run writes: a file the caller holds for the
// length of the run (KVSaveImage), or the output file of a slot, found
// again through the file table at every access because the slot may close
// it.
class CodecFile {
  public:
    CodecFile() = default;
    static CodecFile held(OpenFile& file);
    static CodecFile ofTable(int32_t handle);
    OpenFile* get() const;

  private:
    OpenFile* held_ = nullptr;
    int32_t handle_ = 0;
};

// What the compression callbacks work on: the file and the highest offset
// the codec has written (its end of data). The address of this record is
// the user value of the read and write callbacks.
struct PageOutput {
    CodecFile file;
    uint32_t endOfData = 0;
};
int32_t PVWriteFile(const void* buffer, uint32_t offset, int32_t count, void* user);
int32_t PVReadFile(void* buffer, uint32_t offset, int32_t count, void* user);

// A run of bytes of the page that the library changed after the codec
// wrote it, with the bytes the codec had written there.
struct ChangedBytes {
    uint32_t at = 0;
    uint8_t length = 0; // 0: unused
    std::array<uint8_t, 8> codecBytes{};
};

// Puts the codec's own bytes back into `buffer`, which holds the page bytes
// from `offset` on, `count` of them.
template <std::size_t N>
void restoreCodecBytes(uint8_t* buffer, uint64_t offset, std::size_t count,
                       const std::array<ChangedBytes, N>& places) {
    for (const ChangedBytes& c : places) {
        for (uint32_t i = 0; i < c.length; ++i) {
            const uint64_t at = static_cast<uint64_t>(c.at) + i;
            if (at >= offset && at - offset < count) {
                buffer[at - offset] = c.codecBytes[i];
            }
        }
    }
}

// The four places kvscan changes in the first directory: the next-directory
// field, the counts and values of DocumentName and ImageDescription, and
// the YResolution numerator.
using RestorationRecord = std::array<ChangedBytes, 4>;

// What a decoding read works on; its address is the read callback's user
// value. Reads are cut at `dataSize` (the tail directory).
struct PageInput {
    const PageSource* page = nullptr;
    uint64_t pageStart = 0;
    uint32_t dataSize = 0;
    RestorationRecord restoration{};
};
int32_t PVReadPage(void* buffer, uint32_t offset, int32_t count, void* user);

} // namespace tvx::kvscan::palvera
