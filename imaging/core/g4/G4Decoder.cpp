// Group 4 reading: T.6 codes into change lists, change lists into pixels.

#include "imaging/core/g4/BitIo.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tvx::g4 {

void BuildRunTables() {
    // WhiteRunTable and BlackRunTable are constant tables made by the
    // compiler; there is nothing left to build when the library starts.
}

void presetEncoderReference(ChangeList list, int width) {
    const auto w = static_cast<std::int16_t>(std::clamp(width, 0, kMaxWidth));
    const std::int16_t preset[] = {0, w, w, w};
    std::copy_n(preset, std::min<std::size_t>(4, list.size()), list.begin());
}

void presetDecoderReference(ChangeList list, int width) {
    const auto w = static_cast<std::int16_t>(std::clamp(width, 0, kMaxWidth));
    const std::int16_t preset[] = {-1, -1, w, w, w, w};
    std::copy_n(preset, std::min<std::size_t>(6, list.size()), list.begin());
}

void presetDecoderCurrent(ChangeList list) {
    const std::int16_t preset[] = {-1, -1};
    std::copy_n(preset, std::min<std::size_t>(2, list.size()), list.begin());
}

namespace {

using detail::BitSource;

// A damaged run of many make-up codes is held below this; it only has to
// stay far above any width without overflowing.
constexpr std::int32_t kRunCeiling = 1 << 24;

// One run through the table of its colour.
template <bool Black> inline std::int32_t decodeRun(BitSource& src) {
    const RunTable& table = Black ? BlackRunTable : WhiteRunTable;
    std::int32_t total = 0;
    for (;;) {
        src.ensure(14);
        const std::uint64_t bits = src.bits();
        const std::uint16_t entry = table[bits >> 52];
        src.consume(entry & kRunLengthMask);
        if ((entry & kRunSpecial) == 0) [[likely]] {
            if (entry & kRunTerminating) [[likely]] {
                return total + (entry >> 8);
            }
            total = std::min(total + ((entry >> 8) << 6), kRunCeiling);
            continue;
        }
        if (Black && (entry & kRunMakeUp13)) {
            // The 13th bit tells the two make-up codes of this entry apart.
            total += ((entry >> 8) << 6) + (((bits >> 51) & 1) ? 64 : 0);
            total = std::min(total, kRunCeiling);
            continue;
        }
        return (entry & kRunTerminating) ? -2 : -1;
    }
}

template <bool Black> std::int32_t decodeRunAt(CodeReader& reader) {
    BitSource src(reader.data, reader.size, reader.bitOffset);
    const std::int32_t run = decodeRun<Black>(src);
    reader.bitOffset = src.bitOffset();
    return run;
}

} // namespace

std::int32_t DecodeWhiteRun(CodeReader& reader) {
    return decodeRunAt<false>(reader);
}

std::int32_t DecodeBlackRun(CodeReader& reader) {
    return decodeRunAt<true>(reader);
}

namespace {

// One run through the table of either colour (the 13-bit make-up entries
// occur only in the black table).
inline std::int32_t decodeRunWith(BitSource& src, const RunTable& table) {
    std::int32_t total = 0;
    for (;;) {
        src.ensure(14);
        const std::uint64_t bits = src.bits();
        const std::uint16_t entry = table[bits >> 52];
        src.consume(entry & kRunLengthMask);
        if ((entry & kRunSpecial) == 0) [[likely]] {
            if (entry & kRunTerminating) [[likely]] {
                return total + (entry >> 8);
            }
            total = std::min(total + ((entry >> 8) << 6), kRunCeiling);
            continue;
        }
        if (entry & kRunMakeUp13) {
            // The 13th bit tells the two make-up codes of this entry apart.
            total += ((entry >> 8) << 6) + (((bits >> 51) & 1) ? 64 : 0);
            total = std::min(total, kRunCeiling);
            continue;
        }
        return (entry & kRunTerminating) ? -2 : -1;
    }
}

// The row decoder proper. The colour of a0 is data, not a branch of the
// code: on pictures the modes follow each other at random, and a branch
// on the colour would be mispredicted as often as the mode's own. It
// chooses the run tables of horizontal mode only; the reference entries
// that b1 is sought among follow from where the walk stands.
class RowDecoder {
  public:
    RowDecoder(BitSource& src, std::int16_t* out, std::int16_t* outLast, const std::int16_t* ref,
               std::size_t refSize, int width)
        : src_(src), out_(out), outLast_(outLast), ref_(ref), refLast_(ref + refSize - 2),
          width_(width) {}

