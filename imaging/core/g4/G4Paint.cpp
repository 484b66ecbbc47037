// Group 4 painting: a decoder-form change list into a row of pixels.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tvx::g4 {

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

// A word of pixels from its word of flips (a set bit where the colour
// changes): each pixel takes the parity of the flips up to it, with
// `carry` (all ones when the pixel before the word is black) carried in
// and set for the next word.
inline std::uint64_t pixelsOfFlips(std::uint64_t flips, std::uint64_t& carry) {
    std::uint64_t x = flips;
    x ^= x >> 1;
    x ^= x >> 2;
    x ^= x >> 4;
    x ^= x >> 8;
    x ^= x >> 16;
    x ^= x >> 32;
    x ^= carry;
    carry = std::uint64_t{0} - (x & 1);
    return x;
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

void paintOwnChangeList(ConstChangeList list, std::uint8_t* row, std::size_t rowBytes) {
    // Every change flips the colour of the pixels from it to the row's end.
    // The changes of one word of 64 pixels are marked as single bits in a
    // register; when the list moves on to a later word, the marks become
    // runs by a prefix parity (six shifts), the colour at the word's end
    // carries into the next, and the words passed over take that colour.
    // A list made by this decoder never falls, so every word is finished
    // once, in order, with no branch per run.
    const std::size_t words = (rowBytes + 7) / 8;
    const int limit = static_cast<int>(std::min<std::size_t>(rowBytes * 8, 32767));
    std::size_t word = 0;    // the word being marked
    std::uint64_t marks = 0; // its marks
    std::uint64_t carry = 0; // all ones when the pixel before it is black
    auto finishTo = [&](std::size_t next) {
        storeRowWord(row, rowBytes, word, pixelsOfFlips(marks, carry));
        for (std::size_t w = word + 1; w < next && w < words; ++w) {
            storeRowWord(row, rowBytes, w, carry);
        }
        word = next;
        marks = 0;
    };
    auto mark = [&](int x) {
        const auto w = static_cast<std::size_t>(x >> 6);
        if (w != word) {
            finishTo(w);
        }
        marks ^= std::uint64_t{1} << (63 - (x & 63));
    };
    for (const std::int16_t* p = list.data() + 2;; p += 2) {
        // Held to the row, should a caller pass fewer bytes than the width.
        const int s = std::min<int>(p[0], limit);
        const int e = std::min<int>(p[1], limit);
        // A pair of equal positions ends the row (the closing entries).
        if (s == e) {
            break;
        }
        mark(s);
        mark(e);
    }
    finishTo(words);
}

namespace detail {

bool wideKernels() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
#else
    return false;
#endif
}

void flipsToRowPlain(std::uint8_t* flips, std::size_t rowWords, std::uint8_t* row,
                     std::size_t rowBytes) {
    std::uint64_t carry = 0; // all ones when the pixel before the word is black
    for (std::size_t i = 0; i < rowWords; ++i) {
        std::uint8_t* const at = flips + 64 * i;
        std::uint64_t x = 0;
#if defined(__SSE2__)
        for (unsigned q = 0; q < 4; ++q) {
            auto* const part = reinterpret_cast<__m128i*>(at + 16 * q);
            const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_loadu_si128(part)));
            x |= static_cast<std::uint64_t>(bits) << (16 * q);
            _mm_storeu_si128(part, _mm_setzero_si128());
        }
#else
        for (unsigned b = 0; b < 64; ++b) {
            x |= static_cast<std::uint64_t>(at[b] >> 7) << b;
            at[b] = 0;
        }
#endif
        storeRowWord(row, rowBytes, i, pixelsOfFlips(x, carry));
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// 32 marks a load, and the parity of the flips up to each pixel as one
// carry-less product: bit 63 + m of the flips times all ones is the parity
// of flip bits m to 63.
[[gnu::target("avx2,pclmul")]] void flipsToRowWide(std::uint8_t* flips, std::size_t rowWords,
                                                   std::uint8_t* row, std::size_t rowBytes) {
    const __m128i ones = _mm_set1_epi64x(-1);
    const __m256i zero = _mm256_setzero_si256();
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < rowWords; ++i) {
        auto* const at = reinterpret_cast<__m256i*>(flips + 64 * i);
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(at)));
        const auto high =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(at + 1)));
        _mm256_storeu_si256(at, zero);
        _mm256_storeu_si256(at + 1, zero);
        const std::uint64_t x = (static_cast<std::uint64_t>(high) << 32) | low;
        const __m128i product =
            _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), ones, 0x00);
        const auto lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
        const auto hi = static_cast<std::uint64_t>(_mm_extract_epi64(product, 1));
        const std::uint64_t pixels = ((lo >> 63) | (hi << 1)) ^ carry;
        carry = std::uint64_t{0} - (pixels & 1);
        storeRowWord(row, rowBytes, i, pixels);
    }
}
#else
void flipsToRowWide(std::uint8_t* flips, std::size_t rowWords, std::uint8_t* row,
                    std::size_t rowBytes) {
    flipsToRowPlain(flips, rowWords, row, rowBytes);
}
#endif

} // namespace detail

namespace {

const auto flipsToRow = detail::wideKernels() ? detail::flipsToRowWide : detail::flipsToRowPlain;

} // namespace

void paintRisingChanges(const std::int16_t* changes, int count, int width, std::uint8_t* row,
                        std::size_t rowBytes, std::vector<std::uint8_t>& flips) {
    // Every change flips the colour from it to the row's end. A change sets
    // the top bit of one byte of `flips` (a store, whatever the changes
    // around it; four changes are read at once); then the bytes of 64
    // pixels become one word of flip bits, and the parity of the flips up to
    // each pixel turns them into runs, the colour at the word's end carrying
    // into the next. Pixel k of a word sets byte 63 - k: a byte mask then
    // holds the leftmost pixel in its top bit. `flips` is all 0 between
    // calls.
    const std::size_t rowWords = (rowBytes + 7) / 8;
    const std::size_t limit = rowWords * 64;
    if (flips.size() < limit + 64) {
        flips.assign(limit + 64, 0);
    }
    std::uint8_t* const f = flips.data();
    // Changes at the end (the list's close, or past the bytes given) only
    // turn the rest white.
    const int end = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(width), limit));
    int changesInRow = count;
    while (changesInRow > 0 && changes[changesInRow - 1] >= end) {
        --changesInRow;
    }
    int k = 0;
    for (; k + 4 <= changesInRow; k += 4) {
        std::uint64_t four;
        std::memcpy(&four, changes + k, 8);
        f[static_cast<unsigned>(four & 0xFFFF) ^ 63u] = 0x80;
        f[static_cast<unsigned>((four >> 16) & 0xFFFF) ^ 63u] = 0x80;
        f[static_cast<unsigned>((four >> 32) & 0xFFFF) ^ 63u] = 0x80;
        f[static_cast<unsigned>(four >> 48) ^ 63u] = 0x80;
    }
    for (; k < changesInRow; ++k) {
        f[static_cast<unsigned>(changes[k]) ^ 63u] = 0x80;
    }
    // A row that ends black turns white there.
    if (changesInRow & 1) {
        f[static_cast<unsigned>(end) ^ 63u] = 0x80;
    }
    flipsToRow(f, rowWords, row, rowBytes);
    // The width's flip may lie past the words read.
    std::memset(f + limit, 0, 64);
}

} // namespace tvx::g4
