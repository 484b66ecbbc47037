/*
 * Loads one page of a TIFF file into a new image slot, or checks pages without loading them. The
 * directory chain is walked to the wanted page, whose tags then decide the path: a marker page, a
 * layered page and a JPEG page go to their own loaders, and the other pages are decoded here strip
 * by strip. For those, a decoding is chosen, the slot is created, and each row passes from the
 * byte window through a converter into the slot. The slot is freed again if decoding fails. In
 * test mode the same path ends before a slot is created.
 */
#include "imaging/core/load/TiffReader.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/extradata/ExtraDataFile.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/jpeg/JpegReader.h"
#include "imaging/core/load/ByteWindow.h"
#include "imaging/core/load/LoaderHooks.h"
#include "imaging/core/load/PackBits.h"
#include "imaging/core/load/TiffPage.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace tvx::kvscan::load {

namespace {

constexpr uint32_t kMaxBilevelWidth = 32767;
// The first read of each strip of a multi-strip page must come in full.
constexpr uint64_t kFirstStripRead = 32768;

// How the rows of a page become slot rows.
enum class RowKind { Bilevel, Grey, Rgb, Palette };

// Type number of the slot and how its rows are unpacked. With both flags false the rows are stored
// uncompressed; a JPEG page sets the type alone.
struct Decoding {
    uint16_t imageType = 0; // 1, 4, 10, 11
    RowKind rows = RowKind::Bilevel;
    bool group4 = false;
    bool packBits = false;
};

// Chooses the decoding of a page: -501 for a combination not read.
int16_t chooseDecoding(const TiffPage& p, Decoding& d) {
    // A palette page stores one index per pixel but yields three colours, so it counts as 3
    // samples here; p.samplesPerPixel still tells it from a true RGB page.
    const uint32_t samples = p.photometric == 3u ? 3 : p.samplesPerPixel;
    const uint32_t compression = *p.compression;
    // Rows are read as interleaved samples; planes one after another would
    // come out as a picture of the wrong colours, not an error.
    if (p.samplesPerPixel > 1 && p.planarConfiguration == 2) {
        return rc::Unsupported;
    }
    // JPEG is settled first because its rows do not pass through RowConverter; readDirectory hands
    // the whole stream to the JPEG reader.
    if (compression == 7 && (samples == 1 || samples == 3) && p.bitsPerSample == 8) {
        d.imageType = 10;
        return rc::Ok;
    }
    if (compression != 1 && compression != 4 && compression != 32773) {
        return rc::Unsupported;
    }
    d.packBits = compression == 32773;
    if (samples == 1 && p.samplesPerPixel == 1) {
        if (p.bitsPerSample == 1) {
            d.rows = RowKind::Bilevel;
            d.group4 = compression == 4;
            // Bilevel pages get 4 for Group 4, 11 for PackBits and 1 for uncompressed rows.
            d.imageType = compression == 4 ? 4 : d.packBits ? 11 : 1;
            return rc::Ok;
        }
        // Grey pages of 8-bit samples; other sample sizes are not read
        // rather than shown as noise.
        if (p.bitsPerSample == 8 && compression != 4) {
            d.rows = RowKind::Grey;
            d.imageType = d.packBits ? 11 : 1;
            return rc::Ok;
        }
        return rc::Unsupported;
    }
    if (samples == 3 && p.bitsPerSample == 8 && compression != 4) {
        if (p.photometric == 3u) {
            if (p.samplesPerPixel != 1) {
                return rc::Unsupported;
            }
            d.rows = RowKind::Palette;
        } else if (p.samplesPerPixel == 3) {
            d.rows = RowKind::Rgb;
        } else {
            return rc::Unsupported;
        }
        d.imageType = d.packBits ? 11 : 1;
        return rc::Ok;
    }
    return rc::Unsupported;
}

// Turns one row of the file into a slot row.
class RowConverter {
  public:
    RowConverter(const TiffPage& page, RowKind kind, uint32_t width)
        : page_(page), kind_(kind), width_(width), rowBytes_(fileRowBytes(kind, width)) {
        if (kind == RowKind::Bilevel && width % 8 != 0) {
            // Keeps the used bits of the last byte: for a width of 10, 10 % 8 is 2 and 0xFF00 >> 2
            // ends in 0xC0, the top two bits.
            lastMask_ = static_cast<uint8_t>(0xFF00u >> (width % 8));
        }
    }