    std::int16_t* run() {
        // Entries 2, 4, 6 ... of the reference start black runs: the b1 of
        // a white a0; rp walks the entries of the colour that b1 has. a0
        // starts on the imaginary element before the row.
        const std::int16_t* rp = ref_ + 2;
        int a0 = -1;
        unsigned black = 0; // the colour of a0
        while (a0 < width_ && out_ <= outLast_) {
            // b1: the first reference change of the other colour right of a0.
            while (rp[0] <= a0 && rp + 2 <= refLast_) {
                rp += 2;
            }
            int b1 = rp[0];
            int b2 = rp[1];
            // A reference made by this decoder rises and ends at the width;
            // any other is held to that here.
            if (b1 <= a0 || b1 > width_ || b2 < b1 || b2 > width_) [[unlikely]] {
                b1 = b1 > a0 ? std::min(b1, width_) : width_;
                b2 = std::clamp(b2, b1, width_);
            }
            src_.ensure(32);
            const std::uint8_t mode = ModeTable[src_.bits() >> 57];
            const unsigned kind = mode >> 4;
            src_.consume(mode & 0x0F);
            if (kind < ModeHorizontal) {
                if (kind == ModeV0) {
                    black ^= vertical0(a0, rp, b1);
                    continue;
                }
                static constexpr int kOffsets[] = {0, 1, 2, 3, -1, -2, -3};
                int a1 = b1 + kOffsets[kind];
                // Valid code never leaves a0..width; only damaged code pays
                // for the clamp.
                if (a1 <= a0 || a1 > width_) [[unlikely]] {
                    a1 = std::clamp(a1, a0 < 0 ? 0 : a0, width_);
                    damaged_ = true;
                }
                *out_++ = static_cast<std::int16_t>(a1);
                a0 = a1;
                // The next b1 has the other colour and lies at or after rp - 1.
                rp += rp > ref_ ? -1 : 1;
                black ^= 1;
                continue;
            }
            if (kind == ModeHorizontal) {
                horizontal(a0, black);
                continue;
            }
            if (kind == ModePass) {
                a0 = b2;
                if (rp + 2 <= refLast_) {
                    rp += 2;
                }
                continue;
            }
            // An extension code, an end-of-line code or damaged data ends
            // the row; the rest keeps the colour of a0.
            src_.consume(kEndOfRowBits);
            a0 = width_;
            damaged_ = true;
        }
        return out_;
    }

  private:
    // Horizontal mode: a run of a0's colour, then one of the other. Two
    // short codes come from one lookup.
    void horizontal(int& a0, unsigned black) {
        if (a0 < 0) {
            a0 = 0;
        }
        const RunPairTable& pairs = black ? BlackWhitePairTable : WhiteBlackPairTable;
        const std::uint16_t pair = pairs[src_.bits() >> 52];
        int a1;
        int a2;
        if (pair != 0) [[likely]] {
            src_.consume(pair >> 12u);
            a1 = std::min(a0 + (pair & 63), width_);
            a2 = std::min(a1 + ((pair >> 6) & 63), width_);
        } else {
            const std::int32_t run1 = decodeRunWith(src_, black ? BlackRunTable : WhiteRunTable);
            a1 = a0 + run1;
            if (run1 < 0 || a1 > width_) [[unlikely]] {
                a1 = std::clamp(a1, a0, width_);
                damaged_ = true;
            }
            const std::int32_t run2 = decodeRunWith(src_, black ? WhiteRunTable : BlackRunTable);
            a2 = a1 + run2;
            if (run2 < 0 || a2 > width_) [[unlikely]] {
                a2 = std::clamp(a2, a1, width_);
                damaged_ = true;
            }
        }
        out_[0] = static_cast<std::int16_t>(a1);
        out_[1] = static_cast<std::int16_t>(a2);
        out_ += 2;
        a0 = a2;
    }

    // V0: a1 = b1. A run of V0 codes (common where a row repeats the one
    // above) copies the reference's changes one after another: after each,
    // the next b1 is the reference entry that follows. The 1 bits ahead say
    // how many follow; the copy stops where the reference does not rise or
    // the row ends, and those codes are left to the next step. Answers 1
    // when the colour of a0 changed (an even number of codes copied after
    // the first).
    unsigned vertical0(int& a0, const std::int16_t*& rp, int b1) {
        *out_++ = static_cast<std::int16_t>(b1);
        a0 = b1;
        const unsigned ahead = std::min(24u, static_cast<unsigned>(std::countl_one(src_.bits())));
        const std::int16_t* q = rp + 1;
        unsigned n = 0;
        while (n < ahead && a0 < width_ && out_ <= outLast_ && q <= refLast_ && *q > a0 &&
               *q <= width_) {
            a0 = *q;
            *out_++ = *q;
            ++q;
            ++n;
        }
        src_.consume(n);
        // The next b1 has the other colour than the last entry copied (q - 1)
        // and lies after it: at q or later.
        rp = q <= refLast_ ? q : q - 2;
        return (n & 1) == 0 ? 1u : 0u;
    }

  public:
    bool damaged() const { return damaged_; }

