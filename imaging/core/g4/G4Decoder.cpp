// Group 4 reading: T.6 codes into change lists, change lists into pixels.

#include "imaging/core/g4/BitIo.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Kernels.h"
#include "imaging/core/g4/G4Tables.h"
#include "platform/bytes/BigEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// One run through the table of either colour (the 13-bit make-up entries
// occur only in the black table).
[[gnu::always_inline]] inline std::int32_t decodeRunWith(BitSource& src, const RunTable& table) {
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

template <bool Black> std::int32_t decodeRunAt(CodeReader& reader) {
    BitSource src(reader.data, reader.size, reader.bitOffset);
    const std::int32_t run = decodeRunWith(src, Black ? BlackRunTable : WhiteRunTable);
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

// Horizontal mode: a run of a0's colour, then one of the other, both
// written as changes; two short codes come from one lookup, which needs
// twelve bits in the register and takes at most that many. Longer codes
// top the register up after them. Answers where the list goes on.
//
// A run of no pixels is code that valid data never holds, except for the
// first run of a row that starts black and the second run of a pair whose
// first reaches the row's end: anywhere else it would write a change twice
// at one position, a list that no longer says which pixels change.
[[gnu::always_inline]] inline std::int16_t* decodeHorizontal(BitSource& src, int& a0,
                                                             unsigned black, int width,
                                                             std::int16_t* out, bool& damaged) {
    const bool rowStart = a0 < 0;
    if (a0 < 0) {
        a0 = 0;
    }
    static constexpr const RunPairTable* kPairs[] = {&WhiteBlackPairTable, &BlackWhitePairTable};
    const std::uint16_t pair = (*kPairs[black])[src.bits() >> 52];
    int a1;
    int a2;
    if (pair != 0) [[likely]] {
        src.consume(pair >> 12u);
        const int run1 = pair & 63;
        const int run2 = (pair >> 6) & 63;
        a1 = std::min(a0 + run1, width);
        a2 = std::min(a1 + run2, width);
        damaged |= ((run1 == 0) & !rowStart) | ((run2 == 0) & (a1 < width));
    } else {
        const std::int32_t run1 = decodeRunWith(src, black ? BlackRunTable : WhiteRunTable);
        a1 = a0 + run1;
        if (run1 < 0 || a1 > width || (run1 == 0 && !rowStart)) [[unlikely]] {
            a1 = std::clamp(a1, a0, width);
            damaged = true;
        }
        const std::int32_t run2 = decodeRunWith(src, black ? WhiteRunTable : BlackRunTable);
        a2 = a1 + run2;
        if (run2 < 0 || a2 > width || (run2 == 0 && a1 < width)) [[unlikely]] {
            a2 = std::clamp(a2, a1, width);
            damaged = true;
        }
        // Make-up codes may have left fewer bits than a short pair takes.
        src.topUp();
    }
    out[0] = static_cast<std::int16_t>(a1);
    out[1] = static_cast<std::int16_t>(a2);
    a0 = a2;
    return out + 2;
}

// Horizontal mode, and the horizontal codes straight after it: where the
// row above has nothing to follow (the first line of a row of dots), a row
// is coded in horizontal mode alone. The next is known by its prefix
// without the mode table, and b1 is not needed until the last. Leaves the
// register full.
[[gnu::always_inline]] inline std::int16_t*
decodeHorizontals(BitSource& src, int& a0, unsigned black, int width, std::int16_t* out,
                  const std::int16_t* outLast, bool& damaged) {
    // The first code needs only the twelve bits the caller leaves; after
    // a top-up, two codes of at most fifteen bits each are read (make-up
    // codes top the register up after them).
    for (;;) {
        out = decodeHorizontal(src, a0, black, width, out, damaged);
        src.topUp();
        if (a0 >= width || out > outLast || (src.bits() >> 61) != 1) {
            return out;
        }
        src.consume(3);
        out = decodeHorizontal(src, a0, black, width, out, damaged);
        if (a0 >= width || out > outLast || (src.bits() >> 61) != 1) {
            break;
        }
        src.consume(3);
    }
    src.topUp();
    return out;
}

// The row decoder proper. The colour of a0 is data, not a branch of the
// code: on pictures the modes follow each other at random, and a branch
// on the colour would be mispredicted as often as the mode's own. It
// chooses the run tables of horizontal mode only; the reference entries
// that b1 is sought among follow from where the walk stands.
//
// `Checked` decodes against a reference list of any content. Without it
// the reference must be one this decoder made (or the all-white preset): a
// list that never falls and is closed by the width, which ends every
// search for b1 by itself.
template <bool Checked, bool Dense = false> class RowDecoder {
  public:
    RowDecoder(BitSource& src, std::int16_t* out, std::int16_t* outLast, const std::int16_t* ref,
               std::size_t refSize, int width)
        : src_(src), out_(out), outLast_(outLast), ref_(ref), refLast_(ref + refSize - 2),
          refEnd_(ref + refSize), width_(width) {}

    std::int16_t* run() {
        if constexpr (Checked) {
            return runChecked();
        } else {
            return runOwn();
        }
    }

  private:
    std::int16_t* runChecked() {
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
            if (kind <= ModeVL3) {
                // A V0 followed by three more: the row repeats the one
                // above here, and the run is copied at once.
                if ((kind == ModeV0) & ((src_.bits() >> 61) == 7)) {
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

    // The same for a reference this decoder made. Vertical and pass codes
    // take one path: on pictures they follow each other at random, and
    // only horizontal mode (and the end of a row) leaves it. The search for
    // the next b1 ends each path, so that it can be the kind that suits it:
    // after a vertical or pass code b1 mostly lies where the walk stands,
    // and a loop that is mostly not taken costs the least; after a
    // horizontal code a0 has passed an unknown number of changes.
    std::int16_t* runOwn() {
        // Where a1 lies from b1, and where the walk over the reference goes
        // on from, for the vertical codes and pass (a1 is not used there).
        static constexpr int kOffsets[] = {0, 1, 2, 3, -1, -2, -3, 0};
        static constexpr int kWalk[] = {1, 1, 1, 1, -1, -1, -1, 2};
        // rp: b1, the first reference change of the other colour right of
        // a0; the list starts with two entries of -1, so the walk never
        // falls below them, and it ends at the width, which ends any
        // search while a0 lies inside the row.
        const std::int16_t* rp = ref_ + 2;
        int a0 = -1;
        unsigned black = 0; // the colour of a0
        while (a0 < width_ && out_ <= outLast_) {
            const int b1 = rp[0];
            const int b2 = rp[1];
            // Topped up at every code: whether the register needs it
            // follows the lengths of the codes, which no branch predicts.
            src_.topUp();
            const std::uint8_t mode = ModeTable[src_.bits() >> 57];
            const unsigned kind = mode >> 4;
            src_.consume(mode & 0x0F);
            if (kind <= ModePass) [[likely]] {
                // A V0 followed by three more: the row repeats the one
                // above here, and the run is copied at once.
                if ((kind == ModeV0) & ((src_.bits() >> 61) == 7)) {
                    black ^= vertical0(a0, rp, b1);
                } else {
                    const unsigned pass = kind == ModePass ? 1u : 0u;
                    int a1 = b1 + kOffsets[kind];
                    // Valid code never leaves a0..width; only damaged
                    // vertical codes pay for the clamp (pass leaves a1 at b1).
                    if (a1 <= a0 || a1 > width_) [[unlikely]] {
                        a1 = std::clamp(a1, a0 < 0 ? 0 : a0, width_);
                        damaged_ |= pass == 0;
                    }
                    // A vertical code writes a1 and changes the colour; pass
                    // moves a0 to b2 and writes nothing (the store is left
                    // to be overwritten).
                    *out_ = static_cast<std::int16_t>(a1);
                    out_ += 1u - pass;
                    a0 = pass ? b2 : a1;
                    black ^= 1u - pass;
                    // After a1 >= b1 (V0, VR) the next b1 lies at or after
                    // rp + 1, since the entry before b1 lies left of it;
                    // after VL at or after rp - 1; after pass at rp + 2.
                    rp += kWalk[kind];
                }
                // On a reference dense with changes (a dithered picture)
                // the walk often has more than one step to go, at random;
                // elsewhere it mostly stands.
                if constexpr (Dense) {
                    if (a0 < width_) {
                        rp = seekB1(rp, a0);
                    }
                } else if (rp[0] <= a0 && a0 < width_) {
                    rp = seekB1(rp + 2, a0);
                }
                continue;
            }
            if (kind == ModeHorizontal) {
                horizontal(a0, black);
                if (a0 < width_) {
                    rp = seekB1(rp, a0);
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

    // The first of rp[0], rp[2], rp[4] ... right of a0, in a list that
    // never falls and ends at the width. On pictures a0 passes several
    // reference changes at once; eight entries are compared together, so
    // the search costs no branch per entry passed.
    const std::int16_t* seekB1(const std::int16_t* rp, int a0) const {
#if defined(__SSE2__)
        const __m128i limit = _mm_set1_epi16(static_cast<std::int16_t>(a0));
        while (rp + 8 <= refEnd_) {
            const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rp));
            // Two mask bits per entry; those of entries 0, 2, 4 and 6.
            const unsigned right =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(entries, limit))) & 0x1111u;
            if (right != 0) [[likely]] {
                return rp + std::countr_zero(right) / 2;
            }
            rp += 8;
        }
#endif
        while (rp[0] <= a0) {
            rp += 2;
        }
        return rp;
    }

    // Horizontal mode: a run of a0's colour, then one of the other. Two
    // short codes come from one lookup.
    void horizontal(int& a0, unsigned black) {
        out_ = decodeHorizontals(src_, a0, black, width_, out_, outLast_, damaged_);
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
    bool damaged() const {
        return damaged_;
    }

  private:
    BitSource& src_;
    std::int16_t* out_;
    std::int16_t* const outLast_;
    const std::int16_t* const ref_;
    const std::int16_t* const refLast_; // the last entry that has one after it
    const std::int16_t* const refEnd_;
    const int width_;
    bool damaged_ = false;
};

// The first of rp[0], rp[2], rp[4] ... right of a0 (0 .. width - 1), in a
// list that never falls and is followed by widths far enough for the reads
// of eight entries.
inline const std::int16_t* seekPadded(const std::int16_t* rp, int a0) {
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi16(static_cast<std::int16_t>(a0));
    for (;; rp += 8) {
        const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rp));
        const unsigned right =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(entries, limit))) & 0x1111u;
        if (right != 0) {
            return rp + std::countr_zero(right) / 2;
        }
    }
#else
    while (rp[0] <= a0) {
        rp += 2;
    }
    return rp;
#endif
}

} // namespace

namespace {

// The most V0 codes copied at once: within the bits a full register holds,
// and within the widths that follow a list prepared for steps.
constexpr std::ptrdiff_t kLongestV0Run = 32;
static_assert(kLongestV0Run < static_cast<std::ptrdiff_t>(ReferenceSteps::kPadding));

// The fields of an entry of the pair table.
struct PairEntry {
    explicit PairEntry(std::uint32_t entry) : bits(entry) {}
    unsigned first() const { return bits & 7u; }
    unsigned pass1() const { return (bits >> 3) & 1u; }
    unsigned both() const { return (bits >> 4) & 15u; }
    unsigned kind1() const { return (bits >> 8) & 15u; }
    unsigned kind2() const { return (bits >> 12) & 7u; }
    unsigned pass2() const { return (bits >> 15) & 1u; }
    int offset1() const { return static_cast<std::int8_t>(bits >> 16); }
    int offset2() const { return static_cast<std::int8_t>(bits >> 24); }

    std::uint32_t bits;
};

// The end of every row decoder: the width closes the row; written three
// times, it also ends the painter's walk on a pair of equal positions
// whichever colour the row ends in. The reader goes on after the row's
// code. Answers the number of changes of the row.
[[gnu::always_inline]] inline int finishRow(CodeReader& reader, const BitSource& src,
                                            ChangeList current, std::int16_t* out, int width,
                                            bool damaged) {
    const auto w = static_cast<std::int16_t>(width);
    out[0] = w;
    out[1] = w;
    out[2] = w;
    reader.bitOffset = src.bitOffset();
    reader.damaged = reader.damaged || damaged;
    return static_cast<int>(out - (current.data() + 2));
}

// Decodes one row; answers the number of changes written, or -1 (nothing
// done) for a width out of range or lists too short.
template <bool Checked, bool Dense>
int decodeRow(CodeReader& reader, ChangeList current, ConstChangeList reference, int width) {
    if (width < 1 || width > kMaxWidth || current.size() < 6 || reference.size() < 6) {
        return -1;
    }
    BitSource src(reader.data, reader.size, reader.bitOffset);
    current[0] = -1;
    current[1] = -1;
    // Every position written lies in max(a0, 0)..width and never falls
    // behind the one before it, so a damaged row stays a rising list inside
    // the row. Each step writes at most two entries; three more close it.
    RowDecoder<Checked, Dense> decoder(src, current.data() + 2, current.data() + current.size() - 5,
                                       reference.data(), reference.size(), width);
    std::int16_t* out = decoder.run();
    return finishRow(reader, src, current, out, width, decoder.damaged());
}

} // namespace

int DecodeG4Row(CodeReader& reader, ChangeList current, ConstChangeList reference, int width) {
    return decodeRow<true, false>(reader, current, reference, width) < 0 ? 0 : 1;
}

int decodeRowAfterOwn(CodeReader& reader, ChangeList current, ConstChangeList reference, int width,
                      bool denseReference) {
    return denseReference ? decodeRow<false, true>(reader, current, reference, width)
                          : decodeRow<false, false>(reader, current, reference, width);
}

namespace detail {

// Sixteen changes at a time, up to a little beyond b1's last place
// (n + 1). The reads reach 16 * ceil((n + 8) / 16) + 2 < n + kPadding.
bool workOutStepsPlain(const std::int16_t* r, std::size_t n, std::int16_t w, std::int8_t* table,
                       std::size_t stride) {
    const std::size_t count = (n + 8 + 15) & ~std::size_t{15};
    bool rises = true;
#if defined(__SSE2__)
    auto load = [](const std::int16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    auto store = [&](unsigned kind, std::size_t i, __m128i steps) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(table + kind * stride + i), steps);
    };
    const __m128i one = _mm_set1_epi8(1);
    const __m128i five = _mm_set1_epi8(5);
    const __m128i closing = _mm_set1_epi16(w);
    __m128i falls = _mm_setzero_si128();
    for (std::size_t i = 0; i < count; i += 16) {
        const __m128i lo = load(r + i);
        const __m128i hi = load(r + i + 8);
        const __m128i nextLo = load(r + i + 1);
        const __m128i nextHi = load(r + i + 9);
        // The changes must rise up to the closing widths.
        falls = _mm_or_si128(
            falls, _mm_andnot_si128(_mm_cmpgt_epi16(nextLo, lo), _mm_cmpgt_epi16(closing, nextLo)));
        falls = _mm_or_si128(
            falls, _mm_andnot_si128(_mm_cmpgt_epi16(nextHi, hi), _mm_cmpgt_epi16(closing, nextHi)));
        // Gaps from b1 to the change before it and to the first and third
        // after it, as bytes (only gaps up to 3 matter; positions run from
        // -1 to 32,767, so the 16-bit differences saturate too).
        const __m128i before = _mm_packs_epi16(_mm_subs_epi16(lo, load(r + i - 1)),
                                               _mm_subs_epi16(hi, load(r + i + 7)));
        const __m128i after1 =
            _mm_packs_epi16(_mm_subs_epi16(nextLo, lo), _mm_subs_epi16(nextHi, hi));
        const __m128i after3 = _mm_packs_epi16(_mm_subs_epi16(load(r + i + 3), lo),
                                               _mm_subs_epi16(load(r + i + 11), hi));
        // VR: a1 = b1 + d; the next b1 is change i + 1 when it lies right
        // of a1, else i + 3, else i + 5 (five rising changes span more than
        // three pixels).
        for (unsigned d = 1; d <= 3; ++d) {
            const __m128i dv = _mm_set1_epi8(static_cast<char>(d));
            const __m128i passed =
                _mm_add_epi8(_mm_cmpgt_epi8(after1, dv), _mm_cmpgt_epi8(after3, dv));
            store(d, i, _mm_add_epi8(five, _mm_add_epi8(passed, passed)));
        }
        // VL2 and VL3: a1 = b1 - d; the next b1 is change i - 1 when it
        // lies right of a1, else i + 1.
        for (unsigned d = 2; d <= 3; ++d) {
            const __m128i left = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(d)), before);
            store(3 + d, i, _mm_add_epi8(one, _mm_add_epi8(left, left)));
        }
    }
    rises = _mm_movemask_epi8(falls) == 0;
