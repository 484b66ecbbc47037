#include "imaging/controls/display/DisplayPicture.h"

#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tvx::kvscan::display {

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
    // A display of a page is mostly runs of one level (white paper, the
    // background beside the page): eight pixels of one level are one
    // colour stored eight times, and not stored at all where the picture
    // already holds it (the next page of the same size).
    const int width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* src = pixels + static_cast<std::size_t>(d->Height - 1 - y) * d->Stride +
                             static_cast<std::size_t>(area.left());
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y)) + area.left();
        int x = 0;
        for (; x + 8 <= width; x += 8) {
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
        for (; x < width; ++x) {
            dst[x] = palette[src[x]];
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
