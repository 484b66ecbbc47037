/*
 * Checks both directions of the QString conversion: clean round trips, replacement with '?' and
 * its report, bytes without a character, and the fall back to 1252. The flag starts at the
 * opposite of the expected value where it matters, so a conversion that never touched it would
 * fail.
 */
#include "platform/codepage/QtCodePage.h"

#include <gtest/gtest.h>

using namespace tvx::codepage;

TEST(QtCodePage, RoundTripsEachCodePage) {
    struct Case {
        int codePage;
        QString text;
    };
    const Case cases[] = {
        {1252, QStringLiteral("Sprache wählen – € Œuvre")},
        {932, QStringLiteral("印刷(&P) ファイル ｶﾅ")},
        {950, QStringLiteral("讀取檔案時出現錯誤")},
        {936, QStringLiteral("读取档案时出现错误")},
    };
    for (const Case& c : cases) {
        bool lossy = true; // a clean conversion clears it
        const std::string bytes = fromQString(c.text, c.codePage, &lossy);
        EXPECT_FALSE(lossy) << c.codePage;
        EXPECT_EQ(toQString(bytes, c.codePage), c.text) << c.codePage;
    }
    // Exact bytes are pinned too, since a round trip alone would also pass if both directions were
    // wrong in the same way.
    EXPECT_EQ(fromQString(QStringLiteral("€ä"), 1252), "\x80\xE4");
    EXPECT_EQ(fromQString(QStringLiteral("印"), 932), "\x88\xF3");
}

TEST(QtCodePage, ACharacterTheCodePageCannotHoldBecomesOneQuestionMarkAndIsReported) {
    struct Case {
        int codePage;
        QString text;
        std::string bytes;
    };
    // The 1252 rows take the direct UTF-16 route, the 932 and 950 rows the one through UTF-8; both
    // must give a single '?' per character.
    const Case cases[] = {
        {1252, QStringLiteral("a印b"), "a?b"},
        {1252,
         QString::fromUtf8("a\xF0\x9F\x98\x80"
                           "b"),
         "a?b"},                                                 // one character, two units
        {1252, QString(QChar(0xD800)) + QLatin1Char('b'), "?b"}, // a lone surrogate
        {932, QStringLiteral("aäb"), "a?b"},
        {950, QStringLiteral("aشb"), "a?b"},
    };
    for (const Case& c : cases) {
        bool lossy = false;
        EXPECT_EQ(fromQString(c.text, c.codePage, &lossy), c.bytes) << c.codePage;
        EXPECT_TRUE(lossy) << c.codePage;
    }
}

TEST(QtCodePage, BytesWithoutACharacter) {
    // 1252's undefined bytes keep their number and come back unchanged.
    const std::string undefined = "\x81\x8D\x8F\x90\x9D";
    const QString text = toQString(undefined, 1252);
    // An ASSERT, because text[0] below needs a string that is not empty.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0].unicode(), 0x81);
    bool lossy = true;
    EXPECT_EQ(fromQString(text, 1252, &lossy), undefined);
    EXPECT_FALSE(lossy);
    // A cut double-byte character shows as the replacement character.
    EXPECT_EQ(toQString("a\x88", 932), QStringLiteral("a\uFFFD"));
    // Embedded NULs are text like any other byte.
    EXPECT_EQ(toQString(std::string_view("a\0b", 3), 1252).size(), 3);
}

// 437 is not supported, so the euro sign becomes 0x80 as in 1252, and the character 1252 lacks is
// still reported.
TEST(QtCodePage, AnUnknownCodePageIsTakenAs1252) {
    EXPECT_EQ(toQString("\x80\xE4", 437), QStringLiteral("€ä"));
    bool lossy = false;
    EXPECT_EQ(fromQString(QStringLiteral("€印"), 437, &lossy), "\x80?");
    EXPECT_TRUE(lossy);
}