#else
    for (std::size_t i = 0; i < count; ++i) {
        const int before = r[i] - r[i - 1];
        const int after1 = r[i + 1] - r[i];
        const int after3 = r[i + 3] - r[i];
        rises = rises && (r[i + 1] > r[i] || r[i + 1] >= w);
        for (int d = 1; d <= 3; ++d) {
            table[d * stride + i] = static_cast<std::int8_t>(after1 > d ? 1 : after3 > d ? 3 : 5);
        }
        for (int d = 2; d <= 3; ++d) {
            table[(3 + d) * stride + i] = static_cast<std::int8_t>(before < d ? -1 : 1);
        }
    }
#endif
    return rises;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

[[gnu::target("avx2")]] inline __m256i load32(const std::int16_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Two vectors of 16-bit gaps as bytes, in their order (the packing works
// within halves).
[[gnu::target("avx2")]] inline __m256i packGaps(__m256i a, __m256i b) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
}

} // namespace

// Thirty-two changes at a time. The reads reach
// 32 * ceil((n + 8) / 32) + 2 < n + kPadding.
[[gnu::target("avx2")]] bool workOutStepsWide(const std::int16_t* r, std::size_t n, std::int16_t w,
                                              std::int8_t* table, std::size_t stride) {
    const std::size_t count = (n + 8 + 31) & ~std::size_t{31};
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i five = _mm256_set1_epi8(5);
    const __m256i closing = _mm256_set1_epi16(w);
    __m256i falls = _mm256_setzero_si256();
    for (std::size_t i = 0; i < count; i += 32) {
        const __m256i lo = load32(r + i);
        const __m256i hi = load32(r + i + 16);
        const __m256i nextLo = load32(r + i + 1);
        const __m256i nextHi = load32(r + i + 17);
        falls = _mm256_or_si256(falls, _mm256_andnot_si256(_mm256_cmpgt_epi16(nextLo, lo),
                                                           _mm256_cmpgt_epi16(closing, nextLo)));
        falls = _mm256_or_si256(falls, _mm256_andnot_si256(_mm256_cmpgt_epi16(nextHi, hi),
                                                           _mm256_cmpgt_epi16(closing, nextHi)));
        const __m256i before = packGaps(_mm256_subs_epi16(lo, load32(r + i - 1)),
                                        _mm256_subs_epi16(hi, load32(r + i + 15)));
        const __m256i after1 =
            packGaps(_mm256_subs_epi16(nextLo, lo), _mm256_subs_epi16(nextHi, hi));
        const __m256i after3 = packGaps(_mm256_subs_epi16(load32(r + i + 3), lo),
                                        _mm256_subs_epi16(load32(r + i + 19), hi));
        for (unsigned d = 1; d <= 3; ++d) {
            const __m256i dv = _mm256_set1_epi8(static_cast<char>(d));
            const __m256i passed =
                _mm256_add_epi8(_mm256_cmpgt_epi8(after1, dv), _mm256_cmpgt_epi8(after3, dv));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(table + d * stride + i),
                                _mm256_add_epi8(five, _mm256_add_epi8(passed, passed)));
        }
        for (unsigned d = 2; d <= 3; ++d) {
            const __m256i left = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(d)), before);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(table + (3 + d) * stride + i),
                                _mm256_add_epi8(one, _mm256_add_epi8(left, left)));
        }
    }
    return _mm256_movemask_epi8(falls) == 0;
}
#else
bool workOutStepsWide(const std::int16_t* r, std::size_t n, std::int16_t w, std::int8_t* table,
                      std::size_t stride) {
    return workOutStepsPlain(r, n, w, table, stride);
}
#endif

} // namespace detail

