/*
 * Checks the byte-order helpers against literal bytes, so that a reader and a writer with the same
 * mistake cannot hide it from each other. One 18-byte record serves the pointer, span and append
 * forms of the little-endian helpers; the big-endian ones have their own bytes. The bounded forms
 * are also tried at and just past the end, and with offsets near the top of the integer range.
 */
#include "platform/bytes/BigEndian.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The bytes of one record that holds every field kind, in file order.
constexpr std::array<uint8_t, 18> kRecord{0x34, 0x12,                                     // u16
                                          0xFE, 0xFF,                                     // i16 -2
                                          0x78, 0x56, 0x34, 0x12,                         // u32
                                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // u64
                                          0xAA, 0xBB};

// Reads each field from the fixed record, then writes the same values into an empty buffer and
// expects the identical 18 bytes.
TEST(LittleEndianTest, FieldsAtAPointerReadAndWriteFileOrder) {
    const uint8_t* p = kRecord.data();
    EXPECT_EQ(tvx::le::u16(p), 0x1234);
    EXPECT_EQ(tvx::le::i16(p + 2), -2);
    EXPECT_EQ(tvx::le::u32(p + 4), 0x12345678u);
    EXPECT_EQ(tvx::le::i32(p + 4), 0x12345678);
    EXPECT_EQ(tvx::le::u64(p + 8), 0x0102030405060708ull);
    // Unaligned: a field may start at any byte of a record.
    EXPECT_EQ(tvx::le::u32(p + 1), 0x78FFFE12u);

    std::array<uint8_t, 18> out{};
    tvx::le::put16(out.data(), 0x1234);
    tvx::le::put16(out.data() + 2, static_cast<uint16_t>(-2));
    tvx::le::put32(out.data() + 4, 0x12345678);
    tvx::le::put64(out.data() + 8, 0x0102030405060708ull);
    // The last two bytes belong to no field and are set by hand so that the whole arrays can be
    // compared.
    out[16] = 0xAA;
    out[17] = 0xBB;
    EXPECT_EQ(out, kRecord);
    // The temporary array lives until the end of the full expression, so its pointer is still
    // valid inside i32.
    EXPECT_EQ(tvx::le::i32(std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}.data()), -1);
}

TEST(LittleEndianTest, BoundedReadsAndWritesStopAtTheEnd) {
    const std::span<const uint8_t> bytes(kRecord);
    // Bytes 16 and 17 are the last two, so this field ends exactly at the end and still has to be
    // read.
    EXPECT_EQ(tvx::le::read16(bytes, 16), 0xBBAA);
    // Bytes 14 to 17 are 02 01 AA BB: the tail of the 64-bit field and the two loose bytes, again
    // ending exactly at 18.
    EXPECT_EQ(tvx::le::read32(bytes, 14), 0xBBAA0102u);
    EXPECT_EQ(tvx::le::read64(bytes, 8), 0x0102030405060708ull);
    EXPECT_EQ(tvx::le::readI16(bytes, 2), -2);
    EXPECT_EQ(tvx::le::readI32(bytes, 4), 0x12345678);

    // One byte short, past the end, and offsets that would wrap a sum.
    EXPECT_FALSE(tvx::le::read16(bytes, 17));
    EXPECT_FALSE(tvx::le::read32(bytes, 15));
    // 11 + 8 = 19, one more than the 18 bytes there are.
    EXPECT_FALSE(tvx::le::read64(bytes, 11));
    EXPECT_FALSE(tvx::le::readI32(bytes, 18));
    // Adding the 4 bytes to this offset would wrap round to 2 and seem to lie inside the record.
    EXPECT_FALSE(tvx::le::read32(bytes, std::numeric_limits<std::size_t>::max() - 1));
    EXPECT_FALSE(tvx::le::read16(std::span<const uint8_t>(), 0));

    std::array<uint8_t, 6> out{};
    EXPECT_TRUE(tvx::le::write32(out, 2, 0xDDCCBBAA));
    // 3 + 4 = 7 does not fit in 6 bytes. The final comparison also shows that the refused writes
    // left no partial bytes behind.
    EXPECT_FALSE(tvx::le::write32(out, 3, 0x11111111));
    EXPECT_FALSE(tvx::le::write64(out, 0, 1));
    EXPECT_TRUE(tvx::le::write16(out, 0, 0x0201));
    EXPECT_EQ(out, (std::array<uint8_t, 6>{0x01, 0x02, 0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(LittleEndianTest, FitsNeverWraps) {
    struct Case {
        uint64_t offset, count, size;
        bool fits;
    };
    const uint64_t big = std::numeric_limits<uint64_t>::max();
    // The edges: an empty range may start at the end (4, 0, 4) but not behind it (5, 0, 4). 2 +
    // big and big + 2 would both wrap to 1 and wrongly pass as a plain sum. The last case ends
    // exactly at the largest size and has to fit.
    for (const Case& c : {Case{0, 0, 0, true}, Case{0, 4, 4, true}, Case{1, 4, 4, false},
                          Case{4, 0, 4, true}, Case{5, 0, 4, false}, Case{2, big, 4, false},
                          Case{big, 2, 4, false}, Case{big - 1, 1, big, true}}) {
        EXPECT_EQ(tvx::le::fits(c.offset, c.count, c.size), c.fits)
            << c.offset << " + " << c.count << " in " << c.size;
    }
}

TEST(LittleEndianTest, AppendersBuildRecordsFrontToBack) {
    std::vector<uint8_t> bytes;
    tvx::le::append16(bytes, 0x1234);
    tvx::le::append16(bytes, static_cast<uint16_t>(-2));
    tvx::le::append32(bytes, 0x12345678);
    tvx::le::append64(bytes, 0x0102030405060708ull);
    bytes.push_back(0xAA);
    bytes.push_back(0xBB);
    EXPECT_EQ(bytes, std::vector<uint8_t>(kRecord.begin(), kRecord.end()));

    // The appenders also take a container of chars.
    std::string text = "II";
    tvx::le::append16(text, 42);
    tvx::le::append32(text, 8);
    // The length is given because the expected text holds NULs: 2 letters, 2 bytes for 42 and 4
    // bytes for 8 make 8.
    EXPECT_EQ(text, std::string("II\x2A\0\x08\0\0\0", 8));
}

// Reads and writes with the highest byte first; the reads at offset 1 and the 32-bit write at
// offset 2 show that fields need no alignment to their own size.
TEST(BigEndianTest, FieldsReadAndWriteMotorolaOrder) {
    const std::array<uint8_t, 8> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(tvx::be::u16(bytes.data()), 0x0102);
    EXPECT_EQ(tvx::be::u32(bytes.data() + 1), 0x02030405u);
    EXPECT_EQ(tvx::be::u64(bytes.data()), 0x0102030405060708ull);

    std::array<uint8_t, 8> out{};
    tvx::be::put16(out.data(), 0x0102);
    tvx::be::put32(out.data() + 2, 0x03040506);
    tvx::be::put16(out.data() + 6, 0x0708);
    EXPECT_EQ(out, bytes);
    tvx::be::put64(out.data(), 0x1112131415161718ull);
    EXPECT_EQ(out, (std::array<uint8_t, 8>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
}

} // namespace
