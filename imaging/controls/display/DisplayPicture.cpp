#include "imaging/controls/display/DisplayPicture.h"

#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tvx::kvscan::display {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
bool hasWideCopy() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// The first sixteen colours of a palette, a byte plane each, for the wide
// copy's shuffles.
struct LowColours {
    explicit LowColours(const std::array<QRgb, 256>& palette) {
        for (std::size_t i = 0; i < 16; ++i) {
            blue[i] = static_cast<uint8_t>(palette[i]);
            green[i] = static_cast<uint8_t>(palette[i] >> 8);
            red[i] = static_cast<uint8_t>(palette[i] >> 16);
        }
    }
    alignas(16) uint8_t blue[16];
    alignas(16) uint8_t green[16];
    alignas(16) uint8_t red[16];
};

// Thirty-two pixels of levels below 16 at a time (all a page's grey levels
// are): the colours are looked up a byte plane at a time by byte shuffles
// and woven into pixels. Answers how many pixels it wrote: it stops at a
// group of 32 with a higher level, and leaves fewer than 32 at the end.
[[gnu::target("avx2")]] int copyLowLevelsWide(const uint8_t* src, QRgb* dst, int width,
                                              const LowColours& colours) {
    const __m256i blue =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(colours.blue)));
    const __m256i green = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(colours.green)));
    const __m256i red =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(colours.red)));
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xF0));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        if (!_mm256_testz_si256(levels, high)) {
            return x;
        }
        const __m256i b = _mm256_shuffle_epi8(blue, levels);
        const __m256i g = _mm256_shuffle_epi8(green, levels);
        const __m256i r = _mm256_shuffle_epi8(red, levels);
        const __m256i bgLow = _mm256_unpacklo_epi8(b, g);
        const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);
        const __m256i raLow = _mm256_unpacklo_epi8(r, opaque);
        const __m256i raHigh = _mm256_unpackhi_epi8(r, opaque);
        // Within each half: pixels 0-3, 4-7, 8-11, 12-15 of that half.
        const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow);
        const __m256i p1 = _mm256_unpackhi_epi16(bgLow, raLow);
        const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh);
        const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);
        auto* out = reinterpret_cast<__m256i*>(dst + x);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    return x;
}
#endif

} // namespace

bool copyDisplayRect(int slot, const QRect& rect, QImage& target, bool freshTarget) {
    const ImageSlot* d = usedSlot(slot);
    if (d == nullptr || target.format() != QImage::Format_RGB32) {
        return false;
    }
    const uint8_t* base = globalLock(d->Segments[0]);
    if (base == nullptr) {
        return false;
    }
    const QRect area =
        rect.intersected(QRect(0, 0, d->Width, d->Height)).intersected(target.rect());
    if (area.isEmpty()) {
        return true;
    }
    const uint8_t* pixels = base + d->PixelOffset;
    if (d->BitsPerPixel == 24) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uint8_t* src = pixels + static_cast<std::size_t>(d->Height - 1 - y) * d->Stride +
                                 static_cast<std::size_t>(area.left()) * 3;
            auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y)) + area.left();
            for (int x = 0; x < area.width(); ++x, src += 3) {
                dst[x] = qRgb(src[2], src[1], src[0]);
            }
        }
        return true;
    }
    if (d->BitsPerPixel != 8) {
        return false;
    }
    // The colour table follows the 40-byte header: blue, green, red, 0.
    std::array<QRgb, 256> palette{};
    const uint8_t* table = base + 40;
    for (int i = 0; i < 256; ++i) {
        palette[static_cast<std::size_t>(i)] =
            qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    }
    // Where the wide copy does not run, eight pixels at a time: a display
    // of a page is mostly runs of one level (white paper, the background
    // beside the page), and eight pixels of one level are one colour stored
    // eight times, or not stored at all where the picture already holds it
    // (the next page of the same size).
    const int width = area.width();
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = hasWideCopy();
    const LowColours low(palette);
#else
    constexpr bool wide = false;
#endif
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* src = pixels + static_cast<std::size_t>(d->Height - 1 - y) * d->Stride +
                             static_cast<std::size_t>(area.left());
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y)) + area.left();
        int x = 0;
        while (x < width) {
            // The wide copy stops at a group of 32 with a higher level (a
            // mark), which the plain one takes before the wide one goes on.
#if defined(__x86_64__) && defined(__GNUC__)
            if (wide) {
                x += copyLowLevelsWide(src + x, dst + x, width - x, low);
            }
#endif
            const int end = wide ? std::min(width, x + 32) : width;
            for (; x + 8 <= end; x += 8) {
                uint64_t eight;
                std::memcpy(&eight, src + x, 8);
                if (eight == (eight & 0xFF) * 0x0101010101010101ull) {
                    const QRgb colour = palette[src[x]];
                    QRgb differ = freshTarget ? 1 : 0;
                    for (int k = 0; k < 8 && differ == 0; ++k) {
                        differ |= dst[x + k] ^ colour;
                    }
                    if (differ != 0) {
                        std::fill_n(dst + x, 8, colour);
                    }
                    continue;
                }
                for (int k = 0; k < 8; ++k) {
                    dst[x + k] = palette[src[x + k]];
                }
            }
            for (; x < end; ++x) {
                dst[x] = palette[src[x]];
            }
        }
    }
    return true;
}

QImage displayPicture(int slot) {
    const ImageSlot* d = usedSlot(slot);
    if (d == nullptr) {
        return {};
    }
    QImage image(d->Width, d->Height, QImage::Format_RGB32);
    image.fill(Qt::black);
    copyDisplayRect(slot, image.rect(), image);
    return image;
}

} // namespace tvx::kvscan::display