namespace {

const auto workOutSteps =
    detail::wideKernels() ? detail::workOutStepsWide : detail::workOutStepsPlain;

} // namespace

bool ReferenceSteps::prepare(ChangeList reference, int changes, int width) {
    if (width < 1 || width > kMaxWidth || changes < 0 ||
        reference.size() < 2 + static_cast<std::size_t>(changes) + kPadding) {
        changes_ = nullptr;
        return false;
    }
    std::int16_t* const r = reference.data() + 2;
    const auto n = static_cast<std::size_t>(changes);
    const auto w = static_cast<std::int16_t>(width);
    std::fill(r + n, r + n + kPadding, w);
    // The rows of steps are as long as the list: they are worked out up to
    // n + 40 at the most.
    const std::size_t stride = (reference.size() + 7) & ~std::size_t{7};
    if (stride != stride_) {
        // Eight rows of steps, one for each vertical code and pass, as long
        // as lists of this size can need.
        stride_ = stride;
        table_.assign(8 * stride, 0);
        // Pass: a0 moves to b2, and the next b1 is the change after it.
        std::fill_n(table_.data() + 7 * stride, stride, std::int8_t{2});
        // In a list that rises, V0 (a1 = b1) and VL1 (a1 = b1 - 1, with the
        // change before b1 at a1 or left of it) always lead to the change
        // after b1.
        std::fill_n(table_.data() + ModeV0 * stride, stride, std::int8_t{1});
        std::fill_n(table_.data() + ModeVL1 * stride, stride, std::int8_t{1});
        for (unsigned kind = 0; kind < 8; ++kind) {
            rows_[kind] = table_.data() + kind * stride;
        }
    }
    changes_ = workOutSteps(r, n, w, table_.data(), stride) ? r : nullptr;
    return changes_ != nullptr;
}

