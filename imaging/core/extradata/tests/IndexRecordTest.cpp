/*
 * Checks the packing of index records in memory, without any page file. Records are built in the
 * unpacked 1,592-byte form, packed, compared with the expected bytes and unpacked again. Damaged
 * packed input must answer a code.
 */
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/common/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tvx::kvscan;

namespace {

// The identification takes the first 256 bytes and field f starts at 256 * (f + 1), so no string
// may exceed 256 bytes. The tail is numbered 1 to 56, which makes a shifted or lost byte visible.
std::vector<uint8_t> record(const std::string& ident, const std::string fields[5]) {
    std::vector<uint8_t> r(kIndexRecordBytes, ' ');
    std::memcpy(r.data(), ident.data(), ident.size());
    for (int f = 0; f < 5; ++f) {
        std::memcpy(r.data() + 256 * (f + 1), fields[f].data(), fields[f].size());
    }
    for (std::size_t i = 0; i < kIndexTailBytes; ++i) {
        r[kIndexTailOffset + i] = static_cast<uint8_t>(i + 1);
    }
    return r;
}

TEST(IndexRecord, PacksTrimmedFieldsAndTail) {
    const std::string fields[5] = {"Invoice", "4711", "", "Smith", std::string(256, 'x')};
    auto r = record("Torvanex2000 5.0 _KV-IMAGE_", fields);
    std::vector<uint8_t> packed(kPackedIndexMaxBytes + 10, 0xEE);
    int n = PackIndexData(packed.data(), r.data());
    // The escape before 4711 needs all three digits, since \0 followed by 47 would be read as the
    // single octal escape \047. The 49 bytes end with the NUL after Smith.
    std::string expected =
        std::string("Torvanex2000 5.0 _KV-IMAGE_\0\2Invoice\0004711\0\0Smith\0", 49) +
        std::string(255, 'x') + '\0';
    ASSERT_EQ(n, static_cast<int>(expected.size() + kIndexTailBytes));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packed.data()), expected.size()), expected);
    EXPECT_EQ(packed[expected.size()], 1);
    EXPECT_EQ(packed[expected.size() + 55], 56);

    std::vector<uint8_t> back(kIndexRecordBytes, 0);
    ASSERT_EQ(UnpackIndexData(back.data(), packed.data(), static_cast<std::size_t>(n)), 1);
    // Field3 comes back as 256 blanks; Field5 keeps only its first 255 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.data()) + 768, 256), std::string(256, ' '));
    EXPECT_EQ(back[1280 + 254], 'x');
    EXPECT_EQ(back[1280 + 255], ' ');
    EXPECT_EQ(0, std::memcmp(back.data() + kIndexTailOffset, r.data() + kIndexTailOffset, 56));
    // Stops one byte short of Field5's end, because its 256th 'x' came back as a blank.
    EXPECT_EQ(0, std::memcmp(back.data(), r.data(), 1280 + 255));
}

TEST(IndexRecord, RefusesIdentificationWithoutMarker) {
    const std::string fields[5] = {"a", "b", "c", "d", "e"};
    std::vector<uint8_t> out(kPackedIndexMaxBytes);
    EXPECT_EQ(PackIndexData(out.data(), record("Some program", fields).data()), rc::BadArgument);
    EXPECT_EQ(PackIndexData(out.data(), record("", fields).data()), rc::BadArgument);
}

// A version 1 record has no valid Side, so unpacking zeroes those two bytes whatever the packed
// tail holds.
TEST(IndexRecord, UnpackingVersionOneClearsSide) {
    const std::string fields[5] = {"a", "b", "c", "d", "e"};
    auto r = record("X _KV-IMPORT_", fields);
    std::vector<uint8_t> packed(kPackedIndexMaxBytes);
    int n = PackIndexData(packed.data(), r.data());
    packed[14] = 1; // version byte after "X _KV-IMPORT_\0"
    std::vector<uint8_t> back(kIndexRecordBytes);
    ASSERT_EQ(UnpackIndexData(back.data(), packed.data(), static_cast<std::size_t>(n)), 1);
    EXPECT_EQ(back[kIndexSideOffset], 0);
    EXPECT_EQ(back[kIndexSideOffset + 1], 0);
    // The value 52 is tail byte 51, so Side starts at tail byte 52.
    EXPECT_EQ(back[kIndexSideOffset - 1], 52); // the byte before Side is kept
}

// The lengths are given explicitly because the literals contain NULs. The last BadExtraData case
// has a tail of 55 bytes, one too few; with 56 the same record is accepted.
TEST(IndexRecord, UnpackingHostileDataAnswersCodes) {
    std::vector<uint8_t> out(kIndexRecordBytes);
    struct Case {
        std::string packed;
        int16_t expected;
    } cases[] = {
        {std::string("\0_KV", 4), rc::NotFound},
        {std::string("NO MARK\0\2", 9), rc::NotFound},
        {std::string("A_KV\0\7", 6), rc::BadRecord},
        {std::string("A_KV\0", 5), rc::BadExtraData},
        {std::string("A_KV\0\2f1\0f2\0", 12), rc::BadExtraData},
        {std::string("A_KV\0\2\0\0\0\0\0", 11) + std::string(55, 'z'), rc::BadExtraData},
        {std::string("A_KV\0\2\0\0\0\0\0", 11) + std::string(56, 'z'), rc::Ok},
        {std::string(300, 'K'), rc::NotFound},
    };
    // The packed length is printed on failure and differs for each case, so it identifies the one
    // that failed.
    for (const Case& c : cases) {
        EXPECT_EQ(UnpackIndexData(out.data(), reinterpret_cast<const uint8_t*>(c.packed.data()),
                                  c.packed.size()),
                  c.expected)
            << c.packed.size();
    }
}

} // namespace
