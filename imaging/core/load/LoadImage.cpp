// Loading pages and telling file kinds. The kind of a file is told by its
// first byte; each kind has its reader.

#include "imaging/core/load/LoadImage.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/extradata/PageExtraData.h"
#include "imaging/core/jpeg/JpegReader.h"
#include "imaging/core/load/FaxReader.h"
#include "imaging/core/load/PageCount.h"
#include "imaging/core/load/PcxReader.h"
#include "imaging/core/load/TiffReader.h"
#include "imaging/core/pagefile/TiffDirectory.h"
#include "imaging/core/slots/SlotTable.h"

#include <array>
#include <cstring>
#include <vector>

namespace tvx::kvscan::load {

namespace {

constexpr std::size_t kMaxNameBytes = 255;

// Looks at no more than 256 bytes: a name of 255 passes, one of 256 is refused. Null counts as too
// long, so callers need no check of their own.
bool nameTooLong(const char* name) {
    return name == nullptr || strnlen(name, kMaxNameBytes + 1) > kMaxNameBytes;
}

// Runs the reader for the file's kind. Test mode answers 1 for a page that
// would load (PCX and fax files: -1, JPEG files: 1 without reading them).
int16_t dispatch(void* window, const PageSource& source, const uint8_t* head, std::size_t got,
                 int page, Mode mode) {
    const uint8_t first = head[0];
    if (first < 10) {
        return rc::Unsupported;
    }
    if (first == 0x0A) {
        return mode == Mode::Test ? rc::Refused : readPcx(window, source);
    }
    if (first == 'K') {
        if (mode == Mode::Test) {
            return rc::Refused;
        }
        return got >= 2 && head[1] == 'V' ? readFax(window, source) : rc::Unsupported;
    }
    if (first == 'I' || first == 'M') {
        // Page -2 becomes page 1 with the reduced flag set, while page 3 stays 3 without it.
        return readTiff(window, source, page < 1 ? 1 : page, page == -2, mode);
    }
    if (first == 0xFF) {
        // Also a page file whose first bytes are still 0xFFFF: libjpeg then
        // refuses it.
        if (mode == Mode::Test) {
            return rc::Ok;
        }
        jpeg::ByteRange range;
        range.page = &source;
        range.length = source.size();
        const int16_t slot = jpeg::ReadJpegIntoSlot(window, range, 9);
        if (slot > 0) {
            // The size field has 32 bits, so a larger file is recorded as 0xFFFFFFFF instead of a
            // wrapped value.
            usedSlot(slot)->FileBytes =
                static_cast<uint32_t>(std::min<uint64_t>(source.size(), 0xFFFFFFFF));
        }
        return slot;
    }
    return rc::Unsupported;
}

// Opens a file as the readers do and reads its first bytes.
struct OpenedFile {
    std::optional<PageSource> source;
    // Zeroed so that in a very short file the bytes past got read as 0 and match no signature.
    std::array<uint8_t, 16> head{};
    std::size_t got = 0;
};

int16_t openFile(const char* fileName, OpenedFile& file) {
    int16_t error = rc::OpenFailed;
    file.source = openPageForReading(fileName, &error);
    if (!file.source) {
        return error;
    }
    const int64_t n = file.source->readAt(0, file.head.data(), file.head.size());
    if (n < 0) {
        return rc::SeekFailed;
    }
    // An empty file fails here, so after Ok at least one byte was read and callers may test
    // head[0] without looking at got.
    if (n == 0) {
        return rc::ReadFailed;
    }
    file.got = static_cast<std::size_t>(n);
    return rc::Ok;
}

int16_t loadPage(void* window, const char* fileName, int page, Mode mode) {
    if (nameTooLong(fileName)) {
        return rc::BadArgument;
    }
    OpenedFile file;
    int16_t r = openFile(fileName, file);
    if (r != rc::Ok) {
        return r;
    }
    const PageSource& source = *file.source;
    // Counting follows the first byte: a JPEG file is one page, a TIFF file is walked, and all
    // other kinds answer 0, PCX and fax files included, although those can be loaded.
    if (page == 0) {
        if (file.head[0] == 0xFF) {
            return 1;
        }
        if (file.head[0] != 'I' && file.head[0] != 'M') {
            return 0;
        }
        return countImagePages(source);
    }
    if (page == -1) {
        return countRevisions(source);
    }
    r = dispatch(window, source, file.head.data(), file.got, page, mode);
    // Only 1 to 32 are slot numbers. The 32000 for an embedded document also comes through here
    // and must not be used to look up a slot.
    if (mode == Mode::Test || r < 0 || r > 32) {
        return r;
    }
    ImageSlot& s = *usedSlot(r);
    s.OutputFile = 0;
    // The length check at the top keeps this at 255 or less, so name and terminator together take
    // at most 256 bytes.
    const std::size_t n = strnlen(fileName, kMaxNameBytes);
    std::memcpy(s.FileName, fileName, n);
    s.FileName[n] = '\0';
    return r;
}

// The kind code of a TIFF file from its first directory.
int16_t tiffKind(const PageSource& source, bool bigEndian, const uint8_t* head) {
    tiff::DirectoryChain chain(
        [&source](uint64_t at, void* b, std::size_t n) { return source.readAt(at, b, n); },
        bigEndian, tiff::firstDirectoryOffset(head, bigEndian));
    tiff::Directory dir;
    if (chain.next(dir) != rc::Ok) {
        return 0;
    }
    // This test comes before the compression, so a marked file is 12 however it is coded. A count
    // of 4 covers the three letters and their zero byte, and a TIFF entry holds a value that short
    // in place, 8 bytes from its start.
    if (auto name = dir.find(269);
        name && name->count == 4 && std::memcmp(dir.bytes.data() + name->at + 8, "QPV", 4) == 0) {
        return 12;
    }
    auto compression = dir.find(259);
    if (!compression) {
        return 0;
    }
    // Compression values become the library's own kind codes, so 7 answers 10 and 32773 answers
    // 11; a value not listed is an unknown kind.
    switch (compression->value) {
    case 1:
        return 1;
    case 4:
        return 4;
    case 7:
        return 10;
    case 32773:
        return 11;
    default:
        return 0;
    }
}

} // namespace

int16_t loadImage(void* window, const char* fileName, int32_t page) {
    return loadPage(window, fileName, page, Mode::Load);
}

int16_t testTiff(const char* fileName) {
    if (nameTooLong(fileName)) {
        return rc::BadArgument;
    }
    std::vector<uint8_t> record(kIndexRecordBytes);
    // Index data decides at once, before any page is counted or tested.
    if (extra::readIndexData(fileName, record.data()) == rc::Ok) {
        return 1;
    }
    const int16_t pages = loadPage(nullptr, fileName, 0, Mode::Test);
    // No pages becomes Refused, while a negative code from opening or counting is passed on as it
    // is.
    if (pages < 1) {
        return pages < 0 ? pages : rc::Refused;
    }
    // Every page in one walk along the directory chain: a walk from the
    // start for each page would make a long file quadratic.
    load::OpenedFile file;
    int16_t r = load::openFile(fileName, file);
    if (r != rc::Ok) {
        return r;
    }
    if (file.head[0] == 'I' || file.head[0] == 'M') {
        r = load::testTiffPages(*file.source, pages);
    } else {
        // Only files starting with 0xFF get this far, since the other kinds without TIFF pages
        // counted 0 and were answered above.
        r = load::dispatch(nullptr, *file.source, file.head.data(), file.got, 1, load::Mode::Test);
    }
    // Success is turned into 2 because 1 already means a page file with index data.
    return r == rc::Ok ? 2 : r;
}

int16_t fileType(const char* fileName) {
    if (nameTooLong(fileName)) {
        return rc::BadArgument;
    }
    OpenedFile file;
    const int16_t r = openFile(fileName, file);
    if (r != rc::Ok) {
        return r;
    }
    const uint8_t* h = file.head.data();
    switch (h[0]) {
    case 0x0A:
        return 5;
    case 'B':
        // A bitmap is recognised here although dispatch has no reader for it and answers
        // Unsupported.
        return file.got >= 2 && h[1] == 'M' ? 8 : 0;
    case 'K':
        return 6;
    case 0xFF:
        return file.got >= 2 && h[1] == 0xD8 ? 9 : 0;
    case 'I':
    case 'M':
        // The letter alone is not enough: without a valid header the file is unknown, and with one
        // the byte order found is used to read the directory.
        if (auto order = tiff::headerByteOrder(h, file.got)) {
            return tiffKind(*file.source, *order, h);
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace tvx::kvscan::load
