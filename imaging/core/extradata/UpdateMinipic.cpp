// Giving an existing TIFF page its thumbnail pages and extra data, or
// refreshing the index record of a page file that has them.

#include "imaging/core/extradata/UpdateMinipic.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/RenderMinipic.h"
#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/extradata/ExtraDataFile.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/pagefile/ByteOrder.h"
#include "imaging/core/pagefile/PrivatePages.h"
#include "imaging/core/pagefile/TiffDirectory.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <vector>

namespace tvx::kvscan {

namespace {

constexpr uint16_t kDescriptionTag = 270;
constexpr uint16_t kSoftwareTag = 305;

// What inspect hands to updateImageMinipic. The last two fields are set only when the chain was
// walked to its end, which does not happen once private pages are found, so they serve
// appendPrivatePages alone.
struct PageFacts {
    bool hasPrivatePages = false;
    uint32_t softwareOffset = 0;
    uint64_t lastDirectory = 0; // offset of the last directory
    std::size_t lastNextAt = 0; // position of its next offset inside it
};

// Walks the directory chain without writing. Ok means either that private pages were found or that
// the chain ended normally without them; hasPrivatePages tells the two apart.
int16_t inspect(OpenFile& file, PageFacts& facts) {
    uint8_t header[8];
    if (file.readAt(0, header, 8) < 8) {
        return rc::ReadFailed;
    }
    tiff::DirectoryChain chain(
        [&file](uint64_t at, void* b, std::size_t n) { return file.readAt(at, b, n); }, false,
        tiff::firstDirectoryOffset(header, false));
    tiff::Directory dir;
    int16_t r;
    while ((r = chain.next(dir)) == rc::Ok) {
        if (chain.index() == 2) {
            if (auto description = dir.find(kDescriptionTag)) {
                if (!tiff::namesPrivatePage(dir, *description)) {
                    return rc::BadFileStructure;
                }
                facts.hasPrivatePages = true;
            }
            if (auto software = dir.find(kSoftwareTag)) {
                // TIFF keeps a value of four bytes or fewer inside the entry itself, so only a
                // longer one has an offset in `value`.
                if (software->count <= 4) {
                    return rc::BadFileStructure;
                }
                facts.softwareOffset = software->value;
            }
        }
        if (facts.hasPrivatePages) {
            return rc::Ok;
        }
        if (dir.nextOffset() == 0) {
            // A directory is a 2-byte entry count, 12 bytes per entry, then the next offset: with
            // 10 entries that offset is at byte 122.
            std::size_t nextAt = 2 + 12 * static_cast<std::size_t>(dir.declaredCount());
            if (nextAt + 4 > dir.size) {
                return rc::BadFileStructure; // a directory cut off by the end of the file
            }
            facts.lastDirectory = dir.offset;
            facts.lastNextAt = nextAt;
        }
    }
    return r == 0 ? rc::Ok : r;
}

// Renders the thumbnail, writes the new pages behind the present end of the file and links them in
// last. Until that final write the old chain is intact, so a failure before it leaves the page
// readable as it was.
int16_t appendPrivatePages(OpenFile& file, int slot, const PageFacts& facts) {
    int16_t r = RenderMinipic(slot);
    if (r != rc::Ok) {
        return r;
    }
    ImageSlot& s = *usedSlot(slot);
    int64_t size = file.size();
    if (size < 0) {
        return rc::SeekFailed;
    }
    const auto end = static_cast<uint64_t>(size);
    // TIFF directories start on an even offset: an end of 1001 gives 1002 and one pad byte, an end
    // of 1000 stays.
    const uint64_t first = (end + 1) / 2 * 2;
    std::vector<uint8_t> block = newPageBlock(slot);
    // TIFF offsets have 32 bits, so the new pages must end within that range.
    if (first + kBilevelPrivateBytes + block.size() > UINT32_MAX) {
        return rc::WriteFailed;
    }
    if (isColourSlot(s)) {
        uint64_t newEnd = 0;
        // Types 401 to 500 carry the quality in the number, so 430 gives 30; other colour types
        // use 75.
        int quality = (s.Type >= 401 && s.Type <= 500) ? s.Type - 400 : 75;
        r = writeColourPrivatePages(file, end, slot, quality, block, newEnd);
        if (r != rc::Ok) {
            return r;
        }
        s.FileBytes = static_cast<uint32_t>(newEnd);
    } else {
        // The one extra byte leaves room for the pad byte, so padding and pages go out in a single
        // write.
        GlobalMemory buffer(1 + kBilevelPrivateBytes + block.size());
        if (!buffer) {
            return rc::NoMemory;
        }
        const std::size_t pad = first - end;
        r = buildBilevelPrivatePages(buffer.data() + pad, static_cast<uint32_t>(first), slot,
                                     block);
        if (r != rc::Ok) {
            return r;
        }
        if (!file.writeAt(end, buffer.data(), pad + kBilevelPrivateBytes + block.size())) {
            return rc::WriteFailed;
        }
    }
    // Overwrites the zero that ended the chain.
    uint8_t next[4];
    le::put32(next, static_cast<uint32_t>(first));
    return file.writeAt(facts.lastDirectory + facts.lastNextAt, next, 4) ? rc::Ok : rc::WriteFailed;
}

} // namespace

int16_t updateImageMinipic(int slot, const char* pagePath) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (pagePath == nullptr) {
        return rc::BadArgument;
    }
    auto file = openForUpdate(pathFromBytes(pagePath));
    if (!file) {
        return rc::OpenFailed;
    }
    uint8_t first[8];
    if (file->readAt(0, first, 8) < 8) {
        return rc::ReadFailed;
    }
    // The conversion takes the path, not the open file, so the file is closed first. Afterwards it
    // is opened again and the header read anew, as the old bytes are out of date.
    if (first[0] == 'M') {
        file->close();
        int16_t r = ConvertTiffByteOrder(pagePath, 'I');
        if (r != rc::Ok) {
            return r;
        }
        file = openForUpdate(pathFromBytes(pagePath));
        if (!file) {
            return rc::OpenFailed;
        }
        if (file->readAt(0, first, 8) < 8) {
            return rc::ReadFailed;
        }
    }
    auto order = tiff::headerByteOrder(first, 8);
    if (!order || *order) {
        return rc::Unsupported;
    }
    PageFacts facts;
    int16_t r = inspect(*file, facts);
    if (r != rc::Ok) {
        return r;
    }
    // With private pages present nothing is rendered or appended. A slot without index data leaves
    // the file as it is and still answers Ok.
    if (facts.hasPrivatePages) {
        if (s->IndexData == nullptr || s->IndexDataLength == 0) {
            return rc::Ok;
        }
        if (facts.softwareOffset == 0) {
            return rc::Unsupported;
        }
        // PutImageExtraData is given the path and works on the file itself, so this handle must be
        // gone before the call.
        file->close();
        return extra::PutImageExtraData(pagePath, globalLock(s->IndexData), extra::kIndex,
                                        s->IndexDataLength);
    }
    return appendPrivatePages(*file, slot, facts);
}

} // namespace tvx::kvscan