int decodeRowWithSteps(CodeReader& reader, ChangeList current, const ReferenceSteps& steps,
                       int width) {
    if (width < 1 || width > kMaxWidth || current.size() < 6 || steps.changes() == nullptr) {
        return -1;
    }
    BitSource src(reader.data, reader.size, reader.bitOffset);
    current[0] = -1;
    current[1] = -1;
    std::int16_t* out = current.data() + 2;
    std::int16_t* const outLast = current.data() + current.size() - 5;
    // r[i] is b1; i is even where b1 starts a black run, so its parity is
    // the colour of a0. r[-1] is the -1 before the list.
    const std::int16_t* const r = steps.changes();
    const std::int8_t* const* const rows = steps.stepRows();
    std::ptrdiff_t i = 0;
    int a0 = -1;
    bool damaged = false;
    // A vertical code that leaves a0..width (damaged code; pass never does,
    // b2 lies past a0 and within the row).
    auto refused = [&](int a1) {
        a0 = std::clamp(a1, a0 < 0 ? 0 : a0, width);
        *out++ = static_cast<std::int16_t>(a0);
        damaged = true;
        // b1 of the other colour, right of a0: at i - 1 or later.
        for (--i; a0 < width && r[i] <= a0; i += 2) {
        }
    };
    // Vertical codes put a1 near b1; pass moves a0 to b2 and writes nothing
    // (the store is left to be overwritten). Both take one path: on
    // pictures they follow each other at random. Mostly two of them are
    // read with one lookup. Answers whether the row goes on.
    auto step = [&]() __attribute__((always_inline)) {
        const PairEntry p(ModePairTable[src.bits() >> (64 - kModePairBits)]);
        if (p.kind1() <= ModePass) [[likely]] {
            int a1 = r[i + p.pass1()] + p.offset1();
            // a0 < a1 <= width, in one comparison.
            if (static_cast<unsigned>(a1 - a0 - 1) >= static_cast<unsigned>(width - a0))
                [[unlikely]] {
                src.consume(p.first());
                refused(a1);
                return a0 < width && out <= outLast;
            }
            *out = static_cast<std::int16_t>(a1);
            out += 1u - p.pass1();
            a0 = a1;
            i += rows[p.kind1()][i];
            if (p.both() == 0 || a0 >= width || out > outLast) {
                // The next code is read on its own, or belongs to the next
                // row.
                src.consume(p.first());
                return a0 < width && out <= outLast;
            }
            a1 = r[i + p.pass2()] + p.offset2();
            src.consume(p.both());
            if (static_cast<unsigned>(a1 - a0 - 1) >= static_cast<unsigned>(width - a0))
                [[unlikely]] {
                refused(a1);
                return a0 < width && out <= outLast;
            }
            *out = static_cast<std::int16_t>(a1);
            out += 1u - p.pass2();
            a0 = a1;
            i += rows[p.kind2()][i];
            return a0 < width && out <= outLast;
        }
        src.consume(p.first());
        if (p.kind1() == ModeV0Run) {
            // A run of V0 codes, where the row repeats the one above: each
            // puts a1 on b1, and the next b1 is the change after it (the
            // list rises), so the run copies the changes one after another.
            // It stops at the width, where the row ends with its code, and
            // where the list is full.
            src.topUp();
            const std::ptrdiff_t room = outLast - out + 1;
            const std::ptrdiff_t codes =
                std::min<std::ptrdiff_t>({std::countl_one(src.bits()), kLongestV0Run, room});
            const std::int16_t* const from = r + i;
            std::ptrdiff_t n = 0;
            while (n < codes) {
                out[n] = from[n];
                if (from[n++] >= width) {
                    break;
                }
            }
            src.consume(static_cast<unsigned>(n));
            out += n;
            i += n;
            a0 = from[n - 1];
            // The steps after it start on a full register again.
            src.topUp();
            return a0 < width && out <= outLast;
        }
        if (p.kind1() == ModeHorizontal) {
            out = decodeHorizontals(src, a0, static_cast<unsigned>(i & 1), width, out, outLast,
                                    damaged);
            if (a0 < width) {
                i = seekPadded(r + i, a0) - r;
            }
            return a0 < width && out <= outLast;
        }
        // An extension code, an end-of-line code or damaged data ends the
        // row; the rest keeps the colour of a0.
        src.consume(kEndOfRowBits);
        a0 = width;
        damaged = true;
        return false;
    };
    // The register is topped up for four steps at a time: each takes at
    // most twelve bits, or tops it up again after it, so the refill's read
    // of the code is not waited for at every step.
    while (a0 < width && out <= outLast) {
        src.topUp();
        if (!step() || !step() || !step() || !step()) {
            break;
        }
    }
    return finishRow(reader, src, current, out, width, damaged);
}

