// Single-page bilevel TIFF files (save formats 1 and 4).

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/pagefile/TiffWriting.h"
#include "imaging/core/save/BilevelWriters.h"
#include "imaging/core/slots/SlotTable.h"

#include <array>
#include <vector>

namespace tvx::kvscan::save {

namespace {

// 8 bytes of file header, a directory of 2 + 14 * 12 + 4 = 174 bytes, then two 8-byte rationals at
// 182 and 190, which ends at 198. Adding a tag moves all of these, and the entry count given to
// DirectoryWriter must change with it.
constexpr uint32_t kHeadBytes = 198;
// Output goes to the file whenever more than this is pending.
constexpr std::size_t kFlushThreshold = 23784;

std::array<uint8_t, kHeadBytes> tiffHead(const ImageSlot& s, uint32_t rows, bool group4,
                                         uint32_t dataBytes) {
    std::array<uint8_t, kHeadBytes> head{};
    tiff::putHeader(head.data(), true);
    tiff::DirectoryWriter dir(head.data() + 8, 14);
    // TIFF wants the entries in ascending tag order, so a new one belongs at its sorted place.
    dir.longValue(254, 0);
    dir.longValue(256, s.Width);
    dir.longValue(257, rows);
    dir.shortValue(258, 1);
    dir.shortValue(259, group4 ? 4 : 1);
    dir.shortValue(262, 0); // WhiteIsZero: a 1 bit is black, as in the slot
    dir.shortValue(266, 1);
    dir.longValue(273, kHeadBytes);
    dir.shortValue(277, 1);
    dir.longValue(278, rows);
    dir.longValue(279, dataBytes);
    dir.entry(282, tiff::kRational, 1, 182);
    dir.entry(283, tiff::kRational, 1, 190);
    dir.shortValue(296, 2);
    dir.next(0);
    tiff::putRational(head.data() + 182, s.DpiX, 1);
    tiff::putRational(head.data() + 190, s.DpiY, 1);
    return head;
}

} // namespace

int16_t writeBilevelTiff(OpenFile& file, const ImageSlot& s, bool group4) {
    // The pixel data goes out first and the head last, because the length of Group 4 data is known
    // only once every row is coded.
    if (!file.seek(kHeadBytes)) {
        return rc::SeekFailed;
    }
    // The file holds the rows as scanned: every other row of a slot that
    // holds its rows twice.
    const int step = hasDoubledRows(s) ? 2 : 1;
    const uint32_t rows = static_cast<uint32_t>(s.Height / step);
    const std::size_t rowBytes = (static_cast<std::size_t>(s.Width) + 7) / 8;
    uint64_t dataBytes = 0;

    if (group4) {
        g4::PageEncoder encoder(s.Width);
        auto flush = [&]() {
            const auto code = encoder.pending();
            if (!file.write(code.data(), code.size())) {
                return false;
            }
            // Counted only after a successful write, so dataBytes stays equal to what lies in the
            // file behind the head.
            dataBytes += code.size();
            encoder.takePending();
            return true;
        };
        for (uint32_t y = 0; y < rows; ++y) {
            encoder.encodeRow(slotRowFromTop(s, static_cast<int>(y) * step));
            // flush runs only above the threshold, so this returns only when a write has failed.
            if (encoder.pending().size() > kFlushThreshold && !flush()) {
                return rc::WriteFailed;
            }
        }
        encoder.finish();
        // Unconditional, since the loop usually leaves codes below the threshold, and finish may
        // add to them.
        if (!flush()) {
            return rc::WriteFailed;
        }
    } else {
        std::vector<uint8_t> pending;
        pending.reserve(kFlushThreshold + rowBytes);
        for (uint32_t y = 0; y < rows; ++y) {
            const uint8_t* row = slotRowFromTop(s, static_cast<int>(y) * step);
            pending.insert(pending.end(), row, row + rowBytes);
            // The last row writes whatever is left, however little; with no rows the loop writes
            // nothing and the strip length stays 0.
            if (pending.size() > kFlushThreshold || y + 1 == rows) {
                if (!file.write(pending.data(), pending.size())) {
                    return rc::WriteFailed;
                }
                dataBytes += pending.size();
                pending.clear();
            }
        }
    }
    // The strip length is a 32-bit tag, so 4,294,967,295 bytes is the most it can state. The data
    // is already written by now; saveImage deletes the file on this failure.
    if (dataBytes > 0xFFFFFFFFu) {
        return rc::WriteFailed;
    }
    const auto head = tiffHead(s, rows, group4, static_cast<uint32_t>(dataBytes));
    if (!file.seek(0)) {
        return rc::SeekFailed;
    }
    return file.write(head.data(), head.size()) ? rc::Ok : rc::WriteFailed;
}

} // namespace tvx::kvscan::save
