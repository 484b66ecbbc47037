/*
 * Packs a ColdLayout into its byte record and passes a finished record to the imaging library. The
 * packing starts from zeroes and writes numbers little-endian and names as blank-padded text at
 * fixed offsets. Building and handing over are separate calls, so a record can be built without
 * changing the library's layout.
 */
#include "pages/ColdLayout.h"

#include "imaging/include/kvscan_cold.h"
#include "services/text/AnsiText.h"

#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <limits>

namespace tvx::pages {

namespace {

constexpr std::size_t kOverlay1At = 12;
// Each part begins where the one before it ends: 12 + 128 = 140 and 140 + 128 = 268. The face name
// ends at 296 + 32 = 328, and the bytes from there to 387 stay zero.
constexpr std::size_t kOverlayXAt = 140;
constexpr std::size_t kFontAt = 268;
constexpr std::size_t kFaceAt = kFontAt + 28;

std::uint16_t clamp16(std::int32_t value) {
    // A plain cast would turn 40000 into -25536; held at the limit it becomes 32767.
    const std::int32_t held = std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(held));
}

void putText(std::uint8_t* at, const std::string& bytes, std::size_t width) {
    std::fill(at, at + width, static_cast<std::uint8_t>(' '));
    std::copy_n(bytes.begin(), std::min(bytes.size(), width), at);
}

} // namespace

std::array<std::uint8_t, kColdLayoutBytes> coldLayoutBytes(const ColdLayout& layout) {
    std::array<std::uint8_t, kColdLayoutBytes> r{};
    std::uint8_t* p = r.data();
    le::put16(p + 0, clamp16(layout.pageWidth > 0 ? layout.pageWidth : 2100));
    le::put16(p + 2, clamp16(layout.pageHeight > 0 ? layout.pageHeight : 2970));
    le::put16(p + 4, clamp16(layout.xOffset));
    le::put16(p + 6, clamp16(layout.yOffset));
    le::put16(p + 8, clamp16(layout.lineOffset));
    le::put16(p + 10, 0); // the library sets its resolution
    for (const auto& [name, at] :
         {std::pair{&layout.overlay1, kOverlay1At}, std::pair{&layout.overlayX, kOverlayXAt}}) {
        std::string bytes = services::toAnsi(*name);
        // A name of exactly 128 bytes, its NUL included, still fits.
        if (bytes.size() > kColdOverlayWidth) {
            bytes.clear();
        }
        putText(p + at, bytes, kColdOverlayWidth);
    }
    // The text font: its height, weight 500, character set 1, output
    // precision 4, clipping 0x20, quality 2, then the face name.
    le::put32(p + kFontAt, static_cast<std::uint32_t>(layout.fontSize + 20));
    le::put32(p + kFontAt + 16, 500);
    p[kFontAt + 23] = 1;
    p[kFontAt + 24] = 4;
    p[kFontAt + 25] = 0x20;
    p[kFontAt + 26] = 2;
    std::string face = services::toAnsi(layout.fontName);
    // A face of 40 bytes keeps its first 31 and gets a new NUL; one of exactly 32 passes uncut.
    if (face.size() > kColdFaceWidth) {
        face.resize(kColdFaceWidth - 1);
        face.push_back('\0');
    }
    putText(p + kFaceAt, face, kColdFaceWidth);
    return r;
}

std::int16_t setColdLayout(const std::array<std::uint8_t, kColdLayoutBytes>& record) {
    return KVSetCOLD(record.data());
}

} // namespace tvx::pages
