#include "platform/codepage/CodePage.h"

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

TEST(CodePage, UnsupportedCodePage) {
    EXPECT_FALSE(isSupported(437));
    EXPECT_FALSE(toUtf8("a", 437).has_value());
    EXPECT_FALSE(fromUtf8("a", 437).has_value());
    EXPECT_EQ(codePageOfLanguage(4), 932);
    EXPECT_EQ(codePageOfLanguage(6), 936);
    EXPECT_EQ(codePageOfLanguage(9), 1252);
}