    // Bytes of one unpacked row in the file: a width of 10 takes 2 bytes as bilevel, 30 as RGB and
    // 10 as grey or palette.
    static std::size_t fileRowBytes(RowKind kind, uint32_t width) {
        switch (kind) {
        case RowKind::Bilevel:
            return (static_cast<std::size_t>(width) + 7) / 8;
        case RowKind::Rgb:
            return static_cast<std::size_t>(width) * 3;
        default:
            return width;
        }
    }
    std::size_t rowBytes() const { return rowBytes_; }

    void convert(const uint8_t* in, uint8_t* out) const {
        switch (kind_) {
        case RowKind::Bilevel:
            // The slot holds 1 for black, so BlackIsZero rows are inverted; a page without the tag
            // is copied as it is.
            if (page_.photometric == 1u) {
                for (std::size_t i = 0; i < rowBytes_; ++i) {
                    out[i] = static_cast<uint8_t>(~in[i]);
                }
            } else {
                std::memcpy(out, in, rowBytes_);
            }
            // Inverting also turns the padding bits past the width to 1, so they are cleared after
            // either branch.
            out[rowBytes_ - 1] &= lastMask_;
            break;
        case RowKind::Grey: {
            // WhiteIsZero grey (photometric 0) holds 0 for white; a page
            // that does not say is black-is-zero, as grey images are.
            const uint8_t flip = page_.photometric == 0u ? 0xFF : 0x00;
            for (uint32_t x = 0; x < width_; ++x) {
                // XOR with 0xFF turns a value v into 255 - v, so a stored 0 becomes 255; XOR with
                // 0 leaves it alone.
                const uint8_t v = in[x] ^ flip;
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
            }
            break;
        }
        // The file holds red, green, blue; the slot takes blue first, so the outer two bytes
        // change places.
        case RowKind::Rgb:
            for (uint32_t x = 0; x < width_; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        case RowKind::Palette:
            for (uint32_t x = 0; x < width_; ++x) {
                const unsigned i = in[x];
                // The map holds all reds, then all greens, then all blues, so index i finds its
                // blue at 512 + i. The high byte of each 16-bit value is used.
                out[3 * x] = static_cast<uint8_t>(colour(512 + i) >> 8);
                out[3 * x + 1] = static_cast<uint8_t>(colour(256 + i) >> 8);
                out[3 * x + 2] = static_cast<uint8_t>(colour(i) >> 8);
            }
            break;
        }
    }

  private:
    // A page without a usable map reads its indexes as grey.
    uint16_t colour(unsigned k) const {
        // Multiplying by 257 repeats the index in both bytes: index 200 gives 0xC8C8, whose high
        // byte is 200 again. The remainder by 256 makes the three channels agree.
        return page_.colourMap ? (*page_.colourMap)[k] : static_cast<uint16_t>((k % 256) * 257);
    }

    const TiffPage& page_;
    RowKind kind_;
    uint32_t width_;
    std::size_t rowBytes_;
    uint8_t lastMask_ = 0xFF;
};

// Writes decoded rows into the slot from the top; each twice when the slot
// holds its rows twice.
class SlotRows {
  public:
    explicit SlotRows(ImageSlot& slot) : slot_(slot), doubled_(hasDoubledRows(slot)) {}
    // Must be asked before row() or commit(), which do not check that a row is left.
    bool full() const { return next_ >= slot_.Height; }
    uint8_t* row() const { return slotRowFromTop(slot_, next_); }
    void commit() {
        // With an odd height the last row has no partner and is written once: for 5 rows the pairs
        // are 0-1 and 2-3, and row 4 stands alone.
        if (doubled_ && next_ + 1 < slot_.Height) {
            std::memcpy(slotRowFromTop(slot_, next_ + 1), row(), slot_.Stride);
            ++next_;
        }
        ++next_;
    }
    int rowsDone() const { return next_; }

