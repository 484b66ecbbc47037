// The extended search's query: every criterion as a literal, ranges that
// compare the values as typed, patterns with wildcards for the characters
// outside the search set, the hidden-record part restricting OR-joined
// criteria, library values in the member's stored form; and on a demo
// archive, each criterion finds what a hand-written count finds (the
// sqlite3 client compares texts with its own NOCASE).

#include "search/ExtendedSearchQuery.h"
#include "search/HitListData.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/vbrt/OleDate.h"
#include "testsupport/StoreTest.h"

#include <gtest/gtest.h>

#include <set>

namespace tvx::search {
namespace {

// Without the NULL part a record with no Note would drop out, since LEFT(Note,1)<>'X' then gives
// NULL, not true.
const QString kHidden = QStringLiteral("(LEFT(Note,1)<>'X' OR Note IS NULL)");

// AND binds tighter than OR, so without the inner brackets a record matching only the first
// criterion would skip both the keywords and the hidden part.
TEST(ExtendedSearchQuery, CriteriaFormOneGroupThatTheHiddenPartRestricts) {
    ExtendedSearchInput input;
    // Apostrophe and hyphen each become ? in the LIKE pattern, while the range bounds below keep
    // their hyphen.
    input.from[0] = QStringLiteral("O'Br-ien");
    input.from[2] = QStringLiteral("R-1");
    input.to[2] = QStringLiteral("R-5");
    input.shown[4] = false;
    input.from[4] = QStringLiteral("not shown");
    // One day at both ends covers that whole day: 36951 is its midnight as an OLE date, and the
    // added 0.9999884259 is 86399/86400, or 23:59:59.
    input.scanned = DayRange{QDate(2001, 3, 1), QDate(2001, 3, 1)};
    input.scannedBy = QStringLiteral("O'Hara");
    input.pagesFrom = 4;
    input.orCombined = true;
    // With keywordsAnd left unset the two are joined by OR; the @ on both sides keeps 3 from
    // matching inside @13@.
    input.taggedKeywords = {3, 17};
    input.hideHiddenRecords = true;
    const ExtendedSearch q = buildExtendedSearch(input);
    EXPECT_FALSE(q.firstFieldDefaulted);
    EXPECT_EQ(q.query.kind(), Query::Kind::Extended);
    EXPECT_EQ(q.query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE ((Field1 LIKE 'O?Br?ien' OR Field3 "
                             "BETWEEN 'R-1' AND 'R-5' OR ScanDateTime BETWEEN 36951 AND "
                             "36951.9999884259 OR UserName = 'O''Hara' OR Pages = 4) AND (Cells "
                             "LIKE '*@3@*' OR Cells LIKE '*@17@*')) AND ") +
                  kHidden);
}

// With no usable criterion the first field is searched for * and the result says so. When that
// field is not shown, the hidden part stands alone, with no empty brackets before it.
TEST(ExtendedSearchQuery, NothingEnteredSearchesTheFirstFieldOrEveryRecord) {
    ExtendedSearchInput input;
    input.pagesTo = 3; // no from-value: no condition
    ExtendedSearch q = buildExtendedSearch(input);
    EXPECT_TRUE(q.firstFieldDefaulted);
    EXPECT_EQ(q.query.sql(), QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE '*')"));
    input.shown[0] = false;
    input.hideHiddenRecords = true;
    q = buildExtendedSearch(input);
    EXPECT_FALSE(q.firstFieldDefaulted);
    EXPECT_EQ(q.query.sql(), QStringLiteral("SELECT * FROM Search WHERE ") + kHidden);
}

// The folder condition stays outside the brackets of the other groups. Its value keeps the three
// trailing blanks and only has its quote doubled.
TEST(ExtendedSearchQuery, PagesAndFoldersAndFractions) {
    ExtendedSearchInput input;
    input.pagesFrom = 2;
    input.pagesTo = 4.5;
    input.folderId = QStringLiteral("AB'CD   ");
    input.keywordsAnd = true;
    input.taggedKeywords = {5};
    EXPECT_EQ(buildExtendedSearch(input).query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE (Pages BETWEEN 2 AND 4.5) AND Crypt = "
                             "'AB''CD   ' AND (Cells LIKE '*@5@*')"));
}

// The format's first number is the width: at 6, "42" gets four blanks in front, so that numbers
// line up when compared as text. Values that do not convert, such as 4x or Meyer, stay as typed.
TEST(ExtendedSearchQuery, LibraryValuesTakeTheMembersStoredForm) {
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        QString value;
        std::int16_t attribute;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("42"), 2, QStringLiteral("    42")},
        {QStringLiteral("4x"), 2, QStringLiteral("4x")},
        {QStringLiteral("1.3.2001"), 3, QStringLiteral("2001/03/01")},
        {QStringLiteral("42"), 0, QStringLiteral("    42")},
        {QStringLiteral("1.3.2001"), 9, QStringLiteral("2001/03/01")},
        {QStringLiteral("Meyer"), 9, QStringLiteral("Meyer")},
        {QStringLiteral("42"), 11, QStringLiteral("42")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libraryFieldValue(c.value, {6, c.attribute}, german), c.stored)
            << c.value.toStdString() << " " << c.attribute;
    }
    // A converted range still compares texts as given.
    ExtendedSearchInput input;
    // The German locale reads 1.3.2001 as day, month, year; in the stored form 2001/03/01 text
    // order is also date order, which BETWEEN needs here.
    input.locale = german;
    input.from[1] = QStringLiteral("1.3.2001");
    input.to[1] = QStringLiteral("31.3.2001");
    input.libraryFormat[1] = LibraryFieldFormat{10, 3};
    EXPECT_EQ(buildExtendedSearch(input).query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE (Field2 BETWEEN '2001/03/01' AND "
                             "'2001/03/31')"));
}

