// What a search window makes of typed text: patterns with wildcards for
// characters outside the search set, full-text words without them, dates
// in the locale's order, and the phonetic key the word table keeps.

#include "search/PhoneticKey.h"
#include "search/SearchDates.h"
#include "search/SearchTextFilter.h"

#include <gtest/gtest.h>

namespace tvx::search {
namespace {

TEST(SearchText, PatternsMaskAndWordsDropWhatIsOutsideTheSet) {
    struct Case {
        QString typed;
        QString pattern; // extended search
        QString word;    // full-text search
    };
    const Case cases[] = {
        {QStringLiteral("A-12"), QStringLiteral("A?12"), QStringLiteral("A12")},
        {QStringLiteral(" Haus "), QStringLiteral(" Haus "), QStringLiteral("Haus")},
        {QStringLiteral("O'Brien"), QStringLiteral("O?Brien"), QStringLiteral("OBrien")},
        // Capital accents and ß are outside, small accents (224-255) inside.
        {QStringLiteral("Straße"), QStringLiteral("Stra?e"), QStringLiteral("Strae")},
        {QStringLiteral("Ärger über"), QStringLiteral("?rger über"), QStringLiteral("rger über")},
        {QStringLiteral("-+-"), QStringLiteral("???"), QString()},
        {QStringLiteral("Mill*[ae]r!/"), QStringLiteral("Mill*[ae]r!/"),
         QStringLiteral("Mill*[ae]r!/")},
        // One character is one wildcard, also beyond the basic plane.
        {QStringLiteral("a\U0001F600b"), QStringLiteral("a?b"), QStringLiteral("ab")},
        {QStringLiteral("\ttab"), QStringLiteral("?tab"), QStringLiteral("tab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(maskedSearchPattern(c.typed), c.pattern);
        EXPECT_EQ(filteredSearchWord(c.typed), c.word);
    }
}

TEST(SearchText, DatesFollowTheLocalesOrderAndRefuseTimes) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(parseSearchDate(QStringLiteral("3/1/2001"), english), QDate(2001, 3, 1));
    EXPECT_EQ(parseSearchDate(QStringLiteral("1.3.2001"), german), QDate(2001, 3, 1));
    EXPECT_EQ(parseSearchDate(QStringLiteral("2001-03-01"), german), QDate(2001, 3, 1));
    EXPECT_EQ(parseSearchDate(QStringLiteral("01.03.29"), german), QDate(2029, 3, 1));
    EXPECT_EQ(parseSearchDate(QStringLiteral("01.03.30"), german), QDate(1930, 3, 1));
    for (const char* refused :
         {"1.3.2001 12:00", "31.2.2001", "1.3", "x", "", "1..3.2001", "1.3.201"}) {
        EXPECT_FALSE(parseSearchDate(QString::fromLatin1(refused), german)) << refused;
    }
}

TEST(SearchText, PhoneticKeysJoinSpellingsThatSoundAlike) {
    EXPECT_EQ(phoneticKey(QStringLiteral("Meyer")), QStringLiteral("MR"));
    EXPECT_EQ(phoneticKey(QStringLiteral("Maier")), QStringLiteral("MR"));
    EXPECT_EQ(phoneticKey(QStringLiteral("Hoffmann")), QStringLiteral("HFMN"));
    EXPECT_EQ(phoneticKey(QStringLiteral("Anna")), QStringLiteral("AN"));
    EXPECT_EQ(phoneticKey(QString()), QString());
}

} // namespace
} // namespace tvx::search
