/*
 * Turns the entries of one TIFF directory into the fields of a TiffPage, which starts out with
 * defaults, so a tag that is absent leaves its default in place. readTiffPage makes one pass over
 * the entries and goes to the page for a value that does not fit in its entry. Strip arrays are
 * only noted in that pass; readValueArray fetches them later, when the loader needs them.
 * Multi-byte numbers are taken in the byte order of the directory.
 */
#include "imaging/core/load/TiffPage.h"

#include "imaging/core/common/ResultCodes.h"

#include <cstring>

namespace tvx::kvscan::load {

namespace {

using tiff::get16;
using tiff::get32;

// Reads `count` bytes at `offset` of the page; false when fewer came.
bool readExact(const PageSource& page, uint64_t offset, void* buffer, std::size_t count) {
    return page.readAt(offset, buffer, count) == static_cast<int64_t>(count);
}

// The first value of a SHORT or LONG entry, wherever it lies.
std::optional<uint32_t> firstValue(const PageSource& page, const tiff::Directory& dir,
                                   const tiff::Entry& e) {
    if (e.count == 0) {
        return std::nullopt;
    }
    if (e.type == 3 || e.type == 8) {
        // The value field has four bytes, so two SHORTs fit in it and a third moves the array out:
        // for a count of 3 (6 bytes) e.value is the array's offset, and the first two bytes are
        // read from there.
        if (e.count <= 2) {
            return e.value;
        }
        uint8_t b[2];
        if (!readExact(page, e.value, b, 2)) {
            return std::nullopt;
        }
        return get16(b, dir.bigEndian);
    }
    if (e.type == 4 || e.type == 9) {
        // One LONG fills the field; from a count of 2 on, e.value is an offset.
        if (e.count == 1) {
            return e.value;
        }
        uint8_t b[4];
        if (!readExact(page, e.value, b, 4)) {
            return std::nullopt;
        }
        return get32(b, dir.bigEndian);
    }
    if (e.type == 1 || e.type == 6) {
        // A BYTE value lies in the first byte of the value field.
        return static_cast<uint32_t>(dir.bytes[e.at + 8]);
    }
    // No value for the other types; the caller decides whether that is an error or leaves a
    // default.
    return std::nullopt;
}

// Dots per inch of a RATIONAL: numerator over denominator in whole numbers,
// a denominator of 0 gives the numerator, 0 becomes 300; kept below 65,536.
std::optional<uint32_t> resolution(const PageSource& page, const tiff::Directory& dir,
                                   const tiff::Entry& e) {
    // A resolution stored as a SHORT or LONG is accepted too, with the same replacement of 0 and
    // the same cap.
    if (e.type != 5 || e.count < 1) {
        auto v = firstValue(page, dir, e);
        if (!v) {
            return std::nullopt;
        }
        return *v == 0 ? 300u : std::min<uint32_t>(*v, 0xFFFF);
    }
    uint8_t b[8];
    if (!readExact(page, e.value, b, 8)) {
        return std::nullopt;
    }
    const uint32_t numerator = get32(b, dir.bigEndian);
    const uint32_t denominator = get32(b + 4, dir.bigEndian);
    // Whole division drops the fraction: 3000000 / 10000 gives 300, while 1 / 2 gives 0 and so
    // becomes 300 below.
    uint32_t dpi = denominator == 0 ? numerator : numerator / denominator;
    if (dpi == 0) {
        dpi = 300;
    }
    return std::min<uint32_t>(dpi, 0xFFFF);
}

} // namespace

// `out` must come in fresh, since fields whose tags are absent are not reset. After an error it is
// partly filled.
int16_t readTiffPage(const PageSource& page, const tiff::Directory& dir, TiffPage& out) {
    const int n = dir.entryCount();
    for (int i = 0; i < n; ++i) {
        const tiff::Entry e = dir.entry(i);
        auto value = [&]() { return firstValue(page, dir, e); };
        switch (e.tag) {
        case 256:
            if (auto v = value())
                out.width = *v;
            else
                return rc::BadFileStructure;
            break;
        case 257:
            if (auto v = value())
                out.height = *v;
            else
                return rc::BadFileStructure;
            break;
        case 258:
            if (auto v = value())
                out.bitsPerSample = *v;
            else
                return rc::BadFileStructure;
            break;
        case 259:
            out.compression = value();
            if (!out.compression)
                return rc::BadFileStructure;
            break;
        // An unreadable value here keeps the default, unlike width, height, bits per sample and
        // compression, where it refuses the page.
        case 262:
            if (auto v = value())
                out.photometric = *v;
            break;
        case 266:
            if (auto v = value())
                out.fillOrder = *v;
            break;
        case 269:
            if (e.count == 4) {
                // Four bytes fit in the value field.
                out.layeredName = std::memcmp(dir.bytes.data() + e.at + 8, "QPV", 4) == 0;
            }
            break;
        case 270:
            if (e.count == 4) {
                out.layeredDescription = true;
                out.layeredDescriptionValue = e.value;
            }
            break;
        case 273:
        case 279: {
            ValueArray& a = e.tag == 273 ? out.stripOffsets : out.stripByteCounts;
            // The field is kept as raw bytes beside e.value, because two SHORTs packed into it
            // must be taken apart in the page's byte order.
            a.present = true;
            a.type = e.type;
            a.count = e.count;
            a.value = e.value;
            std::memcpy(a.field.data(), dir.bytes.data() + e.at + 8, 4);
            break;
        }
        case 277:
            if (auto v = value())
                out.samplesPerPixel = *v;
            break;
        case 278:
            out.rowsPerStrip = value();
            break;
        case 284:
            if (auto v = value())
                out.planarConfiguration = *v;
            break;
        case 282:
        case 283: {
            // A page file that was never finished still holds 0xFFFF here.
            if (e.type == 5 && e.value == 0xFFFF) {
                return rc::BadFileStructure;
            }
            auto dpi = resolution(page, dir, e);
            if (!dpi) {
                return rc::BadFileStructure;
            }
            (e.tag == 282 ? out.xdpi : out.ydpi) = *dpi;
            break;
        }
        case 297:
            out.hasPageNumber = true;
            break;
        case 320:
            // A map of another count or type is left out without an error. Three channels of 256
            // entries at 2 bytes make the 1,536 bytes read.
            if (e.count == 768 && e.type == 3) {
                uint8_t b[1536];
                if (!readExact(page, e.value, b, sizeof b)) {
                    return rc::BadFileStructure;
                }
                std::array<uint16_t, 768> map{};
                for (std::size_t k = 0; k < map.size(); ++k) {
                    map[k] = get16(b + 2 * k, dir.bigEndian);
                }
                out.colourMap = map;
            }
            break;
        case 324:
        case 325: {
            if (e.count != 1) {
                return rc::BadFileStructure;
            }
            auto v = value();
            if (!v)
                return rc::BadFileStructure;
            (e.tag == 324 ? out.tileOffset : out.tileByteCount) = *v;
            break;
        }
        default:
            break;
        }
    }
    return rc::Ok;
}

int16_t readValueArray(const PageSource& page, bool bigEndian, const ValueArray& array,
                       std::vector<uint32_t>& out) {
    const uint32_t size = array.type == 3 ? 2 : array.type == 4 ? 4 : 0;
    if (size == 0 || array.count == 0) {
        return rc::BadFileStructure;
    }
    // In 64 bits: 0x40000000 LONGs take 4 GiB, which would wrap to 0 in 32 bits and pass for an
    // array inside the field.
    const uint64_t bytes = static_cast<uint64_t>(array.count) * size;
    out.clear();
    if (bytes <= 4) {
        // The values lie in the entry's value field.
        for (uint32_t i = 0; i < array.count; ++i) {
            // At most 4 bytes means one or two SHORTs, at bytes 0 and 2, or a single LONG, which
            // needs no index.
            out.push_back(size == 2 ? get16(array.field.data() + 2 * i, bigEndian)
                                    : get32(array.field.data(), bigEndian));
        }
        return rc::Ok;
    }
    // An array longer than the page cannot be one.
    if (bytes > page.size()) {
        return rc::BadFileStructure;
    }
    // The check above keeps a damaged count from asking for more memory than the page has bytes.
    std::vector<uint8_t> raw(static_cast<std::size_t>(bytes));
    if (!readExact(page, array.value, raw.data(), raw.size())) {
        return rc::ReadFailed;
    }
    out.reserve(array.count);
    for (uint32_t i = 0; i < array.count; ++i) {
        out.push_back(size == 2 ? get16(raw.data() + 2 * i, bigEndian)
                                : get32(raw.data() + 4 * i, bigEndian));
    }
    return rc::Ok;
}

} // namespace tvx::kvscan::load
