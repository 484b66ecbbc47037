// PCX files (save formats 5 and 7): one bilevel plane, 1 bits white.

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/save/BilevelWriters.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tvx::kvscan::save {

namespace {

constexpr int kFaxWidth = 1548;
constexpr int kFaxHeightLimit = 2216;
constexpr std::size_t kFlushThreshold = 39656;

// Page sizes (before resampling) whose fitted height is held to the limit.
constexpr std::array<std::pair<int, int>, 8> kFaxPageSizes = {{
    {1600, 2348},
    {1600, 2476},
    {3200, 4697},
    {3200, 4953},
    {1728, 2303},
    {1728, 2431},
    {3296, 4697},
    {3296, 4953},
}};

// The window's minimum corner stays 0 and its maximum is inclusive, so a width of 1548 is stored
// as 1547. Palette entry 1 is white, which is why codeRow inverts the slot's bits.
std::array<uint8_t, 128> pcxHeader(const ImageSlot& s, int width, int height,
                                   std::size_t lineBytes) {
    std::array<uint8_t, 128> h{};
    h[0] = 10; // manufacturer
    h[1] = 5;  // version
    h[2] = 1;  // run-length encoding
    h[3] = 1;  // bits per pixel
    le::put16(h.data() + 8, static_cast<uint32_t>(width - 1));
    le::put16(h.data() + 10, static_cast<uint32_t>(height - 1));
    le::put16(h.data() + 12, s.DpiX);
    le::put16(h.data() + 14, s.DpiY);
    // 16-colour palette: entry 0 black, entry 1 white.
    h[16 + 3] = h[16 + 4] = h[16 + 5] = 255;
    h[65] = 1; // planes
    le::put16(h.data() + 66, static_cast<uint32_t>(lineBytes));
    le::put16(h.data() + 126, s.PcxHeaderWord);
    return h;
}

bool getBit(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
void setBit(uint8_t* row, int x) {
    row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

// Codes one row (1 = black, as in the slot) into `out`.
void codeRow(const uint8_t* row, std::size_t rowBytes, std::vector<uint8_t>& out) {
    std::size_t i = 0;
    while (i < rowBytes) {
        const uint8_t b = static_cast<uint8_t>(~row[i]);
        std::size_t run = 1;
        // A run stops at 63 because its count shares a byte with the two marker bits: 100 white
        // bytes become FF FF (63 of them) and E5 FF (the other 37).
        while (i + run < rowBytes && run < 63 && static_cast<uint8_t>(~row[i + run]) == b) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0xC0 + run));
            out.push_back(b);
        } else if ((b & 0xC0) == 0xC0) {
            // A single byte with both top bits set would be read as a run count, so it is written
            // as a run of one: C0 becomes C1 C0.
            out.push_back(0xC1);
            out.push_back(b);
        } else {
            out.push_back(b);
        }
        i += run;
    }
    if (rowBytes % 2) {
        out.push_back(0); // the byte that makes the line even
    }
}

// Nearest-neighbour resampling of one row with integer error terms.
void resampleRow(const uint8_t* src, int srcWidth, uint8_t* dst, int dstWidth) {
    std::memset(dst, 0, (static_cast<std::size_t>(dstWidth) + 7) / 8);
    int error = 0;
    int s = -1; // before the first source bit
    for (int x = 0; x < dstWidth; ++x) {
        if (dstWidth < srcWidth) {
            // Shrinking steps s forward before each read, so 5 pixels reduced to 3 take source
            // pixels 1, 3 and 4. Pixels passed over are dropped, even black ones.
            error -= srcWidth;
            while (error < 0) {
                ++s;
                error += dstWidth;
            }
        } else {
            error += srcWidth;
            if (error >= dstWidth) {
                error -= dstWidth;
                ++s;
            }
        }
        // When widening, s can still be -1 here, which would read the byte before the row. With
        // the clamp, 2 pixels widened to 4 take source pixels 0, 0, 0 and 1.
        if (getBit(src, std::clamp(s, 0, srcWidth - 1))) {
            setBit(dst, x);
        }
    }
}

} // namespace

FaxSize fittedFaxSize(int width, int height) {
    FaxSize size{width, height};
    if (width != kFaxWidth) {
        // The product is formed in 64 bits so that a tall page cannot overflow before the
        // division, which rounds down.
        size.height = static_cast<int>(static_cast<int64_t>(height) * kFaxWidth / width);
        size.width = kFaxWidth;
    }
    for (auto [w, h] : kFaxPageSizes) {
        // The table is matched against the size before fitting, and only a height still over the
        // limit is cut. 1600 x 2348 first becomes 1548 x 2271, then 1510 x 2216; 1600 x 2400 is
        // not listed and stays at 1548 x 2322.
        if (w == width && h == height && size.height > kFaxHeightLimit) {
            size.width =
                static_cast<int>(static_cast<int64_t>(size.width) * kFaxHeightLimit / size.height);
            size.height = kFaxHeightLimit;
        }
    }
    return size;
}

int16_t writePcx(OpenFile& file, const ImageSlot& s, bool fitted) {
    // The file holds the rows as scanned: every other row of a slot that
    // holds its rows twice (its header carries the nominal resolutions).
    const int step = hasDoubledRows(s) ? 2 : 1;
    const int srcWidth = s.Width;
    const int srcHeight = s.Height / step;
    const FaxSize size = fitted ? fittedFaxSize(srcWidth, srcHeight) : FaxSize{srcWidth, srcHeight};
    // The header stores width - 1 and height - 1 in 16 bits, so an empty page would wrap around
    // and a larger one would be truncated.
    if (size.width < 1 || size.height < 1 || size.width > 0xFFFF || size.height > 0xFFFF) {
        return rc::Unsupported;
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(size.width) + 7) / 8;
    const std::size_t lineBytes = rowBytes + rowBytes % 2;
    const auto header = pcxHeader(s, size.width, size.height, lineBytes);
    if (!file.write(header.data(), header.size())) {
        return rc::WriteFailed;
    }
    // False for every unfitted save, and for a fitted page already 1548 wide; the rows are then
    // copied bit for bit.
    const bool resample = size.width != srcWidth || size.height != srcHeight;
    std::vector<uint8_t> row(rowBytes);
    std::vector<uint8_t> out;
    // A row codes to at most two bytes for each of its bytes plus the pad byte, so a buffer just
    // under the threshold takes one more row without reallocating.
    out.reserve(kFlushThreshold + 2 * lineBytes + 2);

    // Vertical stepping of the resampling.
    int error = std::abs(size.height - srcHeight) / 2;
    int source = 0;
    for (int y = 0; y < size.height; ++y) {
        if (!resample) {
            std::memcpy(row.data(), slotRowFromTop(s, y * step), rowBytes);
        } else if (source >= srcHeight) {
            std::fill(row.begin(), row.end(), 0xFF); // past the last source row: black
        } else {
            resampleRow(slotRowFromTop(s, source * step), srcWidth, row.data(), size.width);
        }
        if (resample) {
            if (size.height < srcHeight) {
                error -= srcHeight;
                while (error < 0) {
                    ++source;
                    error += size.height;
                }
            } else {
                error += srcHeight;
                if (error >= size.height) {
                    error -= size.height;
                    ++source;
                }
            }
        }
        codeRow(row.data(), rowBytes, out);
        // The last row forces a write, so nothing is left pending after the loop.
        if (out.size() > kFlushThreshold || y + 1 == size.height) {
            if (!file.write(out.data(), out.size())) {
                return rc::WriteFailed;
            }
            out.clear();
        }
    }
    return rc::Ok;
}

} // namespace tvx::kvscan::save
