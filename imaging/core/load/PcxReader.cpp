#include "imaging/core/load/PcxReader.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/load/ByteWindow.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tvx::kvscan::load {

int16_t readPcx(void* window, const PageSource& source) {
    uint8_t header[128];
    if (source.readAt(0, header, sizeof header) != static_cast<int64_t>(sizeof header)) {
        return rc::ReadFailed;
    }
    const int32_t width = le::u16(header + 8) + 1;
    const int32_t height = le::u16(header + 10) + 1;
    const int32_t xdpi = le::u16(header + 12);
    const int32_t ydpi = le::u16(header + 14);
    const std::size_t bytesPerLine = le::u16(header + 66);
    if (width > 32767) {
        return rc::PageTooLarge;
    }
    const int16_t slot = createImage(window, width, height, xdpi, ydpi, nullptr, 5);
    if (slot < 0) {
        return slot;
    }
    ImageSlot& s = *usedSlot(slot);
    s.PcxHeaderWord = le::u16(header + 126);

    // Each line is decoded to the header's bytes per line, whatever that
    // says; the slot takes the bytes of its own row from it.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<uint8_t> line(std::max(bytesPerLine, rowBytes), 0);
    const uint8_t lastMask = width % 8 ? static_cast<uint8_t>(0xFF00u >> (width % 8)) : 0xFF;
    // Past the end of the file the data reads as 0.
    ByteWindow in(source, false, 0x00);
    in.start(128, source.size() > 128 ? source.size() - 128 : 0);
    const bool doubled = hasDoubledRows(s);
    int row = 0;
    while (row < s.Height) {
        if (in.exhausted()) {
            // Past the end of the file every byte reads 0: the rows left
            // are black (0 inverted).
            const std::size_t dark = std::min(bytesPerLine, rowBytes);
            for (; row < s.Height; ++row) {
                uint8_t* out = slotRowFromTop(s, row);
                std::memset(out, 0xFF, dark);
                std::memset(out + dark, 0, rowBytes - dark);
                out[rowBytes - 1] &= lastMask;
            }
            break;
        }
        std::size_t done = 0;
        while (done < bytesPerLine) {
            const uint8_t b = in.next();
            if ((b & 0xC0) == 0xC0) {
                const std::size_t count = std::min<std::size_t>(b & 0x3F, bytesPerLine - done);
                std::memset(line.data() + done, static_cast<uint8_t>(~in.next()), count);
                done += count;
            } else {
                line[done++] = static_cast<uint8_t>(~b);
            }
        }
        // In PCX a 1 bit is white; the slot holds 1 for black.
        for (int copy = 0; copy < (doubled ? 2 : 1) && row < s.Height; ++copy, ++row) {
            uint8_t* out = slotRowFromTop(s, row);
            std::memcpy(out, line.data(), rowBytes);
            out[rowBytes - 1] &= lastMask;
        }
        if (bytesPerLine < rowBytes) {
            std::fill(line.begin() + static_cast<std::ptrdiff_t>(bytesPerLine), line.end(), 0);
        }
    }
    s.RowsAppended = static_cast<uint16_t>(row);
    s.Type = 5;
    s.TypeAsCreated = 5;
    return slot;
}

} // namespace tvx::kvscan::load
