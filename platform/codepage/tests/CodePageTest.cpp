#include "platform/codepage/CodePage.h"
#include "platform/codepage/Cp1252.h"

#include <gtest/gtest.h>

using namespace tvx::codepage;

TEST(CodePage, RoundTripsEachColumnCodePage) {
    struct Case {
        int codePage;
        std::string utf8;
    };
    const Case cases[] = {
        {1252, "Sprache wählen – €"},
        {932, "印刷(&P) ファイル読み取りエラー ｶﾅ"},
        {950, "讀取 /$ 檔案時出現錯誤"},
        {936, "读取 /$ 档案时出现错误"},
    };
    for (const auto& c : cases) {
        bool lossy = true;
        auto bytes = fromUtf8(c.utf8, c.codePage, &lossy);
        ASSERT_TRUE(bytes.has_value()) << c.codePage;
        EXPECT_FALSE(lossy) << c.codePage;
        auto back = toUtf8(*bytes, c.codePage);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.utf8) << c.codePage;
    }
}

TEST(CodePage, KnownBytes) {
    EXPECT_EQ(*fromUtf8("ä", 1252), "\xE4");
    EXPECT_EQ(*fromUtf8("印", 932), "\x88\xF3");
    EXPECT_EQ(*toUtf8("\x80", 1252), "€");
}

TEST(CodePage, UnmappableCharactersAreReportedNotDropped) {
    bool lossy = false;
    auto bytes = fromUtf8("a印b", 1252, &lossy);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(lossy);
    EXPECT_EQ(*bytes, "a?b");
    // Invalid UTF-8 and a cut double-byte character never fail or hang.
    EXPECT_EQ(*fromUtf8("a\xFF"
                        "b",
                        1252, &lossy),
              "a?b");
    EXPECT_EQ(*toUtf8("a\x88", 932), "a\xEF\xBF\xBD");
}

TEST(CodePage, EveryByteOf1252ComesBackUnchanged) {
    // The five bytes 1252 leaves undefined travel as the control characters
    // of the same number, so a byte string read from a page file or a
    // database survives a trip through Unicode.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    auto utf8 = toUtf8(all, 1252);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->substr(0x81 + 2, 2), "\xC2\x81"); // after the two bytes of the euro sign
    bool lossy = true;
    EXPECT_EQ(fromUtf8(*utf8, 1252, &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(CodePage, LetterCaseOf1252) {
    struct Case {
        unsigned char lower;
        unsigned char upper;
    };
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {0xE4, 0xC4}, {0xFE, 0xDE}, // ä Ä, þ Þ
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}, // š œ ž ÿ
        {0xDF, 0xDF}, {0xF7, 0xF7}, {0xB5, 0xB5}, {'1', '1'},   // ß ÷ µ have no capital
        {0x81, 0x81},                                           // an undefined byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperByte1252(c.lower), c.upper) << int(c.lower);
        EXPECT_EQ(upperByte1252(c.upper), c.upper) << int(c.upper);
        EXPECT_EQ(lowerOf1252(codePointOf1252(c.upper)), codePointOf1252(c.lower)) << int(c.upper);
    }
    EXPECT_TRUE(equalsIgnoreCase1252("Gr\xC4N\x8A", "gr\xE4n\x9A"));
    EXPECT_FALSE(equalsIgnoreCase1252("stra\xDF"
                                      "e",
                                      "STRASSE"));
    EXPECT_EQ(toUpper1252("\xFF\xE9t\xE9"), "\x9F\xC9T\xC9");
}

TEST(CodePage, UnsupportedCodePage) {
    EXPECT_FALSE(isSupported(437));
    EXPECT_FALSE(toUtf8("a", 437).has_value());
    EXPECT_FALSE(fromUtf8("a", 437).has_value());
    EXPECT_EQ(codePageOfLanguage(4), 932);
    EXPECT_EQ(codePageOfLanguage(6), 936);
    EXPECT_EQ(codePageOfLanguage(9), 1252);
}
