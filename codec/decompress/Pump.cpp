// The decompression pump: reading input (pushed pieces, the temporary file or
// the caller's read callback), accumulating the current page's bytes,
// checking and parsing its directory block, and tracking its layers.
#include "codec/Result.h"
#include "codec/container/PageDirectory.h"
#include "codec/container/TiffLayout.h"
#include "codec/decompress/Decoder.h"
#include "codec/tiff/TiffSupport.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace pvc {

namespace {

// Layer samples the readers accept at most; larger geometry is bad data.
constexpr uint64_t kMaxLayerSamples = 512ull * 1024 * 1024;

// Gives null for the text layer, whose size and offset sit in the page descriptor itself, and for
// unknown numbers.
LayerRecord* recordOf(PageDescriptor& page, int layer) {
    switch (layer) {
    case kLayerThumb:
        return &page.thumb;
    case kLayerMask:
        return &page.mask;
    case kLayerFore:
        return &page.fore;
    case kLayerBack:
        return &page.back;
    default:
        return nullptr;
    }
}

// Zero bytes means the page lacks the layer; callers test presence that way. The layer must be one
// of the known ones, because the record is used without a null test.
uint64_t layerBytes(const PageDescriptor& page, int layer) {
    if (layer == kLayerText) {
        return page.hasText ? page.textBytes : 0;
    }
    return recordOf(const_cast<PageDescriptor&>(page), layer)->bytes;
}

// Offsets count from the start of the file, so pageStart has to be subtracted before indexing the
// page's bytes.
uint64_t layerOffset(const PageDescriptor& page, int layer) {
    if (layer == kLayerText) {
        return page.textOffset;
    }
    return recordOf(const_cast<PageDescriptor&>(page), layer)->offset;
}

// Properties are 32-bit signed; a larger value sticks at the maximum instead of turning negative.
int32_t clampInt(uint64_t v) {
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

} // namespace

// The blocks are bound to the member copy of the allocator, not to the argument, which may be gone
// after construction.
Decoder::Decoder(const Allocator& a) : allocator(a) {
    input.bind(&allocator);
    pageBytes.bind(&allocator);
    text.bind(&allocator);
    thumb.data.bind(&allocator);
    mask.data.bind(&allocator);
    fore.data.bind(&allocator);
    back.data.bind(&allocator);
    group4Copy.bind(&allocator);
    outputBuffer.bind(&allocator);
    blend.bind(&allocator);
    // An unset colour type is what lets pageDerive choose one to suit the page.
    for (int32_t& p : props) {
        p = kUnset;
    }
}

// Reads from the accumulated page first and from the backing source for the rest. With pageStart
// 1000 and pageLen 500, reading 300 bytes at 1400 takes 100 from memory and 200 from offset 1500
// of the source. The result may be short but is not negative, so callers compare it with the count
// they asked for.
int64_t Decoder::inputRead(uint64_t offset, uint8_t* buffer, size_t count) {
    size_t done = 0;
    const uint64_t accEnd = static_cast<uint64_t>(pageStart) + pageLen;
    if (offset >= pageStart && offset < accEnd) {
        done = static_cast<size_t>(std::min<uint64_t>(count, accEnd - offset));
        std::memcpy(buffer, pageBytes.data() + (offset - pageStart), done);
    }
    while (done < count) {
        const uint64_t at = offset + done;
        const size_t want = std::min<size_t>(count - done, INT32_MAX);
        int64_t got = 0;
        // Once copiedToTemp is set, the temporary file takes the place of the caller's callback.
        if (readIsDefault || copiedToTemp) {
            if (at >= total || !temp.isOpen()) {
                break;
            }
            got = temp.readAt(at, buffer + done,
                              static_cast<size_t>(std::min<uint64_t>(want, total - at)));
        } else {
            // The callback takes a 32-bit offset, so nothing beyond that range can be asked for.
            if (read == nullptr || at > UINT32_MAX) {
                break;
            }
            got = read(buffer + done, static_cast<uint32_t>(at), static_cast<int32_t>(want),
                       readUser);
            // A callback that reports more than was requested is held to the request, or done
            // would run past count.
            got = std::min<int64_t>(got, static_cast<int64_t>(want));
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

// Changes the accumulated page and the temporary file alike, so that inputRead finds the same
// bytes in either. Without an open temporary file it succeeds only if the whole range lay inside
// the page.
bool Decoder::spoolWrite(uint64_t offset, const uint8_t* data, size_t count) {
    size_t done = 0;
    const uint64_t accEnd = static_cast<uint64_t>(pageStart) + pageLen;
    const uint64_t end = offset + count;
    // The part inside the accumulated page goes there.
    if (end > pageStart && offset < accEnd) {
        // With pageStart 1000 and pageLen 500, 300 bytes written at 900 overlap from 1000 to 1200:
        // 200 bytes are copied, starting 100 into the data.
        const uint64_t from = std::max<uint64_t>(offset, pageStart);
        const uint64_t to = std::min(end, accEnd);
        std::memcpy(pageBytes.data() + (from - pageStart), data + (from - offset),
                    static_cast<size_t>(to - from));
        done += static_cast<size_t>(to - from);
    }
    if (!temp.isOpen()) {
        return done == count;
    }
    // A write may overwrite or extend the file, but not leave a gap behind its end.
    if (offset > total) {
        return false;
    }
    if (!temp.writeAt(offset, data, count)) {
        return false;
    }
    total = std::max(total, end);
    return true;
}

// Moves one input buffer's worth from the source into the page. Returns the number of bytes taken,
// 0 if none are available now, or a negative error.
int64_t Decoder::pullOnce() {
    const int64_t got = inputRead(parsePos, input.data(), input.size());
    if (got <= 0) {
        return 0;
    }
    // Advanced before feeding: an aborted mask decode leaves the bytes in the page, and they must
    // not be read a second time.
    parsePos += static_cast<uint32_t>(got);
    int rc = pumpFeed(input.data(), static_cast<size_t>(got));
    if (rc != 0) {
        // A positive error code would look like a byte count to the callers, so it is replaced.
        return rc < 0 ? rc : kErrBadData;
    }
    return got;
}

// Takes the next consecutive piece of the file when the caller pushes its input. The piece is
// spooled if a temporary file is wanted, and fed straight to the page if it continues the bytes
// gathered so far.
int Decoder::push(const uint8_t* data, int32_t length) {
    if (pull) {
        return kErrBadCallback;
    }
    if (length < 0) {
        return kErrBadValue;
    }
    if (data == nullptr && length > 0) {
        return kErrNullPointer;
    }
    const uint64_t pieceStart = received;
    received += static_cast<uint64_t>(length);
    if (tempWanted) {
        // Comes before any parsing, since later reads through inputRead depend on the spooled
        // bytes. Pieces the current page does not need are stored as well.
        if (!temp.open() ||
            (length > 0 && !temp.writeAt(pieceStart, data, static_cast<size_t>(length)))) {
            return kErrCoder;
        }
    }
    total = std::max(total, received);
    // Feeds directly only if the parse position lies in this piece and directly follows the
    // accumulated bytes. With a piece of 1000 bytes at 4096 and parsePos 5000, the first 904 are
    // skipped and 96 are fed.
    if (parsing && !pageComplete && parsePos >= pieceStart && parsePos < received &&
        parsePos == static_cast<uint64_t>(pageStart) + pageLen) {
        const size_t skip = static_cast<size_t>(parsePos - pieceStart);
        const size_t f = static_cast<size_t>(length) - skip;
        parsePos += static_cast<uint32_t>(f);
        int rc = pumpFeed(data + skip, f);
        if (rc != 0) {
            // An abort keeps the page so that decoding can go on later; other errors discard it.
            if (rc != kErrAborted) {
                pageReset();
            }
            return rc;
        }
    }
    // Comes after the feed, because the check reads through inputRead and can then see the bytes
    // just accumulated.
    if (!wholeFile) {
        detectWholeFile();
    }
    return kOk;
}

// The file is complete once the bytes received reach the furthest end among
// the last directory's out-of-line values and its strip.
void Decoder::detectWholeFile() {
    uint8_t head[8];
    // The last directory read in full is remembered, so each new piece resumes there instead of
    // walking the chain from the header again.
    uint64_t dir = highestDirectory;
    if (dir == 0) {
        if (inputRead(0, head, 8) < 8 || head[0] != 'I' || head[1] != 'I') {
            return;
        }
        dir = tvx::le::u32(head + 4);
        // An offset below 8 would point into the file header itself.
        if (dir < 8) {
            return;
        }
    }
    // Room for the largest accepted directory: a 2-byte count, the entries and the 4-byte link.
    // The count is tested before the full read so that it cannot overrun this array.
    uint8_t entries[tiff::kMaxEntries * tiff::kEntryBytes + 6];
    for (int guard = 0; guard < 1 << 20; ++guard) {
        if (inputRead(dir, entries, 2) < 2) {
            return;
        }
        const uint32_t n = tvx::le::u16(entries);
        if (n > tiff::kMaxEntries) {
            return;
        }
        const uint32_t size = tiff::directoryBytes(n);
        if (inputRead(dir, entries, size) < size) {
            return;
        }
        // Set only once the directory is here in full; one that has partly arrived is tried again
        // with the next piece.
        highestDirectory = dir;
        const uint64_t next = tvx::le::u32(entries + size - 4);
        if (next != 0) {
            // Links must lead forward, which rules out a chain that loops.
            if (next <= dir) {
                return;
            }
            dir = next;
            continue;
        }
        uint64_t end = dir + size;
        uint64_t stripOffset = 0;
        uint64_t stripBytes = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = entries + 2 + i * tiff::kEntryBytes;
            const uint16_t tag = tvx::le::u16(e);
            // A value of up to 4 bytes sits in the entry; a larger one lies at the offset stored
            // there. One 8-byte rational at offset 500 makes the file reach at least 508.
            const uint64_t bytes =
                static_cast<uint64_t>(tiff::typeSize(tvx::le::u16(e + 2))) * tvx::le::u32(e + 4);
            if (tag == tiff::kTagStripOffsets) {
                stripOffset = tvx::le::u32(e + 8);
            } else if (tag == tiff::kTagStripBytes) {
                stripBytes = tvx::le::u32(e + 8);
            } else if (bytes > 4) {
                end = std::max(end, tvx::le::u32(e + 8) + bytes);
            }
        }
        // Offset and length come from separate entries, so the strip's end is known only after the
        // loop.
        end = std::max(end, stripOffset + stripBytes);
        if (received >= end) {
            wholeFile = true;
        }
        return;
    }
}

// Appends bytes to the page, parses the directory block once enough of it is here, then lets
// trackLayers see which layers have arrived. Bytes must come in file order without gaps, because
// position in pageBytes stands for file offset less pageStart. kOk can also mean that more bytes
// are needed.
int Decoder::pumpFeed(const uint8_t* bytes, size_t count) {
    // Once the page's layers are all in, further bytes are not gathered.
    if (pageComplete) {
        return kOk;
    }
    const size_t needed = pageLen + count;
    if (needed > UINT32_MAX) {
        return kErrBadData;
    }
    if (pageBytes.size() < needed) {
        // Doubling keeps repeated small pieces from causing a reallocation each. The resize has to
        // keep the earlier bytes, as only the new ones are copied in.
        size_t grown = std::max({needed, pageBytes.size() * 2, kInputBufferBytes});
        int rc = pageBytes.resize(grown);
        if (rc != 0) {
            return rc;
        }
    }
    std::memcpy(pageBytes.data() + pageLen, bytes, count);
    pageLen = needed;
    total = std::max<uint64_t>(total, static_cast<uint64_t>(pageStart) + pageLen);

    if (!headerParsed) {
        // Starts over the whole accumulated block with each feed until it gets an answer; a result
        // other than more or complete leads to the plain TIFF attempt.
        const int check = pageCheck(pageBytes.data(), pageLen, pageStart, scan);
        if (check == kCheckMoreBytes) {
            return kOk;
        }
        if (check == kCheckComplete) {
            if (pageCount == 0) {
                // A first page without a successor is the whole document. Otherwise the count
                // stays unknown unless the page itself states one, which pageDerive picks up.
                pageCount = (pageStart == 0 && scan.nextPage == 0) ? 1 : kPageCountUnknown;
            }
            if (pageParse(pageBytes.data(), pageLen, pageStart, scan,
                          static_cast<uint16_t>(pageCount), page) != kCheckComplete) {
                return kErrBadData;
            }
            plainTiff = false;
            maskInvert = true;
            nextPage = scan.nextPage;
        } else {
            int rc = plainTiffFallback();
            if (rc != 0) {
                return rc;
            }
        }
        // Set before the layers are tracked: headerEnsure uses it to tell an abort during the mask
        // decode from a header that failed.
        headerParsed = true;
        int rc = pageDerive();
        if (rc != 0) {
            return rc;
        }
    }
    // With one page there is no other page to go back to, so spooling further pieces is pointless.
    // This follows pageDerive, which may have just learned the count or asked for the file.
    if (headerParsed && pageCount == 1) {
        tempWanted = false;
    }
    return trackLayers();
}

// Describes an ordinary bitonal fax-coded TIFF as a page that has nothing but a mask, so that the
// remaining code can treat it like the others. Accepted at the start of the file only.
int Decoder::plainTiffFallback() {
    if (pageStart != 0) {
        return kErrBadData;
    }
    MemorySource source{pageBytes.data(), pageLen, 0};
    TiffHandle tiff;
    if (!tiff.openRead(source)) {
        return kErrBadData;
    }
    TIFF* t = tiff.get();
    // Width and height start at 0, so a file without those tags fails the test below.
    uint16_t compression = 0, samples = 1, bits = 1, photometric = 0, unit = 2;
    uint32_t width = 0, height = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    if (TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        return kErrBadData;
    }
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    if ((compression != COMPRESSION_CCITTRLE && compression != COMPRESSION_CCITTFAX3 &&
         compression != COMPRESSION_CCITTFAX4 && compression != COMPRESSION_CCITTRLEW) ||
        samples != 1 || bits != 1 || photometric > 1 || width == 0 || height == 0 ||
        maskRowBytes(width) * height > kMaxMaskPlaneBytes) {
        return kErrBadData;
    }
    float xres = 0;
    float yres = 0;
    bool hasX = TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) == 1;
    bool hasY = TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) == 1;
    // A missing horizontal value counts as 0 and a missing vertical one copies the horizontal; the
    // larger is then used for both axes.
    if (!hasX) {
        xres = 0;
    }
    if (!hasY) {
        yres = xres;
    }
    // Converts to dots per inch: 100 per centimetre become 254.
    if (unit == RESUNIT_CENTIMETER) {
        xres *= 2.54f;
        yres *= 2.54f;
    }
    float best = std::max(xres, yres);
    // The range is tested before the cast, which is undefined for values that do not fit.
    // Negative, huge and not-a-number values become 0.
    uint32_t resolution = best > 0 && best < 1e6f ? static_cast<uint32_t>(best) : 0;
    page = PageDescriptor{};
    page.pageIndex = 0;
    page.pageCount = 1;
    page.xResNum = page.yResNum = resolution;
    page.xResDen = page.yResDen = 1;
    page.mask.width = width;
    page.mask.height = height;
    page.mask.bits = 1;
    page.mask.samples = 1;
    page.mask.scheme = IPV_Scheme_Group4;
    page.mask.photometric = photometric;
    page.mask.offset = 0;
    page.mask.bytes = 1;
    plainTiff = true;
    maskInvert = photometric == 1;
    pageCount = 1;
    nextPage = 0;
    return kOk;
}

// Tests the parsed page and fills in the properties derived from it. The checks come first, so a
// rejected page leaves the properties as they were, and the decoders and merge rely on the limits
// set here.
int Decoder::pageDerive() {
    const LayerRecord& m = page.mask;
    const bool hasFore = page.fore.bytes > 0;
    const bool hasBack = page.back.bytes > 0;
    const uint64_t dataBytes = static_cast<uint64_t>(m.bytes) + page.fore.bytes + page.back.bytes;
    const uint64_t w = m.width;
    const uint64_t h = m.height;
    // Also keeps the divisors used below, the data size and the resolution denominators, from
    // being zero.
    if (dataBytes == 0 || page.xResDen == 0 || page.yResDen == 0 || w == 0 || h == 0 ||
        maskRowBytes(m.width) * h > kMaxMaskPlaneBytes) {
        return kErrBadData;
    }
    int channels = 1;
    for (const LayerRecord* l : {&page.fore, &page.back}) {
        if (l->bytes > 0) {
            channels = std::max<int>(channels, l->samples);
            // A colour layer is a reduction of the page.
            if (l->width > w || l->height > h ||
                static_cast<uint64_t>(l->width) * l->height * 3 > kMaxLayerSamples) {
                return kErrBadData;
            }
        }
    }
    // A zero side would later divide the page size when thumbFactor is computed.
    if (page.thumb.bytes > 0 && (page.thumb.width > w || page.thumb.height > h ||
                                 page.thumb.width == 0 || page.thumb.height == 0)) {
        return kErrBadData;
    }
    const int bits = (hasFore || hasBack) ? 8 : 1;
    props[IPV_Prop_BitsPerSample] = bits;
    pageType = (!hasFore && !hasBack) ? IPV_Colour_Bitonal
                                      : (channels > 1 ? IPV_Colour_LumaChroma : IPV_Colour_Grey);
    // A colour type the caller has set stays. setPage clears it, so a new page gets a default of
    // its own.
    if (props[IPV_Prop_ColourType] == kUnset) {
        props[IPV_Prop_ColourType] = pageType == IPV_Colour_Bitonal ? IPV_Colour_Bitonal
                                     : pageType == IPV_Colour_Grey  ? IPV_Colour_Grey
                                                                    : IPV_Colour_RGB;
    }
    props[IPV_Prop_Lines] = static_cast<int32_t>(h);
    props[IPV_Prop_Started] = 1;
    // Rounds up, since the layer was reduced by rounding up: a page 1700 wide with a layer 567
    // wide gives (1700 + 566) / 567 = 3. An absent layer gives 0.
    auto factor = [w](const LayerRecord& l) -> int32_t {
        return l.bytes > 0 && l.width > 0 ? static_cast<int32_t>((w + l.width - 1) / l.width) : 0;
    };
    props[IPV_Prop_ForegroundFactor] = factor(page.fore);
    props[IPV_Prop_BackgroundFactor] = factor(page.back);
    // Raw bits over compressed bits: a bitonal page of 1600 x 2000 has 3,200,000 bits, and 40,000
    // data bytes make the ratio 10.
    props[IPV_Prop_CompressionRatio] = clampInt(bits * w * channels * h / (8 * dataBytes));
    const uint64_t xr = page.xResNum / page.xResDen;
    const uint64_t yr = page.yResNum / page.yResDen;
    props[IPV_Prop_Resolution] = clampInt(std::max(xr, yr));
    props[IPV_Prop_Width] = static_cast<int32_t>(w);
    // A default that fits the page's own type, rounded up to whole bytes: 1700 bitonal pixels need
    // 213. Merge tests it again against the colour type chosen.
    props[IPV_Prop_LineStride] = clampInt((bits * w * channels + 7) / 8);
    props[IPV_Prop_LinesRemaining] = -1;
    // Zero means the page does not state a count, so the one found so far stands.
    if (page.pageCount != 0) {
        pageCount = page.pageCount;
    }
    // With several pages, or an unknown number, earlier bytes may be needed again after the page
    // has left memory, so the input is spooled.
    if (pageCount != 1) {
        tempWanted = true;
    }
    props[IPV_Prop_BackgroundCompression] = hasBack ? page.back.scheme : 0;
    props[IPV_Prop_MaskCompression] = m.bytes > 0 ? m.scheme : 0;
    props[IPV_Prop_ForegroundCompression] = hasFore ? page.fore.scheme : 0;
    props[IPV_Prop_ThumbnailCompression] = page.thumb.bytes > 0 ? page.thumb.scheme : 0;
    props[IPV_Prop_ThumbnailWidth] = static_cast<int32_t>(page.thumb.width);
    props[IPV_Prop_ThumbnailHeight] = static_cast<int32_t>(page.thumb.height);
    props[IPV_Prop_ThumbnailBytes] = static_cast<int32_t>(page.thumb.bytes);
    props[IPV_Prop_MaskBytes] = static_cast<int32_t>(std::min<uint32_t>(m.bytes, INT32_MAX));
    props[IPV_Prop_ForegroundBytes] =
        static_cast<int32_t>(std::min<uint32_t>(page.fore.bytes, INT32_MAX));
    props[IPV_Prop_BackgroundBytes] =
        static_cast<int32_t>(std::min<uint32_t>(page.back.bytes, INT32_MAX));
    // The header runs from the page start to the nearest layer. The maximum value remains if no
    // layer has bytes, and is then reported as 0.
    uint64_t first = UINT64_MAX;
    for (int l = kLayerText; l < kLayerCount; ++l) {
        if (layerBytes(page, l) > 0) {
            first = std::min(first, layerOffset(page, l));
        }
    }
    props[IPV_Prop_HeaderBytes] =
        plainTiff || first == UINT64_MAX ? 0 : clampInt(first - pageStart);
    thumbFactor = 1;
    if (page.thumb.bytes > 0) {
        // The larger of the two axis factors, so that the thumbnail enlarged by it covers the page
        // in both directions.
        thumbFactor = static_cast<int>(std::max((w + page.thumb.width - 1) / page.thumb.width,
                                                (h + page.thumb.height - 1) / page.thumb.height));
    }
    orientation = orientationStateFromTag(page.orientation);
    return kOk;
}

// Goes through the layers in number order and stops at the first one that is not all here, so a
// later layer waits for the earlier ones. It can be called again at any time: finished layers are
// skipped, and an interrupted mask decode is taken up again.
int Decoder::trackLayers() {
    const uint64_t end = static_cast<uint64_t>(pageStart) + pageLen;
    bool any = false;
    for (int l = kLayerText; l < kLayerCount; ++l) {
        const uint64_t bytes = layerBytes(page, l);
        if (bytes == 0) {
            continue;
        }
        any = true;
        LayerState& state = layers[l];
        if (state.complete) {
            continue;
        }
        const uint64_t offset = layerOffset(page, l);
        // True as soon as the layer's first byte has arrived.
        if (offset < end) {
            state.expected = true;
        }
        // Not an error: the rest of this layer is still to come, and the next feed checks again.
        if (offset + bytes > end) {
            return kOk;
        }
        // Text is copied out and the mask decoded as soon as they are in. The other layers are
        // merely marked here and decoded when merge or thumbnail asks for them.
        if (l == kLayerText) {
            int rc = text.allocate(static_cast<size_t>(bytes));
            if (rc != 0) {
                return rc;
            }
            std::memcpy(text.data(), pageBytes.data() + (offset - pageStart),
                        static_cast<size_t>(bytes));
        } else if (l == kLayerMask) {
            int rc = maskRead();
            if (rc != 0) {
                state.complete = false;
                // For a plain TIFF a failed decode is taken to mean that the data is not all here
                // yet, so the next feed tries again. For other pages the length is known, and a
                // failure is final.
                return plainTiff && rc != kErrAborted ? kOk : rc;
            }
            if (plainTiff) {
                page.mask.bytes = static_cast<uint32_t>(pageLen);
                props[IPV_Prop_MaskBytes] = clampInt(pageLen);
                props[IPV_Prop_CompressionRatio] = clampInt(static_cast<uint64_t>(page.mask.width) *
                                                            page.mask.height / (8 * pageLen));
            }
        }
        state.complete = true;
    }
    // A page in which no layer has any bytes is not usable.
    if (!any) {
        return kErrBadData;
    }
    pageComplete = true;
    return kOk;
}

// Decodes the mask once; later calls return at once. After an abort, mask.data and maskRow keep
// the progress for the next call.
int Decoder::maskRead() {
    if (mask.decoded) {
        return kOk;
    }
    const LayerRecord& m = page.mask;
    int rc = kOk;
    if (plainTiff) {
        // The bytes start at the beginning of the file here, so the offsets inside them hold
        // without change.
        rc = maskReadCcitt(pageBytes.data(), pageLen, m.width, m.height, maskInvert, abort,
                           mask.data, maskRow);
    } else if (m.scheme == IPV_Scheme_Jbig) {
        // This decoder gets the layer's own bytes alone, not the TIFF structure around them.
        rc = maskReadJbig(allocator, pageBytes.data() + (m.offset - pageStart), m.bytes, m.width,
                          m.height, static_cast<uint32_t>(props[IPV_Prop_Resolution]), mask.data);
    } else if (pageStart == 0) {
        rc = maskReadCcitt(pageBytes.data(), pageLen, m.width, m.height, true, abort, mask.data,
                           maskRow);
    } else {
        // A later page: a TIFF of its own made from the header and the page's
        // bytes up to the end of its mask, its first directory relocated.
        const uint64_t span = static_cast<uint64_t>(m.offset) + m.bytes - pageStart;
        // Built once and kept, so a decode resumed after an abort reads the same copy.
        if (group4Copy.empty()) {
            rc = group4Copy.allocate(static_cast<size_t>(span + 8));
            if (rc != 0) {
                return rc;
            }
            uint8_t* c = group4Copy.data();
            c[0] = 'I';
            c[1] = 'I';
            tvx::le::put16(c + 2, tiff::kMagic);
            tvx::le::put32(c + 4, 8);
            std::memcpy(c + 8, pageBytes.data(), static_cast<size_t>(span));
            // A byte at file offset X lands at X - pageStart + 8 in the copy, and the stored
            // offsets must move by the same amount: for a page at 50000, a strip at 50400 moves to
            // 408.
            if (!chainRelocate(c + 8, static_cast<size_t>(span),
                               8 - static_cast<int64_t>(pageStart))) {
                return kErrBadData;
            }
            // The following directory is not part of the copy, so the link to it is cut.
            tvx::le::put32(c + 8 + tiff::directoryBytes(tvx::le::u16(c + 8)) - 4, 0);
        }
        rc = maskReadCcitt(group4Copy.data(), group4Copy.size(), m.width, m.height, true, abort,
                           mask.data, maskRow);
    }
    if (rc != 0) {
        return rc;
    }
    // Set only after success, since merge takes the plane and its size from here.
    mask.decoded = true;
    mask.width = static_cast<int>(m.width);
    mask.height = static_cast<int>(m.height);
    return kOk;
}

// Resets the flags alone. The page's bytes and planes are released by pageRelease, which callers
// pair with this.
void Decoder::clearPageState() {
    headerParsed = false;
    pageComplete = false;
    plainTiff = false;
    for (LayerState& s : layers) {
        s = LayerState{};
    }
}

// Leaves the mask alone; its plane goes together with its row progress in pageRelease.
void Decoder::dropDecoded() {
    for (DecodedLayer* l : {&thumb, &fore, &back}) {
        l->data.reset();
        l->decoded = false;
    }
}

// Frees what belongs to the current page, bytes and decoded planes alike.
void Decoder::pageRelease() {
    // Saves the bytes first if they were changed or the temporary file is the source, because
    // later reads will come from there. They go to pageStart, which must still be the offset they
    // were read from.
    if (pageLen > 0 && temp.isOpen() && (modified || copiedToTemp)) {
        temp.writeAt(pageStart, pageBytes.data(), pageLen);
    }
    pageBytes.reset();
    pageLen = 0;
    text.reset();
    dropDecoded();
    mask.data.reset();
    mask.decoded = false;
    maskRow = 0;
    group4Copy.reset();
    outputBuffer.reset();
}

// Returns to the state before any page was parsed, keeping the page count and the properties. The
// release needs the old pageStart and modified, so both are cleared after it.
void Decoder::pageReset() {
    pageIndex = 0;
    parsing = false;
    parsePos = 0;
    clearPageState();
    pageRelease();
    pageStart = 0;
    modified = false;
}

// Reads until the directory block is parsed. In push mode running out of input gives kOk with
// kStatusMoreInput; in pull mode it is an error, as nothing further can arrive.
int Decoder::headerEnsure(int& status) {
    status = kStatusError;
    while (!headerParsed) {
        const int64_t got = pullOnce();
        if (got == kErrAborted && headerParsed) {
            // The header is in; only the mask decode that followed it was
            // stopped, and the next call that needs the mask continues it.
            break;
        }
        if (got < 0) {
            if (got != kErrAborted) {
                pageReset();
            }
            return static_cast<int>(got);
        }
        // A short read means the source has no more for now, so another attempt is pointless.
        if (static_cast<size_t>(got) < input.size()) {
            break;
        }
    }
    if (headerParsed) {
        status = kStatusDone;
        return kOk;
    }
    if (pull) {
        return kErrBadData;
    }
    status = kStatusMoreInput;
    return kOk;
}

// Reads until the given layer is complete. Ask only for a layer the page has: an absent one is not
// marked complete, so the loop would read to the end of the input and report it as missing.
int Decoder::layerComplete(LayerId layer, int& status) {
    while (!layers[layer].complete) {
        // A layer whose bytes are all here may still be pending: a mask
        // decode stopped by the abort poll continues without new input.
        if (headerParsed) {
            const int rc = trackLayers();
            if (rc != 0) {
                if (rc != kErrAborted) {
                    pageReset();
                }
                status = kStatusError;
                return rc;
            }
            if (layers[layer].complete) {
                break;
            }
        }
        const int64_t got = pullOnce();
        if (got < 0) {
            if (got != kErrAborted) {
                pageReset();
            }
            status = kStatusError;
            return static_cast<int>(got);
        }
        // The end of the input is final in pull mode; in push mode another piece may follow.
        if (got == 0) {
            if (pull) {
                status = kStatusError;
                return kErrBadData;
            }
            status = kStatusMoreInput;
            return kOk;
        }
    }
    status = kStatusDone;
    return kOk;
}

// Tries to complete each image layer and reports those that are in. Running out of input is not an
// error here: the flags then show what has arrived so far.
int Decoder::getLayers(int32_t& flags) {
    flags = 0;
    int status = kStatusError;
    int rc = headerEnsure(status);
    if (status != kStatusDone) {
        return rc;
    }
    for (LayerId l : {kLayerThumb, kLayerMask, kLayerFore, kLayerBack}) {
        if (layerBytes(page, l) == 0) {
            continue;
        }
        rc = layerComplete(l, status);
        if (rc != 0) {
            return rc;
        }
        if (status != kStatusDone) {
            break;
        }
    }
    flags = (layers[kLayerThumb].complete ? IPV_Layer_Thumbnail : 0) |
            (layers[kLayerMask].complete ? IPV_Layer_Mask : 0) |
            (layers[kLayerFore].complete ? IPV_Layer_Foreground : 0) |
            (layers[kLayerBack].complete ? IPV_Layer_Background : 0) |
            (pageComplete ? IPV_Layer_PageComplete : 0);
    return kOk;
}

// Gives -1 while the number is unknown. A count already found is answered without reading;
// otherwise the first page's header is parsed to get it.
int Decoder::getNumberPages(int32_t& pages, int& status) {
    status = kStatusError;
    if (pageCount != 0) {
        status = kStatusDone;
        pages = pageCount == kPageCountUnknown ? -1 : pageCount;
        return kOk;
    }
    if (!parsing) {
        pageIndex = 0;
        parsing = true;
        parsePos = 0;
        clearPageState();
        pageStart = 0;
        pageRelease();
    }
    pages = 0;
    int rc = headerEnsure(status);
    if (status == kStatusDone) {
        pages = pageCount == kPageCountUnknown ? -1 : pageCount;
    }
    return rc;
}

// Finds a page by walking the directory chain and sets pageStart and parsePos to it. Starts at the
// file header or at a known directory. A malformed chain gives kOk with the status left at
// kStatusError, so callers must test the status.
int Decoder::locate(int wanted, uint32_t from, int& status) {
    status = kStatusError;
    if (wanted == 0) {
        pageStart = 0;
        parsePos = 0;
        status = kStatusDone;
        return kOk;
    }
    uint8_t head[8];
    if (inputRead(from, head, 8) < 8) {
        status = kStatusMoreInput;
        return kOk;
    }
    uint64_t dir = from;
    // Offset 0 holds the file header, which leads to the first directory. A later page starts with
    // its directory.
    if (head[0] == 'I' && head[1] == 'I' && tvx::le::u16(head + 2) == tiff::kMagic) {
        dir = tvx::le::u32(head + 4);
        if (dir < 8) {
            return kOk;
        }
    }
    int current = -1;
    bool met = false;
    int count = -1;
    uint64_t lastDir = dir;
    uint8_t entries[tiff::kMaxEntries * tiff::kEntryBytes + 6];
    for (int guard = 0; guard < 1 << 20; ++guard) {
        if (inputRead(dir, entries, 2) < 2) {
            status = kStatusMoreInput;
            return kOk;
        }
        const uint32_t n = tvx::le::u16(entries);
        if (n > tiff::kMaxEntries) {
            return kOk;
        }
        const uint32_t size = tiff::directoryBytes(n);
        if (inputRead(dir, entries, size) < size) {
            status = kStatusMoreInput;
            return kOk;
        }
        lastDir = dir;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = entries + 2 + i * tiff::kEntryBytes;
            if (tvx::le::u16(e + 2) > tiff::kMaxFieldType) {
                return kOk;
            }
            // The page number entry holds two 16-bit values, the page's index and the total, both
            // inside the entry itself.
            if (tvx::le::u16(e) != tiff::kTagPageNumber ||
                tvx::le::u16(e + 2) != tiff::kTypeShort || tvx::le::u32(e + 4) < 2) {
                continue;
            }
            const int v = tvx::le::u16(e + 8);
            const int c = tvx::le::u16(e + 10);
            // The first non-zero number is taken as it stands, so a walk that begins in mid-chain
            // starts out right. After that a number counts only if it is the next in order;
            // otherwise pages are simply counted. Stored numbers 0, 0, 0 thus become 0, 1, 2.
            const int index = (v == current + 1 || (!met && v != 0)) ? v : current + 1;
            // Directories that disagree about the total do not belong to one consistent document.
            if (met && c != count) {
                return kOk;
            }
            met = true;
            count = c;
            current = index;
            if (index == wanted) {
                // A directory at 8 belongs to the first page, which starts at 0 so that the file
                // header is among its bytes.
                pageStart = dir == 8 ? 0 : static_cast<uint32_t>(dir);
                parsePos = pageStart;
                status = kStatusDone;
                return kOk;
            }
        }
        const uint64_t next = tvx::le::u32(entries + size - 4);
        if (next == 0) {
            break;
        }
        if (next <= dir) {
            return kOk;
        }
        dir = next;
    }
    // No directory carried the wanted number, so the last one in the chain is used.
    pageStart = lastDir == 8 ? 0 : static_cast<uint32_t>(lastDir);
    parsePos = pageStart;
    status = kStatusDone;
    return kOk;
}

