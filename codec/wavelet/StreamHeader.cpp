/*
 * Writes and reads the chunked header in front of the coded strips. After four opening bytes come
 * chunks of a name, a length and a body, ending with DT, whose padding puts the coded data on a
 * multiple of four. parseHeader walks the chunks and collects their values, copying lists only
 * into tables the caller provides. checkedGeometry then works out the layout again from the basic
 * fields and must succeed before the recorded sizes are relied on.
 */
#include "codec/wavelet/StreamHeader.h"

#include <algorithm>

namespace tvx::wavelet {

namespace {

// The first letter goes in the high byte, so G and E give 0x4745.
constexpr uint16_t chunkName(char a, char b) {
    return static_cast<uint16_t>((static_cast<uint8_t>(a) << 8) | static_cast<uint8_t>(b));
}

constexpr uint16_t kGE = chunkName('G', 'E');
constexpr uint16_t kCB = chunkName('C', 'B');
constexpr uint16_t kER = chunkName('E', 'R');
constexpr uint16_t kQU = chunkName('Q', 'U');
constexpr uint16_t kST = chunkName('S', 'T');
constexpr uint16_t kDP = chunkName('D', 'P');
constexpr uint16_t kPW = chunkName('P', 'W');
constexpr uint16_t kMV = chunkName('M', 'V');
constexpr uint16_t kPR = chunkName('P', 'R');
constexpr uint16_t kDT = chunkName('D', 'T');

// The length includes the four bytes written here, and must not exceed 65535 because only its low
// 16 bits are kept.
void chunkStart(BitStream& s, uint16_t name, int64_t length) {
    s.put16(name);
    s.put16(static_cast<uint16_t>(length));
}

} // namespace

// The puts are not checked one by one; the stream's state is examined once at the end.
Code writeHeader(BitStream& s, const HeaderFields& f) {
    const LayerGeometry& g = f.geometry;
    s.putByte('W');
    s.putByte('V');
    s.putByte(kStreamVersion);
    s.putByte(0);

    chunkStart(s, kGE, 14);
    s.put32(static_cast<uint32_t>(g.width));
    s.put32(static_cast<uint32_t>(g.height));
    s.putByte(static_cast<uint8_t>(f.codingType));
    s.putByte(g.stripMode ? kWaveletStripMode : 0);

    // One large size widens both fields. The reader tells the forms apart by length alone: 4 + 4 +
    // 5 = 13 bytes or 4 + 8 + 5 = 17.
    const bool wide = g.paddedWidth > 32767 || g.stripHeight > 32767;
    chunkStart(s, kCB, wide ? 17 : 13);
    if (wide) {
        s.put32(static_cast<uint32_t>(g.paddedWidth));
        s.put32(static_cast<uint32_t>(g.stripHeight));
    } else {
        s.put16(static_cast<uint16_t>(g.paddedWidth));
        s.put16(static_cast<uint16_t>(g.stripHeight));
    }
    s.putByte(static_cast<uint8_t>(g.levels));
    s.putByte(32); // read and not used
    s.putByte(f.stopByte);
    s.put16(static_cast<uint16_t>(g.stripCount));

    if (f.regionCount > 0 && f.regions != nullptr) {
        // Six bytes for name, length, count and shift, then 12 per region: two regions make 30.
        chunkStart(s, kER, 6 + 12 * int64_t{f.regionCount});
        s.putByte(static_cast<uint8_t>(f.regionCount));
        s.putByte(static_cast<uint8_t>(f.regionShift));
        for (int i = 0; i < f.regionCount; ++i) {
            s.put32(f.regions[i].x);
            s.put32(f.regions[i].y);
            s.put16(f.regions[i].width);
            s.put16(f.regions[i].height);
        }
    }
    if (f.quality != 0) {
        chunkStart(s, kQU, 6);
        s.put16(static_cast<uint16_t>(f.quality));
    }
    if (f.stripLengths != nullptr) {
        // One entry per strip, no more and no fewer, as checkedGeometry compares the count.
        chunkStart(s, kST, 4 + 4 * g.stripCount);
        for (int64_t i = 0; i < g.stripCount; ++i) {
            s.put32(f.stripLengths[i]);
        }
    }
    // The chunk is left out only when both values are zero or both are the default; a mix, such as
    // zero with the default, is written.
    const bool noResolution = f.resolutionX == 0 && f.resolutionY == 0;
    const bool defaultResolution =
        f.resolutionX == kDefaultResolution && f.resolutionY == kDefaultResolution;
    if (!noResolution && !defaultResolution) {
        chunkStart(s, kDP, 12);
        s.put32(static_cast<uint32_t>(f.resolutionX));
        s.put32(static_cast<uint32_t>(f.resolutionY));
    }
    if (f.protectionLevel < kUnprotected) {
        chunkStart(s, kPW, 8);
        s.put16(f.protectionCheck);
        s.put16(static_cast<uint16_t>(f.protectionLevel));
    }
    if (f.maxValue != 0) {
        chunkStart(s, kMV, 8);
        s.put32(f.maxValue);
    }
    if (f.privateData != nullptr && f.privateLength > 0) {
        for (int64_t done = 0; done < f.privateLength;) {
            const int64_t piece = std::min(kPrivatePiece, f.privateLength - done);
            // Private data is cut into pieces because a chunk length has only 16 bits. Only the
            // first piece carries the total, hence 8 bytes of overhead there and 4 on the others;
            // kPrivatePiece plus 8 must fit the length field.
            chunkStart(s, kPR, (done == 0 ? 8 : 4) + piece);
            if (done == 0) {
                s.put32(static_cast<uint32_t>(f.privateLength));
            }
            s.putBytes(f.privateData + done, piece);
            done += piece;
        }
    }
    // The 4 added to the position stands for DT's own name and length. At position 45 that leaves
    // a remainder of 1, so 3 zero bytes follow, the chunk length is 7 and the data starts at 52.
    const int64_t padding = (4 - (s.position() + 4) % 4) % 4;
    chunkStart(s, kDT, 4 + padding);
    for (int64_t i = 0; i < padding; ++i) {
        s.putByte(0);
    }
    // Tested first, so that a failed flush is not reported as a header that is too large.
    if ((s.status() & kStatusFlushFailed) != 0) {
        return kFlushFailed;
    }
    return s.stopped() ? kHeaderTooLarge : kOk;
}

// Pointers in t may be null: the values are then read and dropped, but counts and lengths still
// reach h, so a caller can learn the sizes from one pass and supply buffers in another.
Code parseHeader(BitStream& s, ParsedHeader& h, const HeaderTables& t) {
    h = ParsedHeader{};
    const uint8_t w = s.getByte();
    const uint8_t v = s.getByte();
    // Tested before the letters are compared, so that a stream that is too short counts as
    // truncated and not as malformed.
    if (s.stopped()) {
        return kHeaderTruncated;
    }
    if (w != 'W' || v != 'V') {
        return kMalformedHeader;
    }
    h.version = s.getByte();
    s.getByte();
    if (s.stopped()) {
        return kHeaderTruncated;
    }
    if (h.version != kStreamVersion) {
        return kUnsupportedVersion;
    }
    int64_t privateDone = 0;
    bool privateStarted = false;
    bool privateInto = false;
    for (;;) {
        // Kept so that the end of the chunk can be checked against its length after the body is
        // read.
        const int64_t start = s.position();
        const uint16_t name = s.get16();
        const int64_t length = s.get16();
        if (s.stopped()) {
            return kHeaderTruncated;
        }
        // A length that does not even cover the chunk's own name and length
        // would make the walk stand still.
        if (length < 4) {
            return kMalformedHeader;
        }
        bool known = true;
        switch (name) {
        case kGE:
            h.width = s.get32();
            h.height = s.get32();
            h.codingType = s.getByte();
            h.flags = s.getByte();
            h.hasGE = true;
            break;
        case kCB:
            // Any other length is read as the short form; unless it is 13, the position check
            // after the switch rejects it.
            if (length == 17) {
                h.paddedWidth = s.get32();
                h.stripHeight = s.get32();
            } else {
                h.paddedWidth = s.get16();
                h.stripHeight = s.get16();
            }
            h.levels = s.getByte();
            s.getByte();
            h.stopByte = s.getByte();
            h.stripCount = s.get16();
            h.hasCB = true;
            break;
        case kER: {
            h.regionCount = s.getByte();
            h.regionShift = s.getByte();
            // The count is a single byte, so a regions table needs room for at most 255 entries.
            // The loop ends early once the stream stops.
            for (int i = 0; i < h.regionCount && !s.stopped(); ++i) {
                WaveletRegion r;
                r.x = s.get32();
                r.y = s.get32();
                r.width = s.get16();
                r.height = s.get16();
                if (t.regions != nullptr) {
                    t.regions[i] = r;
                }
            }
            break;
        }
        case kQU:
            h.quality = s.get16();
            break;
        case kST: {
            h.hasStripTable = true;
            // Leftover bytes are dropped here but fail the position check: a length of 14 gives
            // two entries, ending at 12. Entries beyond the table's capacity are still counted and
            // summed, just not stored.
            h.stripTableCount = (length - 4) / 4;
            h.stripLengthSum = 0;
            for (int64_t i = 0; i < h.stripTableCount && !s.stopped(); ++i) {
                const uint32_t len = s.get32();
                h.stripLengthSum += len;
                if (t.stripLengths != nullptr && i < t.stripCapacity) {
                    t.stripLengths[i] = len;
                }
            }
            break;
        }
        case kDP:
            h.resolutionX = static_cast<int32_t>(s.get32());
            h.resolutionY = static_cast<int32_t>(s.get32());
            break;
        case kPW:
            h.protectionCheck = s.get16();
            h.protectionLevel = s.get16();
            break;
        case kMV:
            h.maxValue = s.get32();
            break;
        case kPR: {
            int64_t bytes = length - 4;
            // Only the first PR chunk holds the total length, so the decision whether to copy is
            // made once and holds for the later pieces.
            if (!privateStarted) {
                if (bytes < 4) {
                    return kMalformedHeader;
                }
                h.privateLength = s.get32();
                bytes -= 4;
                if (s.stopped()) {
                    return kHeaderTruncated;
                }
                if (h.privateLength > kMaxPrivateLength) {
                    return kMalformedHeader;
                }
                privateStarted = true;
                privateInto = t.privateData != nullptr && t.privateCapacity >= h.privateLength;
            }
            if (privateInto) {
                // Keeps the copy within the announced total, which was found to fit the capacity
                // when copying was chosen.
                if (privateDone + bytes > h.privateLength) {
                    return kMalformedHeader;
                }
                s.getBytes(t.privateData + privateDone, bytes);
                privateDone += bytes;
            } else {
                s.getBytes(nullptr, bytes);
            }
            break;
        }
        case kDT:
            // The only way out with kOk. DT's body is just padding, and the data begins right
            // after it.
            s.getBytes(nullptr, length - 4);
            if (s.stopped()) {
                return kHeaderTruncated;
            }
            if (privateInto) {
                // Too few private bytes are an error too; privateCopied is set only when the
                // buffer is complete.
                if (privateDone != h.privateLength) {
                    return kMalformedHeader;
                }
                h.privateCopied = true;
            }
            h.dataOffset = s.position();
            // Chunks may come in any order before DT, so the presence of GE and CB can be judged
            // only now.
            if (!h.hasGE || !h.hasCB || h.width == 0 || h.paddedWidth == 0 ||
                h.dataOffset % 4 != 0) {
                return kMalformedHeader;
            }
            if (componentsOf(h.codingType) == 0) {
                return kBadCodingType;
            }
            return kOk;
        default:
            // An unknown chunk is passed over by its length, which lets streams carry chunks this
            // reader has no case for.
            known = false;
            s.getBytes(nullptr, length - 4);
            break;
        }
        if (s.stopped()) {
            return kHeaderTruncated;
        }
        // A known chunk must be used up exactly; otherwise the next name would be read from the
        // wrong place.
        if (known && s.position() != start + length) {
            return kMalformedHeader;
        }
    }
}

// Use g only after kOk: an early refusal leaves it untouched, a later one leaves it filled in.
Code checkedGeometry(const ParsedHeader& h, LayerGeometry& g) {
    // The level range is tested before paddedSize shifts by it. A zero height gets through
    // parseHeader and is turned down here.
    if (h.levels < kMinLevels || h.levels > kMaxLevels || h.width == 0 || h.height == 0) {
        return kMalformedHeader;
    }
    if (h.regionShift > kMaxRegionShift) {
        return kMalformedHeader;
    }
    // The flag decides, not the rule in planGeometry. At 3 levels, a height of 8 with the flag set
    // is accepted as two strips of 8, though a writer would plan one of 16.
    const bool strips = (h.flags & kWaveletStripMode) != 0;
    g = LayerGeometry{};
    g.width = h.width;
    g.height = h.height;
    g.components = componentsOf(h.codingType);
    g.levels = h.levels;
    g.paddedWidth = paddedSize(h.width, h.levels);
    g.paddedHeight = paddedSize(h.height, h.levels);
    g.stripMode = strips;
    g.stripHeight = strips ? g.blockSize() : g.paddedHeight;
    g.stripCount = g.paddedHeight / g.stripHeight;
    // The smaller of padded width and strip height below one block would put
    // blocks outside the plane; any other disagreement with GE as well.
    if (g.components == 0 || h.paddedWidth != g.paddedWidth || h.stripHeight != g.stripHeight ||
        h.stripCount != g.stripCount) {
        return kMalformedHeader;
    }
    // Strip lengths are looked at only when an ST chunk was present; a stream without one is
    // accepted.
    if (h.hasStripTable && h.stripTableCount != g.stripCount) {
        return kMalformedHeader;
    }
    return kOk;
}

} // namespace tvx::wavelet
