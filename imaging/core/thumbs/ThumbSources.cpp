/*
 * Finds a document's thumbnail on disk, brings it into one common buffer layout and turns that
 * into a small cell picture. The second directory of a page file or an entry of the cache file
 * becomes a bilevel source, a base offset followed by directory bytes, which paintBilevelCell
 * walks without touching the file again. Colour and layered pages go through an image slot and
 * leave a finished bitmap in the same buffer, which colourCellFromBuffer unpacks. A reader
 * therefore runs first, and its colour flag decides which painter fits. The count of opened files
 * is the one state kept between calls.
 */
#include "imaging/core/thumbs/ThumbSources.h"

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/OpenFile.h"
#include "imaging/core/load/LoadImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

namespace tvx::kvscan::thumbs {

namespace {

constexpr uint16_t kTagWidth = 256;
constexpr uint16_t kTagLength = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagDocumentName = 269;
constexpr uint16_t kTagDescription = 270;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagSamplesPerPixel = 277;
constexpr uint16_t kTagStripByteCounts = 279;

constexpr std::size_t kHeaderRead = 1024;
// Four bytes stay free at the front of the cell buffer for the base offset, which leaves 61,000 -
// 4 = 60,996 bytes of page file.
constexpr std::size_t kSourceRead = kCellBufferBytes - 4;
// Farthest a directory may start behind the base; this leaves 2,496 of the 60,996 bytes for the
// directory itself.
constexpr uint32_t kMaxChainSpan = 58500;

constexpr int kZavoRows = 288;
constexpr int kZavoRowBytes = 24;
constexpr std::size_t kZavoPixelBytes = kZavoRows * kZavoRowBytes; // 6,912
// Holds the largest accepted head exactly: 4 fixed bytes, 996 header bytes and 500 two-byte
// lengths make 2,000. The two limits have to change together.
constexpr std::size_t kZavoHeaderRead = 2000;
constexpr uint32_t kMaxZavoHeader = 996;
constexpr uint32_t kMaxZavoEntry = 16000;
constexpr int kPlaneRowBytes = 14;
constexpr uint32_t kPlaneBytes = kAreaHeight * kPlaneRowBytes; // 2,226

constexpr int16_t kCheckFailed = -504;
std::atomic<uint64_t> g_opens{0};

// The modulo keeps the number at eight digits, so text and terminator fill `out` exactly: 42
// becomes 00000042 and 123,456,789 becomes 23456789.
void digits(uint32_t item, char out[9]) {
    std::snprintf(out, 9, "%08u", item % 100000000u);
}

// Field readers in a file's byte order over a bounded span.
struct Order {
    bool little = true;
    std::optional<uint16_t> u16(std::span<const uint8_t> b, std::size_t at) const {
        auto v = le::read16(b, at);
        // The bytes were taken as little-endian, so a big-endian file needs one swap: 01 00
        // arrives as 0x0001 and leaves as 0x0100. An empty result passes through unchanged.
        if (v && !little) {
            v = static_cast<uint16_t>((*v >> 8) | (*v << 8));
        }
        return v;
    }
    std::optional<uint32_t> u32(std::span<const uint8_t> b, std::size_t at) const {
        auto v = le::read32(b, at);
        if (v && !little) {
            v = __builtin_bswap32(*v);
        }
        return v;
    }
};

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::size_t valueAt = 0; // position of the value field in the span
    uint32_t value = 0;      // the value field as a SHORT or LONG of its type
};

// The entries of the directory at `at`, and the position of its next
// offset; nullopt when the directory does not lie inside the span.
struct Directory {
    std::vector<Entry> entries;
    std::size_t nextAt = 0;
};

// One range check covers the count, the 12-byte entries and the 4-byte next offset. The reads
// below and the callers' reads at nextAt dereference without a test because of it.
std::optional<Directory> readDirectory(std::span<const uint8_t> b, std::size_t at, Order order) {
    auto count = order.u16(b, at);
    if (!count || !le::fits(at + 2, static_cast<uint64_t>(*count) * 12 + 4, b.size())) {
        return std::nullopt;
    }
    Directory d;
    d.entries.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t e = at + 2 + 12 * i;
        Entry x;
        x.tag = *order.u16(b, e);
        x.type = *order.u16(b, e + 2);
        x.count = *order.u32(b, e + 4);
        x.valueAt = e + 8;
        // A SHORT fills the first two bytes of the field. Read as a LONG, a big-endian 1 stored as
        // 00 01 00 00 would come out as 65,536.
        x.value = x.type == 3 ? *order.u16(b, e + 8) : *order.u32(b, e + 8);
        d.entries.push_back(x);
    }
    d.nextAt = at + 2 + 12 * static_cast<std::size_t>(*count);
    return d;
}