  private:
    ImageSlot& slot_;
    bool doubled_;
    int next_ = 0;
};

// Where the data of a strip lies, how many bytes it may read, and how many picture rows it gives.
struct Strip {
    uint64_t offset = 0;
    uint64_t length = 0;
    uint32_t rows = 0;
};

// The strips of a page: one strip reads from its offset to the end of the
// file; several need their arrays and RowsPerStrip.
int16_t stripsOf(const PageSource& source, bool bigEndian, const TiffPage& p,
                 std::vector<Strip>& strips) {
    strips.clear();
    const bool several = p.stripOffsets.present && p.stripOffsets.count > 1;
    if (!several) {
        uint64_t offset = 0;
        if (p.stripOffsets.present) {
            std::vector<uint32_t> one;
            const int16_t r = readValueArray(source, bigEndian, p.stripOffsets, one);
            if (r != rc::Ok) {
                return r;
            }
            offset = one[0];
        }
        // An offset at or past the end of the file gives a length of 0 instead of a difference
        // that wraps round.
        const uint64_t length = offset < source.size() ? source.size() - offset : 0;
        strips.push_back({offset, length, p.height});
        return rc::Ok;
    }
    if (!p.stripByteCounts.present || !p.rowsPerStrip || *p.rowsPerStrip == 0) {
        return rc::BadFileStructure;
    }
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> counts;
    int16_t r = readValueArray(source, bigEndian, p.stripOffsets, offsets);
    if (r == rc::Ok) {
        r = readValueArray(source, bigEndian, p.stripByteCounts, counts);
    }
    if (r != rc::Ok) {
        return r;
    }
    const uint32_t perStrip = *p.rowsPerStrip;
    // Rounds up in 64 bits, so a very large RowsPerStrip cannot overflow the sum. For 2,303 rows
    // at 100 per strip, 2,402 / 100 gives 24 strips, the last with 3 rows.
    const uint64_t needed = (static_cast<uint64_t>(p.height) + perStrip - 1) / perStrip;
    // Surplus array entries are ignored; too few would leave rows without data.
    if (offsets.size() < needed || counts.size() < needed) {
        return rc::BadFileStructure;
    }
    uint32_t left = p.height;
    for (uint64_t i = 0; i < needed; ++i) {
        const uint32_t rows = std::min(left, perStrip);
        strips.push_back({offsets[i], counts[i], rows});
        left -= rows;
    }
    return rc::Ok;
}

// Decodes the strips into the slot.
int16_t decodeStrips(const PageSource& source, const TiffPage& p, const Decoding& d,
                     const std::vector<Strip>& strips, ImageSlot& slot) {
    const bool several = strips.size() > 1;
    // FillOrder 2 means that the pixels of a byte start at its lowest bit.
    ByteWindow window(source, p.fillOrder == 2, 0xFF);
    SlotRows out(slot);
    const RowConverter converter(p, d.rows, p.width);
    // Each buffer has a size only for the compression that uses it; uncompressed rows are
    // converted straight from the window.
    std::vector<uint8_t> packed(d.packBits ? converter.rowBytes() : 0);
    std::vector<uint8_t> row(d.group4 ? converter.rowBytes() : 0);
    // Built for every page, so the width is held to the decoder's limit even where no Group 4 code
    // is read.
    g4::StripDecoder g4(static_cast<int>(std::min<uint32_t>(p.width, g4::kMaxWidth)));

    for (const Strip& strip : strips) {
        // Strips left over once the slot is full are not read.
        if (out.full()) {
            break;
        }
        const std::size_t got = window.start(strip.offset, strip.length);
        // A strip of 500 bytes must give all 500, one of 100,000 bytes at least 32,768. A single
        // strip is not held to this, since its length is just the rest of the file.
        if (several && got < std::min(strip.length, kFirstStripRead)) {
            return rc::ReadFailed;
        }
        if (d.group4) {
            // Each strip starts afresh on the bytes the window now holds.
            g4.start({window.data(), window.size()});
        }
        for (uint32_t r = 0; r < strip.rows && !out.full(); ++r) {
            if (d.group4) {
                g4::CodeReader& reader = g4.reader();
                g4.decodeRow(row.data(), row.size());
                // Code that no page holds, or rows that go on past the end of
                // their code, make a damaged page: it is refused, not shown
                // as stripes or as copies of its last row.
                if (reader.damaged || (reader.bitOffset > 8 * static_cast<uint64_t>(reader.size) &&
                                       window.holdsTheRest())) {
                    return rc::BadFileStructure;
                }
                converter.convert(row.data(), out.row());
                // The reader points into the window, so after a slide its data, size and position
                // must be set together. The position is in bits: 4,096 dropped bytes take 32,768
                // off it, and the next row goes on at the same code.
                if (reader.byteOffset() >= ByteWindow::kHalf) {
                    const std::size_t dropped = window.slide(reader.byteOffset());
                    reader.data = window.data();
                    reader.size = window.size();
                    reader.bitOffset -= static_cast<uint64_t>(dropped) * 8;
                }
            } else if (d.packBits) {
                unpackBitsRow(window, packed.data(), packed.size());
                converter.convert(packed.data(), out.row());
            } else {
                converter.convert(window.take(converter.rowBytes()), out.row());
            }
            out.commit();
        }
    }
    // Counts slot rows, so a doubled row counts twice.
    slot.RowsAppended = static_cast<uint16_t>(out.rowsDone());
    slot.FileBytes =
        several ? static_cast<uint32_t>(std::min<uint64_t>(source.size(), 0xFFFFFFFF))
                : static_cast<uint32_t>(std::min<uint64_t>(window.bytesRead(), 0xFFFFFFFF));
    return rc::Ok;
}

// A palette whose three channels agree in every entry (or none) is grey.
bool isGreyMap(const TiffPage& p) {
    if (!p.colourMap) {
        return true;
    }
    const auto& m = *p.colourMap;
    // Red is compared with green and then with blue. A missing map counts as grey because
    // RowConverter then uses the index itself for all three channels.
    return std::equal(m.begin(), m.begin() + 256, m.begin() + 256) &&
           std::equal(m.begin(), m.begin() + 256, m.begin() + 512);
}

// Clears the handles together with their data pointers, so the slot keeps no pointer to freed
// memory.
void freeChangeLists(ImageSlot& s) {
    globalFree(s.CurrentChangeList);
    globalFree(s.ReferenceChangeList);
    s.CurrentChangeList = nullptr;
    s.CurrentChangeListData = nullptr;
    s.ReferenceChangeList = nullptr;
    s.ReferenceChangeListData = nullptr;
}

// A directory of one entry: the marker page of a COLD or an
// embedded-document page file.
int16_t readMarkerPage(void* window, const PageSource& source, const tiff::Directory& dir,
                       Mode mode) {
    // The text is compared over 7 characters without a NUL, so a count of 7 is enough and a longer
    // text with the same start matches too.
    auto description = dir.find(270);
    char text[8] = {};
    if (!description || description->count < 7 || source.readAt(description->value, text, 7) != 7) {
        return rc::BadFileStructure;
    }
    if (std::memcmp(text, "KV_EDOC", 7) == 0) {
        return mode == Mode::Test ? rc::Ok : kEmbeddedDocument;
    }
    if (std::memcmp(text, "KV_COLD", 7) != 0) {
        return rc::BadFileStructure;
    }
    if (mode == Mode::Test) {
        return rc::Ok;
    }
    GlobalMemory record(extra::kBufferBytes);
    if (!record) {
        return rc::NoMemory;
    }
    const int32_t r = extra::ParseExtraData(source, record.data(), extra::kCold);
    if (r != rc::Ok) {
        return static_cast<int16_t>(r);
    }
    // The record holds its length, kind and encoding before the data; the
    // renderer takes the data alone.
    const uint8_t* rec = record.data();
    // The length covers the header as well. Testing it against the header size first keeps the
    // subtraction below from wrapping round.
    const std::size_t length = std::min<std::size_t>(le::u16(rec), extra::kBufferBytes);
    if (length < extra::kRecordHeaderBytes || rec[5] != 1) {
        return rc::BadExtraData;
    }
    return renderColdPage(window, rec + extra::kRecordHeaderBytes,
                          length - extra::kRecordHeaderBytes);
}

// Opens the directory chain of a TIFF file; -501 when it is none.
int16_t openChain(const PageSource& source, std::optional<tiff::DirectoryChain>& chain) {
    uint8_t header[8] = {};
    if (source.readAt(0, header, sizeof header) < 8) {
        return rc::Unsupported;
    }
    const auto order = tiff::headerByteOrder(header, sizeof header);
    if (!order) {
        return rc::Unsupported;
    }
    // The chain reads through a reference to `source`, which must therefore outlive it.
    chain.emplace(
        [&source](uint64_t at, void* b, std::size_t n) { return source.readAt(at, b, n); }, *order,
        tiff::firstDirectoryOffset(header, *order));
    return rc::Ok;
}

// The next directory of the chain: 1, or -503 past the last directory and
// for a damaged chain.
int16_t nextDirectory(tiff::DirectoryChain& chain, tiff::Directory& dir) {
    const int16_t r = chain.next(dir);
    if (r == 0) {
        return rc::BadFileStructure; // past the last directory
    }
    if (r != rc::Ok) {
        // A directory that cannot be read is reported as a damaged file; other codes pass through.
        return r == rc::ReadFailed ? rc::BadFileStructure : r;
    }
    return rc::Ok;
}

// Reads the page of one directory.
int16_t readDirectory(void* window, const PageSource& source, const tiff::Directory& dir,
                      bool reducedPicture, Mode mode) {
    const bool bigEndian = dir.bigEndian;
    if (dir.declaredCount() == 1) {
        return readMarkerPage(window, source, dir, mode);
    }

    TiffPage p;
    int16_t r = readTiffPage(source, dir, p);
    if (r != rc::Ok) {
        return r;
    }
    // Settled before the compression test, so a layered page may come without a Compression tag.
    if (p.isLayered()) {
        if (mode == Mode::Test) {
            return rc::Ok;
        }
        LayeredPageRequest request;
        request.window = window;
        request.page = &source;
        request.directoryOffset = static_cast<uint32_t>(dir.offset);
        request.descriptionValue = p.layeredDescriptionValue;
        request.reducedPicture = reducedPicture;
        request.xdpi = static_cast<int>(p.xdpi);
        request.ydpi = static_cast<int>(p.ydpi);
        return loadLayeredPage(request);
    }
    if (!p.compression) {
        return rc::Unsupported;
    }
    Decoding d;
    r = chooseDecoding(p, d);
    if (r != rc::Ok) {
        return r;
    }
    if (d.imageType == 10) {
        // The JPEG stream is found through the tile tags, not the strips, and the page must be
        // marked YCbCr (photometric 6).
        if (!p.tileOffset || !p.tileByteCount || p.photometric != 6u) {
            return rc::BadFileStructure;
        }
        if (mode == Mode::Test) {
            return rc::Ok;
        }
        jpeg::ByteRange range;
        range.page = &source;
        range.offset = *p.tileOffset;
        range.length = *p.tileByteCount;
        const int16_t slot = jpeg::ReadJpegIntoSlot(window, range, 10);
        if (slot > 0) {
            usedSlot(slot)->FileBytes =
                static_cast<uint32_t>(std::min<uint64_t>(source.size(), 0xFFFFFFFF));
        }
        return slot;
    }
    // A test ends here, with the tags read and a decoding chosen; the picture's size and its
    // strips are examined just for a load.
    if (mode == Mode::Test) {
        return rc::Ok;
    }

    // An empty row must not reach RowConverter, which masks the byte at rowBytes_ - 1.
    if (p.width == 0 || p.height == 0) {
        return rc::BadFileStructure;
    }
    const bool bilevel = d.rows == RowKind::Bilevel;
    // Bilevel pages are limited in width here, colour and grey pages on both sides. This comes
    // before the casts to signed numbers below.
    if (bilevel ? p.width > kMaxBilevelWidth
                : (p.width > jpeg::kMaxColourPageSide || p.height > jpeg::kMaxColourPageSide)) {
        return rc::PageTooLarge;
    }
    // RowsAppended has 16 bits and could not count more rows.
    if (p.height > 0xFFFF) {
        return rc::BadArgument;
    }
    std::vector<Strip> strips;
    // Done before the slot is created, so damaged strip arrays leave nothing to free.
    r = stripsOf(source, bigEndian, p, strips);
    if (r != rc::Ok) {
        return r;
    }

    const auto w = static_cast<int32_t>(p.width);
    const auto h = static_cast<int32_t>(p.height);
    const auto xdpi = static_cast<int32_t>(p.xdpi);
    const auto ydpi = static_cast<int32_t>(p.ydpi);
    // A palette page whose map is grey is created with one sample per pixel, like a grey page.
    const bool greyPalette = d.rows == RowKind::Palette && isGreyMap(p);
    const int samples =
        (d.rows == RowKind::Rgb || (d.rows == RowKind::Palette && !greyPalette)) ? 3 : 1;
    const int16_t slot =
        bilevel ? createImage(window, w, h, xdpi, ydpi, nullptr, d.imageType)
                : createImage(window, w, h, xdpi, ydpi, nullptr, d.imageType, 8, samples);
    if (slot < 0) {
        return slot;
    }
    ImageSlot& s = *usedSlot(slot);
    r = decodeStrips(source, p, d, strips, s);
    // Runs whether or not decoding worked, and before FreeImageSlot, while `s` still refers to a
    // slot in use.
    freeChangeLists(s);
    if (r != rc::Ok) {
        FreeImageSlot(slot, true);
        return r;
    }
    s.Type = d.imageType;
    s.TypeAsCreated = d.imageType;
    return slot;
}

} // namespace

int16_t readTiff(void* window, const PageSource& source, int page, bool reducedPicture, Mode mode) {
    std::optional<tiff::DirectoryChain> chain;
    int16_t r = openChain(source, chain);
    tiff::Directory dir;
    // Directories can be reached only in order, so page 3 takes three steps and `dir` ends up
    // holding the third. A page of 0 or less reads the first. If openChain failed, the loop is not
    // entered and the empty chain is not touched.
    for (int i = 0; i < std::max(page, 1) && r == rc::Ok; ++i) {
        r = nextDirectory(*chain, dir);
    }
    return r == rc::Ok ? readDirectory(window, source, dir, reducedPicture, mode) : r;
}

// Checks the first `pages` pages and stops at the first that fails, returning its code. Asking for
// more pages than the file has is an error; with 0 just the header is checked.
int16_t testTiffPages(const PageSource& source, int pages) {
    std::optional<tiff::DirectoryChain> chain;
    int16_t r = openChain(source, chain);
    tiff::Directory dir;
    for (int page = 1; page <= pages && r == rc::Ok; ++page) {
        r = nextDirectory(*chain, dir);
        if (r == rc::Ok) {
            // The window can be null because test mode returns before it is used.
            r = readDirectory(nullptr, source, dir, false, Mode::Test);
        }
    }
    return r;
}

} // namespace tvx::kvscan::load