void ReferenceMasks::build(const std::uint8_t* row, std::size_t rowBytes, int width) {
    // Bits 0 .. width: the width closes both masks.
    const std::size_t words = static_cast<std::size_t>(width) / 64 + 1;
    toBlack.resize(words);
    toWhite.resize(words);
    std::uint64_t before = 0; // the pixel left of the word (white at the start)
    for (std::size_t i = 0; i < words; ++i) {
        std::uint8_t bytes[8] = {};
        const std::size_t at = 8 * i;
        if (at < rowBytes) {
            std::memcpy(bytes, row + at, std::min<std::size_t>(8, rowBytes - at));
        }
        const std::uint64_t pixels = tvx::be::u64(bytes);
        const std::uint64_t left = (pixels >> 1) | (before << 63);
        before = pixels & 1;
        toBlack[i] = pixels & ~left;
        toWhite[i] = ~pixels & left;
    }
    // Pixels past the width may be set in the last word: changes there are
    // never sought, since the width's bit comes first.
    const std::uint64_t closing = std::uint64_t{1} << (63 - (width & 63));
    toBlack[static_cast<std::size_t>(width) / 64] |= closing;
    toWhite[static_cast<std::size_t>(width) / 64] |= closing;
}

namespace {

// The first set bit of a mask right of `position` (-1 .. width - 1); the
// closing bit at the width ends every search.
inline int firstAfter(const std::uint64_t* mask, int position) {
    const auto start = static_cast<unsigned>(position + 1);
    std::size_t i = start >> 6;
    const std::uint64_t word = mask[i] << (start & 63);
    if (word != 0) [[likely]] {
        return static_cast<int>(start) + std::countl_zero(word);
    }
    while (mask[++i] == 0) {
    }
    return static_cast<int>(64 * i) + std::countl_zero(mask[i]);
}

} // namespace