// The first match wins when a tag is repeated. The pointer leads into d.entries and lasts no
// longer than the directory.
const Entry* findEntry(const Directory& d, uint16_t tag) {
    for (const Entry& e : d.entries) {
        if (e.tag == tag) {
            return &e;
        }
    }
    return nullptr;
}

// The string of an ASCII entry: inline up to 4 bytes, else at its offset,
// addressed through `position` (file offset -> span position, or nullopt).
template <typename Position>
std::optional<std::string> entryString(std::span<const uint8_t> b, const Entry& e,
                                       Position position) {
    std::size_t at = e.valueAt;
    if (e.count > 4) {
        auto p = position(e.value);
        if (!p) {
            return std::nullopt;
        }
        at = *p;
    }
    // The markers compared here have at most seven characters, so a huge count in a damaged entry
    // is cut to 64 bytes. strnlen then drops the padding: a count of 8 over KV_FP1 and two zeros
    // gives six characters.
    const std::size_t want = std::min<std::size_t>(e.count, 64);
    if (!le::fits(at, want, b.size())) {
        return std::nullopt;
    }
    const char* s = reinterpret_cast<const char*>(b.data() + at);
    return std::string(s, strnlen(s, want));
}

// Fills from y0 up to but not including y1, cut to the cell, so a range may run past the bottom.
void fillRows(Cell& cell, int y0, int y1, uint8_t value) {
    for (int y = std::max(0, y0); y < std::min(y1, kCellHeight); ++y) {
        std::memset(cell.row(y), value, cell.rowBytes());
    }
}

// The caller passes both forms of the pixel and the cell's kind picks one. Colour bytes go in
// blue, green, red order, as in a 24-bit bitmap.
void setPixel(Cell& cell, int x, int y, uint8_t grey, uint8_t r, uint8_t g, uint8_t bl) {
    if (cell.colour) {
        uint8_t* p = cell.row(y) + 3 * x;
        p[0] = bl;
        p[1] = g;
        p[2] = r;
    } else {
        cell.row(y)[x] = grey;
    }
}

// 8 x 11 letters of the COLD and EDOC glyphs.
const uint8_t* letter(char c) {
    static const uint8_t C[11] = {0x00, 0x3C, 0x42, 0x80, 0x80, 0x80, 0x80, 0x80, 0x42, 0x3C, 0x00};
    static const uint8_t O[11] = {0x00, 0x38, 0x44, 0x82, 0x82, 0x82, 0x82, 0x82, 0x44, 0x38, 0x00};
    static const uint8_t L[11] = {0x00, 0xF8, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x22, 0xFE, 0x00};
    static const uint8_t D[11] = {0x00, 0xF8, 0x44, 0x42, 0x42, 0x42, 0x42, 0x42, 0x44, 0xF8, 0x00};
    static const uint8_t E[11] = {0x00, 0xFE, 0x42, 0x40, 0x48, 0x78, 0x48, 0x40, 0x42, 0xFE, 0x00};
    switch (c) {
    case 'C':
        return C;
    case 'O':
        return O;
    case 'L':
        return L;
    case 'D':
        return D;
    default:
        return E;
    }
}

// The pattern starts again every four columns and is the same on each row, which gives vertical
// stripes. One byte is written per pixel, so the cell has to be a grey one.
void drawStripes(Cell& cell, const uint8_t pattern[4]) {
    fillRows(cell, 0, kCellHeight, LightGrey);
    for (int y = 4; y < 4 + kAreaHeight; ++y) {
        uint8_t* row = cell.row(y);
        for (int x = 4; x < 4 + kAreaWidth; ++x) {
            row[x] = pattern[(x - 4) % 4];
        }
    }
}

// Needs four characters and a grey cell. The letters take columns 44 to 75, which centres them: 4
// + (112 - 32) / 2 = 44.
void drawWord(Cell& cell, const char* word) {
    fillRows(cell, 0, kCellHeight, LightGrey);
    for (int y = 4; y < 4 + kAreaHeight; ++y) {
        std::memset(cell.row(y) + 4, White, kAreaWidth);
    }
    for (int i = 0; i < 4; ++i) {
        const uint8_t* glyph = letter(word[i]);
        for (int r = 0; r < 11; ++r) {
            uint8_t* row = cell.row(20 + r);
            for (int b = 0; b < 8; ++b) {
                if (glyph[r] & (0x80 >> b)) {
                    row[44 + 8 * i + b] = Black;
                }
            }
        }
    }
}

