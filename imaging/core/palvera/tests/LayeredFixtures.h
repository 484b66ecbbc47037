#pragma once
// Slots for the layered binding's tests, made by code: a bilevel text page,
// a grey and a colour page with text over a tint, a photo-like area and
// coloured headings, and the measures the tests compare them by.

#include "imaging/core/g4/tests/support/SamplePages.h"
#include "imaging/core/load/tests/LoadFixtures.h"
#include "imaging/core/palvera/PvCallbacks.h"
#include "imaging/core/palvera/PvPageMarks.h"
#include "imaging/core/palvera/PvRecords.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include "codec/include/pvcodec.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace tvx::kvscan::test {

// Red, green and blue of the colour fixture at (x, y).
struct Rgb {
    uint8_t r, g, b;
};
inline Rgb colourPagePixel(int x, int y, int width, int height) {
    // Paper with a light warm tint.
    Rgb c{250, 244, 226};
    // A photo-like area: smooth gradients in the lower right quarter.
    if (x > width / 2 && y > height / 2) {
        c = Rgb{static_cast<uint8_t>(40 + 200 * (x - width / 2) / (width / 2)),
                static_cast<uint8_t>(60 + 150 * (y - height / 2) / (height / 2)),
                static_cast<uint8_t>(120 + 60 * ((x + y) % 64) / 64)};
    }
    // A red heading bar with white gaps, and lines of dark blue "text".
    if (y >= 8 && y < 24 && x >= 8 && x < width / 2 && (x / 6) % 4 != 3) {
        c = Rgb{200, 20, 30};
    }
    if (y >= 40 && y < height / 2 && (y % 16) < 9 && x >= 8 && x < width - 8 &&
        ((x / 3) * 7 + y / 16) % 5 != 0) {
        c = Rgb{20, 20, 90};
    }
    return c;
}

