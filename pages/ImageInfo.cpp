/*
 * Fetches the record of one slot from the imaging library and decodes it into an ImageInfo. The
 * decoder reads fixed offsets without a length check, so its caller must supply the whole record;
 * Read_ImageInfo does so with a zeroed buffer.
 */
#include "pages/ImageInfo.h"

#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/codepage/QtCodePage.h"

#include <array>
#include <string_view>

namespace tvx::pages {
namespace {

constexpr std::size_t kRecordSize = 302;
constexpr std::size_t kNameOffset = 40;
constexpr std::size_t kNameLength = 256;

} // namespace

ImageInfo ImageInfo_FromRecord(const unsigned char* r) {
    ImageInfo info;
    info.width = le::u32(r + 8);
    info.height = le::u32(r + 12);
    info.fileBytes = le::u32(r + 16);
    info.memoryBytes = le::u32(r + 20);
    info.imageType = static_cast<std::int16_t>(le::u16(r + 26));
    std::string_view name(reinterpret_cast<const char*>(r + kNameOffset), kNameLength);
    // A name that fills all 256 bytes has no NUL and is taken whole; otherwise whatever follows
    // the first NUL is dropped.
    const std::size_t end = name.find('\0');
    if (end != std::string_view::npos) {
        name = name.substr(0, end);
    }
    info.fileName = codepage::toQString(name, 1252).trimmed();
    info.dpiHorizontal = static_cast<std::int16_t>(le::u16(r + 296));
    info.dpiVertical = static_cast<std::int16_t>(le::u16(r + 298));
    return info;
}

std::optional<ImageInfo> Read_ImageInfo(std::int16_t slot) {
    std::array<unsigned char, kRecordSize> record{};
    // Slots of 0 or less return before the library is called.
    if (slot <= 0 || KVImageInfo(slot, record.data()) != 1) {
        return std::nullopt;
    }
    return ImageInfo_FromRecord(record.data());
}

} // namespace tvx::pages
