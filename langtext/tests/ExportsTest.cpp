// The two exports at the edges of the table and of the caller's buffer.

#include "langtext/include/kvlang32.h"
#include "platform/bstr/BStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string text(uint32_t index) {
    tvx::BStrPtr bytes(GetLangText(index));
    return tvx::bstrBytes(bytes.get());
}

TEST(GetLangText, ReturnsAByteStringOfTheCellWithItsLength) {
    tvx::BStrPtr first(GetLangText(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tvx_bstr_len(first.get()), 8u);
    EXPECT_STREQ(first.get(), "&Drucken");
    EXPECT_EQ(text(1), "&Print");
}

TEST(GetLangText, LastCellIsTheDutchXAndEverythingPastItIsNull) {
    EXPECT_EQ(text(17639), "x");
    EXPECT_EQ(GetLangText(17640), nullptr);
    EXPECT_EQ(GetLangText(65541), nullptr); // only the _ext variant drops the high word
    EXPECT_EQ(GetLangText(4294967295u), nullptr);
}

TEST(GetLangText, EmptyRowsAreNullInEveryColumn) {
    for (uint32_t row : {468u, 469u, 470u, 509u}) {
        for (uint32_t column = 0; column < 9; ++column) {
            EXPECT_EQ(GetLangText(row * 9 + column), nullptr) << row << "/" << column;
        }
    }
    EXPECT_NE(tvx::BStrPtr(GetLangText(467 * 9)), nullptr);
    EXPECT_NE(tvx::BStrPtr(GetLangText(471 * 9 + 8)), nullptr);
}

TEST(GetLangText, EveryCallHandsOutItsOwnCopy) {
    tvx::BStrPtr a(GetLangText(1));
    tvx::BStrPtr b(GetLangText(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a.get(), b.get());
    a.get()[0] = 'Z';
    EXPECT_EQ(text(1), "&Print");
}

struct ExtCase {
    uint32_t index;
    int32_t size;
    int32_t result;
    const char* buffer; // expected buffer start; null: untouched
};

TEST(GetLangTextExt, CopiesCutsAndLeavesTheBufferAloneWhereItMust) {
    const ExtCase cases[] = {
        {1, 100, 6, "&Print"},
        {1, 7, 6, "&Print"},
        {1, 6, 5, "&Prin"},
        {1, 4, 3, "&Pr"},
        {1, 1, 0, ""},
        {0x10000u + 1, 100, 6, "&Print"},        // the high word is ignored
        {65541, 100, 8, "\xC1\xD0\xD3\xA1(&P)"}, // cell 5: simplified Chinese of text 1
        {3, 2, 1, "\x88"},                       // cut inside a double-byte character
        {4212, 100, 0, nullptr},                 // empty row
        {17640, 100, 0, nullptr},                // past the table
        {0xFFFFFFFFu, 100, 0, nullptr},          // low word 65535: past the table
        {1, 0, 0, nullptr},                      // no room even for the NUL
        {1, -5, 0, nullptr},
    };
    for (const auto& c : cases) {
        char buffer[128];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(GetLangText_ext(c.index, buffer, c.size), c.result) << c.index << "/" << c.size;
        if (c.buffer == nullptr) {
            EXPECT_EQ(buffer[0], '#') << c.index << "/" << c.size;
        } else {
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(c.result)), c.buffer);
            EXPECT_EQ(buffer[c.result], '\0');
            EXPECT_EQ(buffer[c.result + 1], '#') << "wrote past the NUL";
        }
    }
}

TEST(GetLangTextExt, NullBufferIsRefused) {
    EXPECT_EQ(GetLangText_ext(1, nullptr, 100), 0);
}

} // namespace