// A 24-bit slot (bytes blue, green, red in memory).
inline int16_t makeColourPage(int width, int height, int xdpi = 300, int ydpi = 300) {
    const int16_t slot = KVCreateImage_Ext(nullptr, width, height, xdpi, ydpi, nullptr, 0, 8, 3);
    const ImageSlot& s = *usedSlot(slot);
    for (int y = 0; y < s.Height; ++y) {
        uint8_t* row = slotRowFromTop(s, y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourPagePixel(x, y, width, height);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return slot;
}

// A grey slot (one sample of 8 bits, held as three equal bytes).
inline int16_t makeGreyPage(int width, int height) {
    const int16_t slot = KVCreateImage_Ext(nullptr, width, height, 300, 300, nullptr, 0, 8, 1);
    const ImageSlot& s = *usedSlot(slot);
    for (int y = 0; y < s.Height; ++y) {
        uint8_t* row = slotRowFromTop(s, y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourPagePixel(x, y, width, height);
            const auto v = static_cast<uint8_t>((c.r * 299 + c.g * 587 + c.b * 114) / 1000);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return slot;
}

// Peak signal-to-noise ratio of two 24-bit slots of one size, in dB, over
// the whole page or the columns x0..x1 - 1 of rows y0..y1 - 1.
inline double psnr(int16_t a, int16_t b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    const ImageSlot& sa = *usedSlot(a);
    const ImageSlot& sb = *usedSlot(b);
    x1 = x1 < 0 ? sa.Width : x1;
    y1 = y1 < 0 ? sa.Height : y1;
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* ra = slotRowFromTop(sa, y);
        const uint8_t* rb = slotRowFromTop(sb, y);
        for (int i = 3 * x0; i < 3 * x1; ++i) {
            const double d = static_cast<double>(ra[i]) - rb[i];
            sum += d * d;
        }
    }
    const double mse = sum / (3.0 * (x1 - x0) * (y1 - y0));
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The settings records as a client hands them over.
inline int16_t setDecompression(int bitonal, int background, int foreground, int thumbnail,
                                int infoValid = 1) {
    palvera::PVDecompressionParams p;
    p.bitonal = bitonal;
    p.background = background;
    p.foreground = foreground;
    p.thumbnail = thumbnail;
    p.infoValid = infoValid;
    return KVSetPVDecompression(p.toBytes().data());
}

inline palvera::PVInfo pageInfo() {
    std::array<uint8_t, 68> bytes{};
    bytes[0] = 68;
    KVPVInfo(bytes.data());
    palvera::PVInfo info;
    auto u = [&bytes](std::size_t at) {
        return get32(std::string(bytes.begin(), bytes.end()), at);
    };
    info.headerBytes = u(20);
    info.colourType = u(24);
    info.bitsPerSample = u(28);
    info.maskPresent = static_cast<int32_t>(u(32));
    info.maskBytes = u(36);
    info.backgroundPresent = static_cast<int32_t>(u(40));
    info.backgroundBytes = u(44);
    info.foregroundPresent = static_cast<int32_t>(u(48));
    info.foregroundBytes = u(52);
    info.thumbnailPresent = static_cast<int32_t>(u(56));
    info.thumbnailBytes = u(60);
    return info;
}

// A page the codec writes alone, from lines of its input colour type.
struct CodecPage {
    int colourType = IPV_Colour_Grey;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> lines;
};

// Writes `page` through the codec into `file`; with `marked` the page then
// gets kvscan's marks and tail page, so the loader takes it. False when
// anything fails.
inline bool writeCodecPage(const std::string& file, const CodecPage& page, bool marked) {
    auto opened = createFile(file);
    if (!opened) {
        return false;
    }
    palvera::PageOutput out;
    out.file = palvera::CodecFile::held(*opened);
    IPV_CompressProcess* h = nullptr;
    IPV_Compress_StartProcess(&h, &palvera::PVAllocate, nullptr);
    IPV_Compress_SetCallback(h, IPV_Callback_Write, reinterpret_cast<void*>(&palvera::PVWriteFile));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &out);
    for (auto [id, v] :
         {std::pair{IPV_Prop_BufferSize, 65536}, std::pair{IPV_Prop_Width, page.width},
          std::pair{IPV_Prop_Lines, page.height}, std::pair{IPV_Prop_ColourType, page.colourType},
          std::pair{IPV_Prop_MaskCompression, 4},
          std::pair{IPV_Prop_ThumbnailCompression, 34692}}) {
        IPV_Compress_SetProp(h, id, v);
    }
    int r = 0;
    for (int y = 0; y < page.height && r == 0; ++y) {
        r = IPV_Compress_Compress(h, page.lines.data() + static_cast<std::size_t>(y) * page.stride,
                                  nullptr, 1);
    }
    IPV_Compress_EndProcess(h);
    if (r != 0) {
        return false;
    }
    if (!marked) {
        return true;
    }
    palvera::FirstDirectory dir;
    const tiff::ReadAt read = [&opened](uint64_t at, void* b, std::size_t n) {
        return opened->readAt(at, b, n);
    };
    if (palvera::readFirstDirectory(read, dir) != 1) {
        return false;
    }
    const uint32_t tail = palvera::tailPosition(out.endOfData);
    for (const palvera::ChangedBytes& c : palvera::kvscanMarks(dir, tail, std::nullopt)) {
        if (c.length != 0 && !opened->writeAt(c.at, c.codecBytes.data(), c.length)) {
            return false;
        }
    }
    const auto tailPage = palvera::buildTailPage(tail, palvera::emptyExtraData());
    return opened->writeAt(tail, tailPage.data(), tailPage.size());
}

// Every test starts from the library's default settings.
class LayeredTest : public SlotTest {
  protected:
    void SetUp() override {
        SlotTest::SetUp();
        palvera::ResetPVSettings();
    }
    void TearDown() override {
        palvera::ResetPVSettings();
        SlotTest::TearDown();
    }
    tvx::test::TempDir dir_{"tvx-layered"};
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string bytesOf(const std::string& file) const { return tvx::test::TempDir::read(file); }
};

} // namespace tvx::kvscan::test
