// A JPEG file becomes a JPEG page file without being coded again.

#include "imaging/core/save/ImportJpeg.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/load/LoadImage.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/pagefile/PageFileWriter.h"
#include "imaging/core/pagefile/PageHeader.h"
#include "imaging/core/slots/SlotTable.h"

namespace tvx::kvscan::save {

namespace {

constexpr std::size_t kCopyPiece = 60000;

// Copies the whole JPEG file behind the page header.
int16_t copyJpeg(const char* jpegFile, OpenFile& page) {
    const auto path = pathFromBytes(jpegFile);
    auto jpeg = openForReading(path);
    if (!jpeg) {
        jpeg = openForReadingExclusive(path);
    }
    if (!jpeg) {
        return rc::OpenFailed;
    }
    const int64_t size = jpeg->size();
    if (size < 0) {
        return rc::ReadFailed;
    }
    GlobalMemory buffer(kCopyPiece);
    if (!buffer) {
        return rc::NoMemory;
    }
    for (uint64_t done = 0; done < static_cast<uint64_t>(size);) {
        const auto want = static_cast<std::size_t>(
            std::min<uint64_t>(kCopyPiece, static_cast<uint64_t>(size) - done));
        if (jpeg->read(buffer.data(), want) != static_cast<int64_t>(want)) {
            return rc::ReadFailed;
        }
        if (!page.write(buffer.data(), want)) {
            return rc::WriteFailed;
        }
        done += want;
    }
    return rc::Ok;
}

int16_t importInto(int16_t slot, const char* jpegFile, const char* pageFile) {
    ImageSlot& s = *usedSlot(slot);
    // Only a JPEG file can be stored as the page's JPEG data unchanged.
    if (s.Type != 9) {
        return rc::Unsupported;
    }
    auto created = createFile(pathFromBytes(pageFile));
    if (!created) {
        return rc::CreateFailed;
    }
    s.OutputFile = registerOpenFile(std::move(*created));
    s.Type = 500; // a JPEG page of quality code 100
    int16_t r = WritePageHeader(slot);
    if (r != rc::Ok) {
        return r;
    }
    OpenFile& page = *openFileOf(s.OutputFile);
    r = copyJpeg(jpegFile, page);
    if (r != rc::Ok) {
        return r;
    }
    const int64_t end = page.size();
    if (end < 0) {
        return rc::SeekFailed;
    }
    // The colour writers hand the data length over in the data offset.
    s.DataOffset = static_cast<uint32_t>(static_cast<uint64_t>(end) - s.DataOffset);
    return FinishPageFile(slot, false);
}

} // namespace

int16_t importJpeg(void* window, const char* jpegFile, const char* pageFile) {
    if (pageFile == nullptr) {
        return rc::BadArgument;
    }
    const int16_t slot = load::loadImage(window, jpegFile, 1);
    if (slot < 0) {
        return slot;
    }
    if (slot > 32) {
        return rc::Unsupported;
    }
    const int16_t result = importInto(slot, jpegFile, pageFile);
    // A partial page file stays in place; the slot never does.
    ImageSlot& s = *usedSlot(slot);
    closeOpenFile(s.OutputFile);
    s.OutputFile = 0;
    FreeImageSlot(slot, false);
    return result;
}

} // namespace tvx::kvscan::save