  private:
    BitSource& src_;
    std::int16_t* out_;
    std::int16_t* const outLast_;
    const std::int16_t* const ref_;
    const std::int16_t* const refLast_; // the last entry that has one after it
    const int width_;
    bool damaged_ = false;
};

} // namespace

int DecodeG4Row(CodeReader& reader, ChangeList current, ConstChangeList reference, int width) {
    if (width < 1 || width > kMaxWidth || current.size() < 6 || reference.size() < 6) {
        return 0;
    }
    BitSource src(reader.data, reader.size, reader.bitOffset);
    current[0] = -1;
    current[1] = -1;
    // Every position written lies in max(a0, 0)..width and never falls
    // behind the one before it, so a damaged row stays a rising list inside
    // the row. Each step writes at most two entries; three more close it.
    RowDecoder decoder(src, current.data() + 2, current.data() + current.size() - 5,
                       reference.data(), reference.size(), width);
    std::int16_t* out = decoder.run();
    // The width closes the row; written three times, it also ends the
    // painter's walk on a pair of equal positions whichever colour the row
    // ends in.
    const auto w = static_cast<std::int16_t>(width);
    out[0] = w;
    out[1] = w;
    out[2] = w;
    reader.bitOffset = src.bitOffset();
    reader.damaged = reader.damaged || decoder.damaged();
    return 1;
}

namespace {

inline void storeWord(std::uint8_t* at, std::uint64_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
        bits = __builtin_bswap64(bits);
    }
    std::memcpy(at, &bits, 8);
}

// Sets pixels s..e-1 (s < e, both within the row) one byte at a time; for
// the last bytes of a row and for lists that do not rise.
void paintBytes(std::uint8_t* row, std::int64_t s, std::int64_t e) {
    for (std::int64_t x = s; x < e;) {
        const std::int64_t byteEnd = std::min<std::int64_t>((x | 7) + 1, e);
        const unsigned from = static_cast<unsigned>(x & 7);
        const unsigned count = static_cast<unsigned>(byteEnd - x);
        row[x >> 3] |= static_cast<std::uint8_t>(((0xFFu << (8 - count)) & 0xFFu) >> from);
        x = byteEnd;
    }
}

} // namespace

namespace {

// Stores word `index` of a row (the last one, when the row is not a
// multiple of 8 bytes long, byte by byte).
inline void storeRowWord(std::uint8_t* row, std::size_t rowBytes, std::size_t index,
                         std::uint64_t bits) {
    const std::size_t at = 8 * index;
    if (at + 8 <= rowBytes) [[likely]] {
        storeWord(row + at, bits);
    } else if (at < rowBytes) {
        std::uint8_t bytes[8];
        storeWord(bytes, bits);
        std::memcpy(row + at, bytes, rowBytes - at);
    }
}

} // namespace

void PaintChangeList(ConstChangeList list, std::uint8_t* row, std::size_t rowBytes) {
    if (rowBytes == 0) {
        return;
    }
    // The row is cleared, then painted from left to right in 64-bit words:
    // the runs of a word gather in a register and the word is stored once
    // the runs have moved on, so rows of many short runs cost no call and no
    // byte loop per run.
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    std::memset(row, 0, rowBytes);
    const std::int64_t limit = static_cast<std::int64_t>(rowBytes) * 8;
    std::size_t word = 0; // the word being gathered; those before it are stored
    std::uint64_t acc = 0;
    const std::int16_t* p = list.data() + 2;
    const std::int16_t* const end = list.data() + list.size();
    for (; p + 1 < end; p += 2) {
        // A pair of equal positions ends the row (the closing entries).
        if (p[0] == p[1]) {
            break;
        }
        std::int64_t s = std::max<std::int64_t>(p[0], 0);
        const std::int64_t e = std::min<std::int64_t>(p[1], limit);
        if (s >= limit) {
            break;
        }
        if (e <= s) {
            continue; // a damaged pair
        }
        const auto stored = static_cast<std::int64_t>(word) * 64;
        if (s < stored) [[unlikely]] {
            // A list that does not rise: the words before the current one
            // are stored already.
            paintBytes(row, s, std::min(e, stored));
            s = stored;
            if (s >= e) {
                continue;
            }
        }
        const auto sw = static_cast<std::size_t>(s >> 6);
        const auto ew = static_cast<std::size_t>((e - 1) >> 6);
        if (sw != word) {
            storeRowWord(row, rowBytes, word, acc);
            word = sw;
            acc = 0;
        }
        const std::uint64_t head = kAll >> (s & 63);
        const std::uint64_t tail = kAll << ((64 - (e & 63)) & 63);
        if (sw == ew) {
            acc |= head & tail;
            continue;
        }
        storeRowWord(row, rowBytes, word, acc | head);
        for (std::size_t w = sw + 1; w < ew; ++w) {
            storeRowWord(row, rowBytes, w, kAll);
        }
        word = ew;
        acc = tail;
    }
    storeRowWord(row, rowBytes, word, acc);
}

} // namespace tvx::g4
