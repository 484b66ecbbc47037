// 1-bit BMP files (save format 8): the slot's rows as it holds them.

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/save/BilevelWriters.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <array>

namespace tvx::kvscan::save {

namespace {
constexpr uint32_t kPixelOffset = 62;
constexpr std::size_t kPiece = 56552;

uint32_t pixelsPerMetre(uint32_t dpi) {
    return dpi * 10000u / 254u;
}
} // namespace

int16_t writeBmp(OpenFile& file, const ImageSlot& s) {
    const uint64_t pixelBytes = static_cast<uint64_t>(s.Height) * s.Stride;
    const uint64_t fileSize = (kPixelOffset + pixelBytes + 3) / 4 * 4;
    std::array<uint8_t, kPixelOffset> head{};
    head[0] = 'B';
    head[1] = 'M';
    le::put32(head.data() + 2, static_cast<uint32_t>(fileSize));
    le::put32(head.data() + 10, kPixelOffset);
    uint8_t* info = head.data() + 14;
    le::put32(info, 40);
    le::put32(info + 4, s.Width);
    le::put32(info + 8, s.Height);
    le::put16(info + 12, 1);
    le::put16(info + 14, 1);
    le::put32(info + 24, pixelsPerMetre(s.DpiX));
    le::put32(info + 28, pixelsPerMetre(s.DpiY));
    // Palette: entry 0 white, entry 1 black (1 = black, as in the slot).
    head[54] = head[55] = head[56] = 0xFF;
    if (!file.write(head.data(), head.size())) {
        return rc::WriteFailed;
    }
    // The slot holds its rows bottom row first, each Stride bytes: the BMP
    // order already.
    const uint8_t* pixels = slotPixels(s);
    for (uint64_t done = 0; done < pixelBytes;) {
        const auto piece = static_cast<std::size_t>(std::min<uint64_t>(kPiece, pixelBytes - done));
        if (!file.write(pixels + done, piece)) {
            return rc::WriteFailed;
        }
        done += piece;
    }
    // The declared file size is raised to a multiple of 4; the file is
    // padded to it, so that its length is the one its header gives.
    const uint8_t pad[4] = {};
    const auto padBytes = static_cast<std::size_t>(fileSize - kPixelOffset - pixelBytes);
    return padBytes == 0 || file.write(pad, padBytes) ? rc::Ok : rc::WriteFailed;
}

} // namespace tvx::kvscan::save