void drawFrame(Cell& cell, uint8_t grey, uint8_t red, uint8_t green, uint8_t blue) {
    for (int y = 0; y < kCellHeight; ++y) {
        // The top and bottom bands take whole rows; between them just four pixels at each side are
        // set, so the picture inside is kept.
        const bool full = y < 4 || y >= kCellHeight - 4;
        for (int x = 0; x < kCellWidth; ++x) {
            if (full || x < 4 || x >= kCellWidth - 4) {
                setPixel(cell, x, y, grey, red, green, blue);
            }
        }
    }
}

} // namespace

// The path is put in front as it is, so it has to bring its own trailing separator.
std::string pageFileName(const std::string& path, uint32_t item) {
    char d[9];
    digits(item, d);
    std::string name = path;
    name += {d[0], d[1], '\\', d[2], d[3], '\\', d[4], d[5], '\\'};
    name += d;
    name += ".TIF";
    return name;
}

// Three digit pairs name the folder, so the 100 items that share their first six digits share this
// file.
std::string zavoDuvName(const std::string& path, uint32_t item) {
    char d[9];
    digits(item, d);
    return path + std::string{d[0], d[1], '\\', d[2], d[3], '\\', d[4], d[5]} + "\\ZAVODUV.DAT";
}

std::string zavoDuvFallbackName(const std::string& path, uint32_t item) {
    char d[9];
    digits(item, d);
    // %04u pads but does not cut: item 12345678 gives 12345677 / 500 = 24691, and item 0 wraps to
    // 4294967295 / 500 = 8589934, which still fits.
    char block[16];
    // The block of 500 items; item 0 falls back like an unsigned n - 1.
    std::snprintf(block, sizeof block, "%04u", (item - 1u) / 500u);
    return path + std::string{d[0], d[1], '\\', d[2], d[3], '\\'} + block + "\\ZAVODUV.DAT";
}

