/*
 * Replaces the background layer of a finished bilevel page by the one a blank page gets. It
 * compresses an all-white page of the same shape into memory, finds the background layer there by
 * its name, and copies the bytes out. The same search, run over the page file through PVReadFile,
 * tells where the old layer and its length field are. The exchange happens only when the old layer
 * ends exactly at the end of data, and the end of data is then moved to fit.
 */
#include "imaging/core/palvera/PvBlankPaper.h"

#include "imaging/core/common/ResultCodes.h"
#include "platform/bytes/LittleEndian.h"

#include "codec/include/pvcodec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tvx::kvscan::palvera {

namespace {

constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagStripBytes = 279;
constexpr uint16_t kTagLayerName = 37637;
constexpr uint32_t kFirstDirectory = 8;

// "bac" and its zero, as the layer name's inline value reads.
constexpr uint32_t kBackgroundName = 'b' | ('a' << 8) | ('c' << 16);

// A page the codec writes into memory.
int32_t writeToMemory(const void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(user);
    if (bytes == nullptr || buffer == nullptr || count < 0) {
        return 0;
    }
    // Added as std::size_t, so that an offset near the 32-bit limit does not wrap to a small end.
    const std::size_t end = std::size_t{offset} + static_cast<std::size_t>(count);
    try {
        // The buffer only grows: the codec may come back to fill in earlier bytes, and a gap it
        // leaves reads as zeros until written.
        if (bytes->size() < end) {
            bytes->resize(end);
        }
    } catch (const std::bad_alloc&) {
        // A count of 0 reports the failure to the codec; the exception must not travel through its
        // frames.
        return 0;
    }
    std::memcpy(bytes->data() + offset, buffer, static_cast<std::size_t>(count));
    return count;
}

// Ends a codec run on every path.
struct RunHandle {
    IPV_CompressProcess* h = nullptr;
    ~RunHandle() {
        if (h != nullptr) {
            IPV_Compress_EndProcess(h);
        }
    }
    int end() {
        const int r = IPV_Compress_EndProcess(h);
        // Cleared so that the destructor does not end the same run a second time.
        h = nullptr;
        return r;
    }
};

} // namespace

std::optional<LayerPlace> findBackgroundLayer(const tiff::ReadAt& read) {
    tiff::DirectoryChain chain(read, false, kFirstDirectory);
    tiff::Directory dir;
    while (chain.next(dir) == rc::Ok) {
        const std::optional<tiff::Entry> name = dir.find(kTagLayerName);
        if (!name || name->value != kBackgroundName) {
            continue;
        }
        const std::optional<tiff::Entry> offset = dir.find(kTagStripOffsets);
        const std::optional<tiff::Entry> bytes = dir.find(kTagStripBytes);
        // An entry is 12 bytes with its value in the last 4. The whole entry has to lie below the
        // 32-bit limit, because the position of its value, entry start + 8, is kept in 32 bits.
        if (!offset || !bytes || dir.offset + bytes->at + 12 > UINT32_MAX) {
            return std::nullopt;
        }
        return LayerPlace{offset->value, bytes->value,
                          static_cast<uint32_t>(dir.offset + bytes->at + 8)};
    }
    return std::nullopt;
}

std::vector<uint8_t> blankPaperLayer(const RunShape& shape) {
    std::vector<uint8_t> page;
    // Declared after the page buffer and so destroyed before it: ending the run on an early return
    // can still call the write callback, which needs that buffer.
    RunHandle run;
    IPV_Compress_StartProcess(&run.h, &PVAllocate, nullptr);
    if (run.h == nullptr) {
        return {};
    }
    IPV_Compress_SetCallback(run.h, IPV_Callback_Realloc, reinterpret_cast<void*>(&PVReallocate));
    IPV_Compress_SetCallback(run.h, IPV_Callback_Free, reinterpret_cast<void*>(&PVFree));
    IPV_Compress_SetCallback(run.h, IPV_Callback_Write, reinterpret_cast<void*>(&writeToMemory));
    IPV_Compress_SetCallback(run.h, IPV_Callback_WriteUser, &page);
    RunShape blank = shape;
    // Makes setRunProperties choose 8-bit grey, so each line below is one byte a pixel, 0xFF for
    // white.
    blank.kind = RowKind::Bilevel;
    setRunProperties(run.h, blank);
    std::vector<uint8_t> white;
    try {
        white.assign(blank.width, 0xFF);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (uint32_t y = 0; y < blank.lines; ++y) {
        if (IPV_Compress_Compress(run.h, white.data(), nullptr, 1) != 0) {
            return {};
        }
    }
    // The run is ended here and not left to the destructor, because the page is complete only
    // after the codec has finished it.
    if (run.end() != 0) {
        return {};
    }
    const tiff::ReadAt read = [&page](uint64_t at, void* buffer, std::size_t count) -> int64_t {
        if (at >= page.size()) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(count, page.size() - at);
        std::memcpy(buffer, page.data() + at, n);
        return static_cast<int64_t>(n);
    };
    const std::optional<LayerPlace> layer = findBackgroundLayer(read);
    // Compared in std::size_t, so a layer whose end would wrap in 32 bits is refused before the
    // copy.
    if (!layer || std::size_t{layer->offset} + layer->bytes > page.size()) {
        return {};
    }
    return {page.begin() + layer->offset, page.begin() + layer->offset + layer->bytes};
}

int16_t giveBlankPaper(PageOutput& out, const RunShape& shape) {
    const tiff::ReadAt read = [&out](uint64_t at, void* buffer, std::size_t count) -> int64_t {
        // Reads stop at the end of data, so bytes the file may hold beyond the page are not taken
        // for part of it.
        if (at >= out.endOfData) {
            return 0;
        }
        const auto n = static_cast<int32_t>(std::min<uint64_t>(count, out.endOfData - at));
        return PVReadFile(buffer, static_cast<uint32_t>(at), n, &out);
    };
    const std::optional<LayerPlace> layer = findBackgroundLayer(read);
    // Only the last data of the page can be exchanged in place.
    if (!layer || layer->bytes == kBlankPaperBytes ||
        uint64_t{layer->offset} + layer->bytes != out.endOfData) {
        return rc::Ok;
    }
    const std::vector<uint8_t> paper = blankPaperLayer(shape);
    if (paper.empty()) {
        return rc::Ok;
    }
    const auto length = static_cast<int32_t>(paper.size());
    uint8_t count[4];
    le::put32(count, static_cast<uint32_t>(paper.size()));
    // The layer goes first and its length second; if the first write fails, the directory still
    // states the old length.
    if (PVWriteFile(paper.data(), layer->offset, length, &out) != length ||
        PVWriteFile(count, layer->countAt, 4, &out) != 4) {
        return rc::WriteFailed;
    }
    // Set directly because PVWriteFile can only raise this value. A layer of 900 bytes at 5000
    // ended at 5900; a paper of 256 bytes moves the end back to 5256.
    out.endOfData = layer->offset + static_cast<uint32_t>(paper.size());
    return rc::Ok;
}

} // namespace tvx::kvscan::palvera
