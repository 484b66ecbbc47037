// The settings records at the export boundary: sizes checked, fields taken
// in their byte order, the page information handed out.

#include "imaging/core/palvera/tests/LayeredFixtures.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using palvera::PVCompressionParams;
using palvera::PVDecompressionParams;

namespace {

std::array<uint8_t, 28> decompressionBytes(std::initializer_list<int32_t> fields) {
    std::array<uint8_t, 28> b{};
    std::size_t at = 0;
    for (int32_t v : fields) {
        tvx::le::put32(b.data() + at, static_cast<uint32_t>(v));
        at += 4;
    }
    return b;
}

class SettingsRecords : public LayeredTest {};

} // namespace

TEST_F(SettingsRecords, DefaultsAtLibraryStart) {
    const auto c = palvera::compressionSettings().toBytes();
    const uint32_t expected[20] = {80, 1,     128, 50, 201,   8,   0,   4,  34692, 3,
                                   42, 34692, 3,   42, 34692, 112, 159, 44, 1024,  0};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(tvx::le::u32(c.data() + 4 * i), expected[i]) << "field " << i;
    }
    EXPECT_EQ(palvera::decompressionSettings().toBytes(),
              decompressionBytes({28, -1, 1, 1, 1, 0, 0}));
    std::array<uint8_t, 68> info{};
    info[0] = 68;
    EXPECT_EQ(KVPVInfo(info.data()), -6);
    EXPECT_EQ(tvx::le::u32(info.data()), 68u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + 4)), "v2.51");
}

TEST_F(SettingsRecords, WrongSizesAreRefusedAndChangeNothing) {
    // Decompression: a first field of 32 is refused.
    EXPECT_EQ(KVSetPVDecompression(decompressionBytes({32, 0, 0, 0, 0, 1, 1}).data()), -509);
    EXPECT_EQ(palvera::decompressionSettings().thumbnail, 0);
    EXPECT_EQ(palvera::decompressionSettings().bitonal, 1);
    // Compression: sizes beside 80.
    for (uint32_t size : {0u, 79u, 81u, 28u}) {
        PVCompressionParams p;
        p.size = size;
        p.thumbnailWidth = 7;
        EXPECT_EQ(KVSetPVCompression(p.toBytes().data()), -509) << size;
    }
    EXPECT_EQ(palvera::compressionSettings().thumbnailWidth, 112u);
    // Information: the size field must be 68; nothing is written otherwise.
    std::array<uint8_t, 68> info{};
    info[0] = 64;
    EXPECT_EQ(KVPVInfo(info.data()), -509);
    EXPECT_EQ(info[4], 0);
    // A null record is an argument error, not a crash.
    EXPECT_EQ(KVSetPVCompression(nullptr), -3);
    EXPECT_EQ(KVSetPVDecompression(nullptr), -3);
    EXPECT_EQ(KVPVInfo(nullptr), -3);
}

TEST_F(SettingsRecords, FieldsAreTakenInTheirByteOrder) {
    EXPECT_EQ(KVSetPVDecompression(decompressionBytes({28, 90, 0, 1, 0, 1, 5}).data()), 1);
    const PVDecompressionParams& d = palvera::decompressionSettings();
    EXPECT_EQ(d.rotation, 90);
    EXPECT_EQ(d.bitonal, 0);
    EXPECT_EQ(d.background, 1);
    EXPECT_EQ(d.foreground, 0);
    EXPECT_EQ(d.thumbnail, 1);
    EXPECT_EQ(d.infoValid, 5);

    std::array<uint8_t, 80> c{};
    for (uint32_t i = 0; i < 20; ++i) {
        tvx::le::put32(c.data() + 4 * i, 1000 + i);
    }
    tvx::le::put32(c.data(), 80);
    EXPECT_EQ(KVSetPVCompression(c.data()), 1);
    EXPECT_EQ(palvera::compressionSettings().toBytes(), c);
    EXPECT_EQ(palvera::compressionSettings().maskCompression, 1007u);
    EXPECT_EQ(palvera::compressionSettings().thumbnailBytes, 1018u);
}

TEST_F(SettingsRecords, PageInformationOfTheLastDecodedPage) {
    const int16_t slot = makeColourPage(96, 64);
    const auto file = path("info.tif");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), 1);
    ASSERT_GT(KVLoadImage(nullptr, file.c_str(), 1), 0);

    // With the info-valid field left at 0 the record is filled and -6
    // answered; with a positive value 1.
    std::array<uint8_t, 68> info{};
    info[0] = 68;
    EXPECT_EQ(KVPVInfo(info.data()), -6);
    EXPECT_EQ(tvx::le::u32(info.data() + 24), 103u); // colour type
    EXPECT_EQ(tvx::le::u32(info.data() + 64), 0u);   // the last field
    ASSERT_EQ(setDecompression(1, 1, 1, 0, 1), 1);
    std::array<uint8_t, 68> again{};
    again[0] = 68;
    EXPECT_EQ(KVPVInfo(again.data()), 1);
    EXPECT_EQ(again, info);
    EXPECT_EQ(tvx::le::i32(info.data() + 32), -1); // mask present
    EXPECT_GT(tvx::le::u32(info.data() + 36), 0u); // mask bytes
}