// Walks the directory chain: the first directory tells a layered page or an embedded document, the
// second describes the thumbnail, and its depth chooses between bilevel source and colour
// renderer. `revision` is worked out for the colour branch alone; for a bilevel source it stays
// false and paintBilevelCell answers 2 instead.
int16_t readPageThumbnail(const std::string& path, uint32_t item, CellBuffer& buffer, bool& colour,
                          bool& revision) {
    colour = false;
    revision = false;
    buffer.assign(kCellBufferBytes, 0);
    const std::string name = pageFileName(path, item);
    int16_t error = rc::OpenFailed;
    // Raised before the open, so an item without a page file counts too.
    ++g_opens;
    std::optional<PageSource> source = openPageForReading(name.c_str(), &error);
    if (!source) {
        return error;
    }
    std::vector<uint8_t> header(kHeaderRead);
    const int64_t got = source->readAt(0, header.data(), header.size());
    if (got < 8) {
        return rc::ReadFailed;
    }
    header.resize(static_cast<std::size_t>(got));
    const Order order{header[0] == 'I'};
    const uint32_t first = *order.u32(header, 4);

    // The first directory, in the header or read where it lies.
    std::vector<uint8_t> dirBytes;
    uint32_t dirBase = 0; // file offset of dirBytes[0]
    // Both branches make first - dirBase the directory's place in dirBytes: 8 - 0 = 8 when the
    // header read is reused, 0 when it is read at its own offset.
    if (first == 8) {
        dirBytes = header;
    } else {
        dirBytes.resize(kHeaderRead);
        const int64_t n = source->readAt(first, dirBytes.data(), dirBytes.size());
        if (n <= 0) {
            return rc::ReadFailed;
        }
        dirBytes.resize(static_cast<std::size_t>(n));
        dirBase = first;
    }
    const std::optional<Directory> dir = readDirectory(dirBytes, first - dirBase, order);
    if (!dir) {
        return rc::BadFileStructure;
    }
    // Tests the lower bound alone; entryString checks the upper end, where the string's length is
    // known.
    auto inDir = [&](uint32_t offset) -> std::optional<std::size_t> {
        if (offset < dirBase) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(offset - dirBase);
    };
    bool edoc = false;
    if (dir->entries.size() == 1 && dir->entries[0].tag == kTagDescription) {
        // The marker may lie outside the bytes read with the directory.
        const Entry& e = dir->entries[0];
        std::optional<std::string> s = entryString(dirBytes, e, inDir);
        // Eight bytes hold KV_EDOC with its terminator, so this short extra read is enough to
        // recognise it.
        if (!s && e.count > 4) {
            uint8_t text[8] = {};
            if (source->readAt(e.value, text, sizeof text) == static_cast<int64_t>(sizeof text)) {
                s = std::string(reinterpret_cast<const char*>(text),
                                strnlen(reinterpret_cast<const char*>(text), 8));
            }
        }
        edoc = s && *s == "KV_EDOC";
    }
    // A count of 4 puts the string in the value field itself, which lies inside the bounded
    // directory, so it is compared in place.
    for (const Entry& e : dir->entries) {
        if (e.tag == kTagDocumentName && e.count == 4 &&
            std::memcmp(dirBytes.data() + e.valueAt, "QPV\0", 4) == 0) {
            colour = true;
            return renderColourCell(name, -2, buffer);
        }
    }
    const uint32_t second = *order.u32(dirBytes, dir->nextAt);
    if (second == 0) {
        return rc::BadFileStructure;
    }
    // The thumbnail directory is read straight to its final place behind the base offset. What a
    // short file does not fill stays zero from the assign above.
    const int64_t n = source->readAt(second, buffer.data() + 4, kSourceRead);
    if (n <= 0) {
        return rc::ReadFailed;
    }
    std::span<const uint8_t> src(buffer.data() + 4, static_cast<std::size_t>(n));
    const std::optional<Directory> dir2 = readDirectory(src, 0, order);
    if (!dir2) {
        return rc::BadFileStructure;
    }
    uint32_t bits = 1;
    uint32_t samples = 1;
    if (const Entry* e = findEntry(*dir2, kTagBitsPerSample)) {
        // Three SHORT values take six bytes and do not fit the value field, which then holds an
        // offset; the depth is taken as 8 instead of being read from it.
        bits = e->count == 1 ? e->value : 8;
    }
    if (const Entry* e = findEntry(*dir2, kTagSamplesPerPixel)) {
        samples = e->value;
    }
    if (samples == 3 || bits > 1) {
        colour = true;
        // The directory after the thumbnail's may itself point to a further one, and that offset
        // tells of revisions. With no third directory the answer stays false.
        const uint32_t third = *order.u32(src, dir2->nextAt);
        if (third != 0) {
            std::vector<uint8_t> next(kHeaderRead);
            const int64_t m = source->readAt(third, next.data(), next.size());
            if (m <= 0) {
                return rc::ReadFailed;
            }
            next.resize(static_cast<std::size_t>(m));
            const std::optional<Directory> dir3 = readDirectory(next, 0, order);
            if (!dir3) {
                return rc::BadFileStructure;
            }
            revision = *order.u32(next, dir3->nextAt) != 0;
        }
        // The renderer opens the file by name and refills the buffer on success, so `src` must not
        // be used after this call.
        return renderColourCell(name, 2, buffer);
    }
    // Painters subtract this base from file offsets to get buffer positions, so it is the file
    // offset of the byte at buffer + 4.
    le::put32(buffer.data(), second);
    // The marker stood in the first directory, which the buffer does not hold. Copied over the
    // thumbnail's description, it lets paintBilevelCell answer 6 from the buffer alone.
    if (edoc) {
        patchEdocMark(buffer);
    }
    return rc::Ok;
}

// KV_EDOC and its terminator need eight bytes, and counts and offsets are left as they are, so
// shorter descriptions and those outside the buffer are skipped.
void patchEdocMark(CellBuffer& buffer) {
    if (buffer.size() < 4) {
        return;
    }
    const uint32_t base = le::u32(buffer.data());
    std::span<uint8_t> src(buffer.data() + 4, buffer.size() - 4);
    const std::optional<Directory> d = readDirectory(src, 0, Order{});
    if (!d) {
        return;
    }
    for (const Entry& e : d->entries) {
        if (e.tag != kTagDescription || e.count < 8) {
            continue;
        }
        if (e.value < base || !le::fits(e.value - base, 8, src.size())) {
            continue;
        }
        std::memcpy(src.data() + (e.value - base), "KV_EDOC", 8);
    }
}