int decodeRowAgainstMasks(CodeReader& reader, ChangeList current, const ReferenceMasks& masks,
                          int width) {
    const std::size_t words = static_cast<std::size_t>(width) / 64 + 1;
    if (width < 1 || width > kMaxWidth || current.size() < 6 || masks.toBlack.size() < words ||
        masks.toWhite.size() < words) {
        return -1;
    }
    BitSource src(reader.data, reader.size, reader.bitOffset);
    current[0] = -1;
    current[1] = -1;
    std::int16_t* out = current.data() + 2;
    std::int16_t* const outLast = current.data() + current.size() - 5;
    // b1 of a white a0 is where a black run starts, and the other way round;
    // b2 is the next change after b1, of the other kind.
    const std::uint64_t* const startsOf[2] = {masks.toBlack.data(), masks.toWhite.data()};
    static constexpr int kOffsets[] = {0, 1, 2, 3, -1, -2, -3};
    int a0 = -1;
    unsigned black = 0;
    bool damaged = false;
    while (a0 < width && out <= outLast) {
        const int b1 = firstAfter(startsOf[black], a0);
        src.ensure(32);
        const std::uint8_t mode = ModeTable[src.bits() >> 57];
        const unsigned kind = mode >> 4;
        src.consume(mode & 0x0F);
        if (kind <= ModeVL3) [[likely]] {
            int a1 = b1 + kOffsets[kind];
            // Valid code never leaves a0..width; only damaged code pays
            // for the clamp.
            if (a1 <= a0 || a1 > width) [[unlikely]] {
                a1 = std::clamp(a1, a0 < 0 ? 0 : a0, width);
                damaged = true;
            }
            *out++ = static_cast<std::int16_t>(a1);
            a0 = a1;
            black ^= 1;
        } else if (kind == ModePass) {
            if (b1 >= width) [[unlikely]] {
                // No b2 lies past the width: damaged code ends the row (a
                // search from past the closing bit would run off the masks).
                a0 = width;
                damaged = true;
            } else {
                a0 = firstAfter(startsOf[black ^ 1], b1);
            }
        } else if (kind == ModeHorizontal) {
            out = decodeHorizontal(src, a0, black, width, out, damaged);
        } else {
            // An extension code, an end-of-line code or damaged data ends
            // the row; the rest keeps the colour of a0.
            src.consume(kEndOfRowBits);
            a0 = width;
            damaged = true;
        }
    }
    return finishRow(reader, src, current, out, width, damaged);
}

} // namespace tvx::g4