// Makes another page current and parses its header. If input runs short, the same call can be
// repeated and picks up where it stopped.
int Decoder::setPage(int32_t wanted, int& status) {
    int32_t pages = 0;
    int rc = getNumberPages(pages, status);
    if (rc != 0 || status != kStatusDone) {
        return rc;
    }
    if (wanted < 0 || wanted > 65534) {
        status = kStatusError;
        return kErrBadValue;
    }
    // Also reached when an earlier call for this page ran short. If the page had not been located
    // yet, the search is repeated from the start of the file.
    if (wanted == pageIndex) {
        if (headerParsed) {
            status = kStatusDone;
            return kOk;
        }
        if (!parsing) {
            parsePos = pageStart;
            clearPageState();
            pageRelease();
            rc = locate(wanted, 0, status);
            if (status != kStatusDone) {
                return rc;
            }
            parsing = true;
        }
        return headerEnsure(status);
    }
    props[IPV_Prop_ColourType] = kUnset;
    pageType = 0;
    // Changes are written back while the page's bytes are still in memory.
    if (modified) {
        rc = pageRewrite();
        if (rc != 0) {
            status = kStatusError;
            return rc;
        }
    }
    // Links lead forward only, so an earlier page has to be looked for from the start of the file.
    // Taken before locate overwrites pageStart.
    const uint32_t from = wanted > pageIndex ? pageStart : 0;
    // Set before the search so that a repeated call for this page takes the branch above.
    pageIndex = wanted;
    parsing = false;
    clearPageState();
    pageRelease();
    // Cleared after the release, which reads it to decide whether the bytes must be saved.
    modified = false;
    rc = locate(wanted, from, status);
    if (status != kStatusDone) {
        return rc;
    }
    parsing = true;
    return headerEnsure(status);
}

} // namespace pvc