// Adds up the planes found along the chain: KV_FP1 gives 2 and KV_FP0 gives 1, so a pixel set in
// both is 3, Black. KV_FP1 has to come first, since it assigns pixels while KV_FP0 ORs into them.
// A chain without planes leaves a light grey cell and answers Ok. Results 5 and 6 equal the
// drawGlyph numbers for COLD and EDOC.
int16_t paintBilevelCell(const uint8_t* source, std::size_t bytes, Cell& cell) {
    if (bytes < 4 || cell.colour) {
        return rc::BadFileStructure;
    }
    const uint32_t base = le::u32(source);
    std::span<const uint8_t> b(source + 4, bytes - 4);
    auto position = [&](uint32_t offset) -> std::optional<std::size_t> {
        if (offset < base || offset - base >= b.size()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(offset - base);
    };
    const Order order{};
    fillRows(cell, 0, kCellHeight, LightGrey);
    bool sawHigh = false;
    bool sawLow = false;
    bool mark = false;
    std::size_t at = 0;
    // A chain that comes back to a directory it has read is damaged; without
    // this it would be followed for ever.
    std::vector<bool> visited(b.size(), false);
    for (;;) {
        if (at < visited.size()) {
            if (visited[at]) {
                return rc::BadFileStructure;
            }
            visited[at] = true;
        }
        const std::optional<Directory> d = readDirectory(b, at, order);
        if (!d) {
            return rc::BadFileStructure;
        }
        const Entry* desc = findEntry(*d, kTagDescription);
        std::optional<std::string> text;
        if (desc != nullptr) {
            text = entryString(b, *desc, position);
            // A description that cannot be read fails the source even when its directory is no
            // plane.
            if (!text) {
                return rc::BadFileStructure;
            }
            if (*text == "KV_FPC") {
                return 5;
            }
            if (*text == "KV_EDOC") {
                return 6;
            }
        }
        const Entry* compression = findEntry(*d, kTagCompression);
        const Entry* samples = findEntry(*d, kTagSamplesPerPixel);
        // A missing compression or sample count passes as 1, the TIFF default. Directories that
        // are no planes are stepped over.
        const bool plane = text && (*text == "KV_FP1" || *text == "KV_FP0") &&
                           (compression == nullptr || compression->value == 1) &&
                           (samples == nullptr || samples->value == 1);
        const uint32_t next = *order.u32(b, d->nextAt);
        if (plane) {
            const bool high = *text == "KV_FP1";
            const Entry* width = findEntry(*d, kTagWidth);
            const Entry* length = findEntry(*d, kTagLength);
            const Entry* strip = findEntry(*d, kTagStripOffsets);
            if (width == nullptr || length == nullptr || strip == nullptr) {
                return rc::BadFileStructure;
            }
            const int rows = static_cast<int>(std::min<uint32_t>(length->value, kAreaHeight));
            // Width 112 gives (112 + 7) / 8 = 14 bytes a row; width 200 gives 25, of which the
            // first 14 are shown. Narrower widths are raised to 14 because the loop takes 112
            // pixels.
            const std::size_t stride = std::max<std::size_t>(
                kPlaneRowBytes, (static_cast<std::size_t>(width->value) + 7) / 8);
            const std::optional<std::size_t> start = position(strip->value);
            // The last row needs just its 14 visible bytes. With zero rows `start` may be empty,
            // as the loop that uses it does not run.
            if (rows > 0 &&
                (!start || !le::fits(*start, stride * (rows - 1) + kPlaneRowBytes, b.size()))) {
                return rc::BadFileStructure;
            }
            fillRows(cell, 0, 4, LightGrey);
            for (int y = 0; y < rows; ++y) {
                const uint8_t* bits = b.data() + *start + stride * static_cast<std::size_t>(y);
                uint8_t* row = cell.row(4 + y);
                if (high) {
                    std::memset(row, LightGrey, 4);
                    std::memset(row + 4 + kAreaWidth, LightGrey, 4);
                }
                for (int x = 0; x < kAreaWidth; ++x) {
                    const uint8_t bit = (bits[x / 8] >> (7 - x % 8)) & 1u;
                    if (high) {
                        row[4 + x] = static_cast<uint8_t>(bit * 2);
                    } else {
                        row[4 + x] = static_cast<uint8_t>(row[4 + x] | bit);
                    }
                }
            }
            fillRows(cell, 4 + rows, 8 + rows, LightGrey);
            (high ? sawHigh : sawLow) = true;
            // The chain's end is tested before the mark, so result 2 needs both planes and a
            // further directory. That directory is not followed and its offset is not checked.
            if (next == 0) {
                break;
            }
            if (sawHigh && sawLow) {
                mark = true;
                break;
            }
        } else if (next == 0) {
            break;
        }
        if (next < base || next - base > kMaxChainSpan) {
            return rc::BadFileStructure;
        }
        at = next - base;
    }
    // Without a low plane the levels are 0 and 2. v | v >> 1 turns 2 into 3 and leaves 0, 1 and 3
    // alone, so dark grey becomes black.
    if (!sawLow) {
        for (int y = 4; y < 4 + kAreaHeight; ++y) {
            uint8_t* row = cell.row(y);
            for (int x = 4; x < 4 + kAreaWidth; ++x) {
                if (row[x] <= Black) {
                    row[x] = static_cast<uint8_t>(row[x] | (row[x] >> 1));
                }
            }
        }
    }
    return mark ? 2 : rc::Ok;
}

// Turns the bottom-up rows round: cell row 0 comes from 40 + 166 * 360 = 59,800, row 166 from
// right behind the header.
int16_t colourCellFromBuffer(const uint8_t* buffer, std::size_t bytes, Cell& cell) {
    if (!cell.colour || bytes < kColourCellBytes) {
        return rc::BadFileStructure;
    }
    const std::size_t rowBytes = cell.rowBytes();
    for (int y = 0; y < kCellHeight; ++y) {
        std::memcpy(cell.row(y), buffer + 40 + (kCellHeight - 1 - y) * rowBytes, rowBytes);
    }
    return rc::Ok;
}

// The picture is cut to 112 x 159 from its top left, not scaled, and a smaller one leaves grey at
// the right and below. On failure the buffer is left untouched.
int16_t renderColourCell(const std::string& pageFile, int page, CellBuffer& buffer) {
    const int16_t slot = load::loadImage(nullptr, pageFile.c_str(), page);
    if (slot < 1) {
        return slot;
    }
    if (slot > 32) { // an embedded document has no picture here
        return rc::Unsupported;
    }
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    Cell cell(true);
    std::memset(cell.pixels.data(), 160, cell.pixels.size());
    const int w = std::min<int>(s->Width, kAreaWidth);
    const int h = std::min<int>(s->Height, kAreaHeight);
    std::vector<uint8_t> table(256 * 4);
    // The 16 or 256 palette entries of four bytes follow a 40-byte header; the fourth byte is
    // dropped when a pixel is copied.
    if (s->BitsPerPixel == 8 || s->BitsPerPixel == 4) {
        ReadSlotBytes(slot, 40, table.data(), (1u << s->BitsPerPixel) * 4);
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = slotRowFromTop(*s, y);
        uint8_t* dst = cell.row(4 + y) + 12;
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dst + 3 * x;
            switch (s->BitsPerPixel) {
            case 24:
                std::memcpy(p, src + 3 * x, 3);
                break;
            case 8:
                std::memcpy(p, table.data() + 4 * src[x], 3);
                break;
            case 4:
                // The left pixel of a pair is in the high half byte: x = 0 shifts by 4, x = 1 by
                // 0.
                std::memcpy(p, table.data() + 4 * ((src[x / 2] >> (x % 2 ? 0 : 4)) & 15), 3);
                break;
            default: // bilevel: bit 1 black
                std::memset(p, (src[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255, 3);
                break;
            }
        }
        // Rows above the last get one black pixel at their right end and the last row is black
        // across, which together draws the two edges.
        if (page == -2 && w > 0) {
            if (y + 1 < h) {
                std::memset(dst + 3 * (w - 1), 0, 3);
            } else {
                std::memset(dst, 0, 3 * static_cast<std::size_t>(w));
            }
        }
    }
    // `s` and the row pointers lead into the slot, so it is given back after the last pixel is
    // copied.
    FreeImageSlot(slot, true);
    buffer.assign(kCellBufferBytes, 0);
    uint8_t* head = buffer.data();
    // A bitmap header whose positive height means rows stored bottom up. Rows of 360 bytes are a
    // multiple of four and need no padding; 167 * 360 = 60,120 is the image size.
    le::put32(head, 40);
    le::put32(head + 4, kCellWidth);
    le::put32(head + 8, kCellHeight);
    le::put16(head + 12, 1);
    le::put16(head + 14, 24);
    le::put32(head + 20, static_cast<uint32_t>(kCellHeight * cell.rowBytes()));
    for (int y = 0; y < kCellHeight; ++y) {
        std::memcpy(head + 40 + (kCellHeight - 1 - y) * cell.rowBytes(), cell.row(y),
                    cell.rowBytes());
    }
    return rc::Ok;
}

int16_t readZavoDuv(const std::string& path, uint32_t item, CellBuffer& buffer) {
    buffer.assign(kCellBufferBytes, 0);
    // Counted once a call, whether or not the second name is tried.
    ++g_opens;
    std::optional<OpenFile> file = openForReading(pathFromBytes(zavoDuvName(path, item).c_str()));
    if (!file) {
        file = openForReading(pathFromBytes(zavoDuvFallbackName(path, item).c_str()));
    }
    if (!file) {
        return rc::OpenFailed;
    }
    std::vector<uint8_t> head(kZavoHeaderRead);
    const int64_t got = file->readAt(0, head.data(), head.size());
    if (got < 4) {
        return rc::ReadFailed;
    }
    head.resize(static_cast<std::size_t>(got));
    if (head[0] != 'P' || head[1] != 'I') {
        return rc::Unsupported;
    }
    const uint32_t h = le::u16(head.data() + 2);
    if (h > kMaxZavoHeader || !le::fits(4 + h, 1000, head.size())) {
        return rc::BadFileStructure;
    }
    // With h = 0, byte 4 already belongs to the length table, so a header under two bytes counts
    // as version 0.
    int version = h >= 2 ? head[4] : 0;
    if (version == 0xFF) {
        version = 0;
    }
    if (version != 0 && version != 1) {
        return rc::Unsupported;
    }
    // Version 0, item 500: index 499, check 500 mod 256 = 244. Version 1, item 123: index 23,
    // check 124.
    const uint32_t r = item % 10000;
    uint32_t index = 0;
    uint8_t check = 0;
    if (version == 0) {
        index = r == 0 ? 0 : (r - 1) % 500; // r = 0 reads entry 0
        check = static_cast<uint8_t>(r % 256);
    } else {
        index = item % 100;
        check = static_cast<uint8_t>((r + 1) % 256);
    }
    const uint8_t* lengths = head.data() + 4 + h;
    const uint32_t length = le::u16(lengths + 2 * index);
    if (length == 0 || length > kMaxZavoEntry || length < 2) {
        return rc::BadFileStructure;
    }
    // Entries lie one after another behind the table, which ends at 4 + h + 1000, so the start is
    // that plus the lengths before it.
    uint64_t offset = 1004 + h;
    for (uint32_t i = 0; i < index; ++i) {
        offset += le::u16(lengths + 2 * i);
    }
    const int64_t size = file->size();
    if (size < 0) {
        return rc::SeekFailed;
    }
    if (offset > static_cast<uint64_t>(size)) {
        return rc::SeekFailed;
    }
    std::vector<uint8_t> entry(length);
    if (file->readAt(offset, entry.data(), length) != static_cast<int64_t>(length)) {
        return rc::ReadFailed;
    }
    file->close();
    if (entry[0] != 17 && entry[0] != 18) {
        return rc::BadFileStructure;
    }
    // Different items can reach one index: in version 0, items 1 and 501 both read entry 0 but
    // expect check bytes 1 and 245.
    if (entry[1] != check) {
        return kCheckFailed;
    }

    // The stored rows.
    std::vector<uint8_t> stored(kZavoPixelBytes);
    if (entry[0] == 17) {
        if (length < 2 + kZavoPixelBytes) {
            return rc::BadFileStructure;
        }
        std::memcpy(stored.data(), entry.data() + 2, kZavoPixelBytes);
    } else {
        std::vector<uint8_t> d;
        // The largest single run is 32 * 255 = 8,160 bytes and starts below 6,912, so the vector
        // does not grow again. Bytes past the picture are ignored.
        d.reserve(kZavoPixelBytes + 32 * 255);
        std::size_t i = 2;
        while (d.size() < kZavoPixelBytes) {
            if (i >= length) {
                return rc::BadFileStructure; // the code ends before the picture
            }
            // 0xA2 to 0xBF stand for 2 to 31 zero bytes, 0xA1 c for 32 * c of them, and other
            // bytes for their own inverse. 0xA0 announces a literal that would otherwise look like
            // a code. A1 D8 gives 32 * 216 = 6,912 zeros, a whole picture.
            const uint8_t b = entry[i++];
            if (b == 0xA0 || b == 0xA1) {
                if (i >= length) {
                    return rc::BadFileStructure;
                }
                const uint8_t c = entry[i++];
                if (b == 0xA0) {
                    d.push_back(static_cast<uint8_t>(~c));
                } else {
                    d.insert(d.end(), 32u * c, 0);
                }
            } else if (b >= 0xA2 && b <= 0xBF) {
                d.insert(d.end(), b & 0x1Fu, 0);
            } else {
                d.push_back(static_cast<uint8_t>(~b));
            }
        }
        uint8_t previous[kZavoRowBytes];
        // Each row is stored as its difference from the row above, the first from a row of 0xFF.
        // Zeros throughout thus give 0xFF throughout, which the inversion below makes white.
        std::memset(previous, 0xFF, sizeof previous);
        for (int k = 0; k < kZavoRows; ++k) {
            for (int x = 0; x < kZavoRowBytes; ++x) {
                previous[x] = static_cast<uint8_t>(d[k * kZavoRowBytes + x] ^ previous[x]);
            }
            std::memcpy(stored.data() + k * kZavoRowBytes, previous, kZavoRowBytes);
        }
    }

    // The synthesized directory of one KV_FP1 plane.
    uint8_t* out = buffer.data();
    // Base 0 makes offsets count from out + 4. The directory takes 2 + 8 * 12 + 4 = 102 bytes, so
    // the description is at offset 102 (out + 106) and the plane at 110 (out + 114).
    le::put32(out, 0);
    le::put16(out + 4, 8);
    struct Field {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const Field fields[8] = {
        {kTagWidth, 4, 1, kAreaWidth},  {kTagLength, 4, 1, kAreaHeight},
        {kTagBitsPerSample, 3, 1, 1},   {kTagCompression, 3, 1, 1},
        {kTagDescription, 2, 8, 102},   {kTagStripOffsets, 4, 1, 110},
        {kTagSamplesPerPixel, 3, 1, 1}, {kTagStripByteCounts, 4, 1, kPlaneBytes}};
    for (int i = 0; i < 8; ++i) {
        uint8_t* e = out + 6 + 12 * i;
        le::put16(e, fields[i].tag);
        le::put16(e + 2, fields[i].type);
        le::put32(e + 4, fields[i].count);
        le::put32(e + 8, fields[i].value);
    }
    le::put32(out + 102, 0);
    std::memcpy(out + 106, "KV_FP1\0\0", 8);

    // Pixel rows (rotated left by 4 bits, inverted) reduced to 112 x 159.
    uint8_t* plane = out + 114;
    int accumulator = 0;
    int emitted = 0;
    // Drops rows evenly: each one takes 159 off and is kept when the result is negative, after
    // which 288 is added. Row 0 gives -159, row 1 goes from 129 to -30, both kept; row 2 goes from
    // 258 to 99 and is skipped. Exactly 159 of 288 rows are kept.
    for (int k = 0; k < kZavoRows && emitted < kAreaHeight; ++k) {
        accumulator -= kAreaHeight;
        if (accumulator >= 0) {
            continue;
        }
        accumulator += kZavoRows;
        const uint8_t* row = stored.data() + k * kZavoRowBytes;
        auto pixel = [&](int x) {
            // Pixel 0 is at stored bit 4 and pixel 188 wraps round to bit 0. The XOR makes 1 mean
            // black.
            const int bit = (x + 4) % (kZavoRowBytes * 8);
            return ((row[bit / 8] >> (7 - bit % 8)) & 1) ^ 1;
        };
        uint8_t* target = plane + emitted * kPlaneRowBytes;
        std::memset(target, 0, kPlaneRowBytes);
        int columnError = 0;
        int cursor = -1;
        for (int x = 0; x < kAreaWidth; ++x) {
            // The same method across: target 0 goes through -192, -80 and 32, two steps, and lands
            // on source pixel 1; target 3 needs one step and lands on 6. Pixels passed over are
            // dropped.
            columnError -= kZavoRowBytes * 8;
            while (columnError < 0) {
                ++cursor;
                columnError += kAreaWidth;
            }
            if (pixel(std::min(cursor, kZavoRowBytes * 8 - 1))) {
                target[x / 8] = static_cast<uint8_t>(target[x / 8] | (0x80 >> (x % 8)));
            }
        }
        ++emitted;
    }
    return rc::Ok;
}

uint64_t thumbnailFileOpens() {
    return g_opens.load();
}

// Numbers 0, 3 and 4 serve both cell kinds; 1, 2, 5 and 6 write one byte a pixel and belong on a
// grey cell.
void drawGlyph(Cell& cell, int glyph) {
    static const uint8_t kErrorStripes[4] = {White, White, Black, Black};
    static const uint8_t kCacheStripes[4] = {White, Black, White, Black};
    switch (glyph) {
    case 0:
        // Black is 3 in a grey cell but zero bytes in a colour one, so the two are filled apart.
        if (cell.colour) {
            std::memset(cell.pixels.data(), 0, cell.pixels.size());
        } else {
            fillRows(cell, 0, kCellHeight, Black);
        }
        break;
    case 1:
        drawStripes(cell, kErrorStripes);
        break;
    case 2:
        drawStripes(cell, kCacheStripes);
        break;
    case 3:
        drawFrame(cell, Red, 255, 0, 0);
        break;
    case 4:
        drawFrame(cell, LightGrey, 128, 128, 128);
        break;
    case 5:
        drawWord(cell, "COLD");
        break;
    case 6:
        drawWord(cell, "EDOC");
        break;
    default:
        break;
    }
}

} // namespace tvx::kvscan::thumbs
