/*
 * Checks the tag import end to end: strings builds the tag data, tiffWith wraps it in a minimal
 * TIFF, and the fixture writes that to a temporary file and runs TIFFHeaderImport on it. field
 * then reads one text field back from the record. The tests cover where keys land, how long values
 * and the date and time are handled across tags, and which files are refused with which code.
 */
#include "imaging/core/tiffheader/TiffHeaderImport.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace tvx::kvscan;
using namespace tvx::kvscan::tiffheader;
using tvx::test::TempDir;

namespace {

// Ends each item with a zero byte, so an empty last item yields an empty key, which ends the
// parser's walk.
std::string strings(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items) {
        s += i;
        s.push_back('\0');
    }
    return s;
}

// A little-endian TIFF whose first directory (at `ifd`) holds one tag
// 33846 per data block; `count` overrides the count of the first.
std::string tiffWith(const std::vector<std::string>& blocks, uint32_t ifd = 8, int64_t count = -1) {
    std::string f(ifd, '\0');
    f[0] = 'I';
    f[1] = 'I';
    f[2] = 42;
    tvx::le::put32(reinterpret_cast<uint8_t*>(f.data()) + 4, ifd);
    // Two bytes of entry count, 12 per entry and four zero bytes for the next directory: one block
    // at ifd 8 puts its data at 8 + 18 = 26.
    const std::size_t dirBytes = 2 + 12 * blocks.size() + 4;
    f.resize(ifd + dirBytes);
    tvx::le::put16(reinterpret_cast<uint8_t*>(f.data()) + ifd,
                   static_cast<uint16_t>(blocks.size()));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        auto* e = reinterpret_cast<uint8_t*>(f.data()) + ifd + 2 + 12 * i;
        tvx::le::put16(e, kHeaderTag);
        tvx::le::put16(e + 2, 1);
        tvx::le::put32(e + 4,
                       static_cast<uint32_t>(i == 0 && count >= 0 ? count : blocks[i].size()));
        // Taken before the block is appended, so the file size is the offset where that block will
        // start.
        tvx::le::put32(e + 8, static_cast<uint32_t>(f.size()));
        f += blocks[i];
    }
    return f;
}

std::string field(const std::array<uint8_t, kRecordBytes>& r, int i) {
    std::string s(reinterpret_cast<const char*>(r.data()) + i * kFieldBytes, kFieldBytes);
    // In a field of spaces only, find_last_not_of gives npos; adding 1 wraps to 0 and the result
    // is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class TiffHeaderTest : public ::testing::Test {
  protected:
    TempDir dir;
    int16_t import(const std::string& bytes, std::array<uint8_t, kRecordBytes>& r) {
        return TIFFHeaderImport(dir.write("in.tif", bytes).string().c_str(), r.data());
    }
};

TEST_F(TiffHeaderTest, KeysGoToTheirFields) {
    std::array<uint8_t, kRecordBytes> r{};
    ASSERT_EQ(import(tiffWith({strings({"CNUM", "4711", "ANGLE", "90", "SITE", "B", ""})}), r), 1);
    EXPECT_EQ(field(r, 0), "4711");
    EXPECT_EQ(field(r, 3), "B");
    for (int i : {1, 2, 4, 5, 6}) {
        EXPECT_EQ(field(r, i), "") << i;
    }
    // The directory at 300 lies apart from the header, so the import reads it separately instead
    // of using the bytes behind the header.
    ASSERT_EQ(import(tiffWith({strings({"INVNO", "I-1", "RETNO", "R-2", "X", "x", "Y", "y", "Z",
                                        "z", "CREATED_USER", "anna", "CREATED_TIME", "10:15"})},
                              300),
                     r),
              1);
    EXPECT_EQ(field(r, 1), "I-1");
    EXPECT_EQ(field(r, 2), "R-2");
    EXPECT_EQ(field(r, 3), "x");
    EXPECT_EQ(field(r, 4), "y"); // the third unnamed key is not kept
    EXPECT_EQ(field(r, 5), "anna");
    EXPECT_EQ(field(r, 6), "10:15");
}

TEST_F(TiffHeaderTest, DateAndTimeJoinAndLongValuesAreCut) {
    std::array<uint8_t, kRecordBytes> r{};
    const std::string date(70, 'D');
    ASSERT_EQ(import(tiffWith({strings({"CREATED_DATE", "2001-05-04", "CREATED_TIME", "10:15",
                                        "CNUM", std::string(300, 'n')})}),
                     r),
              1);
    EXPECT_EQ(field(r, 6), "2001-05-04 10:15");
    EXPECT_EQ(field(r, 0), std::string(256, 'n'));
    EXPECT_EQ(r[256], ' '); // the next field is not overrun
    // The 70 characters of the date come back as 63, ahead of the space and the time.
    ASSERT_EQ(import(tiffWith({strings({"CREATED_DATE", date, "CREATED_TIME", "T"})}), r), 1);
    EXPECT_EQ(field(r, 6), std::string(63, 'D') + " T");
    // A later tag starts afresh but keeps the date found before.
    ASSERT_EQ(import(tiffWith({strings({"CREATED_DATE", "d1", "CNUM", "1"}),
                               strings({"CREATED_TIME", "t2"})}),
                     r),
              1);
    EXPECT_EQ(field(r, 0), "");
    EXPECT_EQ(field(r, 6), "d1 t2");
}

TEST_F(TiffHeaderTest, CountsFilesAndRefusals) {
    std::array<uint8_t, kRecordBytes> r{};
    // The count ends inside the key "INVNO": the walk stops before it.
    const std::string data = strings({"CNUM", "1", "INVNO", "2"});
    // Nine bytes cover CNUM and its value with their zeros (5 + 2) and the letters IN of the next
    // key.
    ASSERT_EQ(import(tiffWith({data}, 8, 9), r), 1);
    EXPECT_EQ(field(r, 0), "1");
    EXPECT_EQ(field(r, 1), "");

    // No tag: the record is left as it was.
    r.fill('#');
    std::string plain = tiffWith({});
    // Without an entry parseHeaderData is never called, so the fill survives.
    ASSERT_EQ(import(plain, r), 1);
    EXPECT_EQ(r[0], '#');
    EXPECT_EQ(import("MM\0*\0\0\0\x08" + std::string(20, '\0'), r), rc::BadFileStructure);
    // Three bytes are fewer than the eight of a TIFF header.
    EXPECT_EQ(import("II*", r), rc::ReadFailed);
    std::string farIfd = tiffWith({});
    tvx::le::put32(reinterpret_cast<uint8_t*>(farIfd.data()) + 4, 1u << 30);
    EXPECT_EQ(import(farIfd, r), rc::SeekFailed);
    std::string farData = tiffWith({"CNUM"});
    // 8 bytes of header, 2 of entry count and 8 into the first entry lead to its data offset.
    tvx::le::put32(reinterpret_cast<uint8_t*>(farData.data()) + 8 + 2 + 8, 1u << 30);
    EXPECT_EQ(import(farData, r), rc::SeekFailed);
    EXPECT_EQ(TIFFHeaderImport((dir / "none.tif").string().c_str(), r.data()), rc::OpenFailed);
}

} // namespace