// Runs built queries through HitListData and compares the Connect values with those the sqlite3
// client finds in the same database file.
class ExtendedSearchOnArchive : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.records = 200;
        archive_ = makeArchive(o);
        ASSERT_EQ(open(archive_.archivePath), 1);
        data_.SetDatabase(store_->database());
    }

    std::set<std::int32_t> found(const ExtendedSearchInput& input) {
        data_.SetRecordSource(buildExtendedSearch(input).query.sql());
        data_.Refresh();
        std::set<std::int32_t> connects;
        dao::Recordset rs = data_.Clone();
        // Bof and Eof together mean no rows, so an empty result returns before MoveFirst.
        if (rs.Bof() && rs.Eof()) {
            return connects;
        }
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            connects.insert(rs.Value("Connect").toLong());
        }
        return connects;
    }
    // The condition is in SQLite's own dialect, with substr and % for LEFT and *, so it checks the
    // builder independently.
    std::set<std::int32_t> expected(const QString& where) {
        std::set<std::int32_t> connects;
        const QString rows = sqlite(archive_.folder + QStringLiteral("/QBXDATA.mdb"),
                                    QStringLiteral("SELECT Connect FROM Search WHERE ") + where);
        // An empty part would turn into Connect 0, because toInt gives 0 for text that is no
        // number.
        for (const QString& line : rows.split(u'\n', Qt::SkipEmptyParts)) {
            connects.insert(line.toInt());
        }
        return connects;
    }

    demo::DemoResult archive_;
    HitListData data_;
};

TEST_F(ExtendedSearchOnArchive, EachCriterionFindsWhatItSays) {
    const QString visible = QStringLiteral(" AND (substr(Note,1,1) <> 'X' OR Note IS NULL)");
    // The cast cuts off the time of day, leaving the day number of the eighth record by Connect.
    const QString day = sqlite(archive_.folder + QStringLiteral("/QBXDATA.mdb"),
                               QStringLiteral("SELECT CAST(ScanDateTime AS INTEGER) FROM Search "
                                              "ORDER BY Connect LIMIT 1 OFFSET 7"));
    const QDate date = vbrt::FromOleDate(day.toDouble()).date();

    ExtendedSearchInput scanned;
    // Both ends count, so 30 added days cover 31: from day 36951 the count by hand stops just
    // below 36982.
    scanned.scanned = DayRange{date, date.addDays(30)};
    scanned.hideHiddenRecords = true;
    EXPECT_EQ(found(scanned), expected(QStringLiteral("ScanDateTime >= %1 AND ScanDateTime < %2")
                                           .arg(day.toInt())
                                           .arg(day.toInt() + 31) +
                                       visible));

    // The count by hand names no user, so the sets agree only if "demo" matches the user of every
    // record with 2 or 3 pages. Hidden records stay in on both sides.
    ExtendedSearchInput pages;
    pages.pagesFrom = 2;
    pages.pagesTo = 3;
    pages.scannedBy = QStringLiteral("demo"); // users compare without regard to case
    EXPECT_EQ(found(pages), expected(QStringLiteral("Pages BETWEEN 2 AND 3")));

    // OR-joined criteria at level 60: a hidden record matching either stays out.
    ExtendedSearchInput either;
    either.from[0] = QStringLiteral("*Bauer");
    either.pagesFrom = 1;
    either.orCombined = true;
    either.hideHiddenRecords = true;
    const std::set<std::int32_t> hits = found(either);
    EXPECT_EQ(hits, expected(QStringLiteral("(Field1 LIKE '%Bauer' OR Pages = 1)") + visible));
    // Two empty sets would be equal too, so the comparison above needs at least one hit to mean
    // anything.
    EXPECT_FALSE(hits.empty());

    // A range keeps the hyphen it was typed with.
    const QString number =
        sqlite(archive_.folder + QStringLiteral("/QBXDATA.mdb"),
               QStringLiteral("SELECT Field3 FROM Search ORDER BY Field3 COLLATE "
                              "NOCASE LIMIT 1 OFFSET 20"));
    ExtendedSearchInput range;
    range.from[2] = QStringLiteral("R-");
    range.to[2] = number;
    EXPECT_EQ(found(range), expected(QStringLiteral("Field3 COLLATE NOCASE BETWEEN 'R-' AND '") +
                                     number + QStringLiteral("'")));
    // Offset 20 is the 21st value, and BETWEEN includes it: 20 rows before the bound plus the
    // bound itself, provided nothing sorts before R- and no other row repeats the bound.
    EXPECT_EQ(found(range).size(), 21u);
}

} // namespace
} // namespace tvx::search
