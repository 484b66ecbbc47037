// The search run's statements: the hidden-record condition joined to a
// query's own conditions, and the sort order, found outside literals so a
// typed value can never move a clause.

#include "search/ArchiveSearch.h"

#include <gtest/gtest.h>

using namespace tvx::search;

namespace {

const QString kHidden = QStringLiteral("(LEFT(Note,1)<>'X' OR Note IS NULL)");

TEST(ArchiveSearch, HiddenRecordConditionRestrictsTheWholeResult) {
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        // Conditions joined with OR are enclosed before the AND.
        {"SELECT * FROM Search WHERE Field1 = 'a' OR Field2 = 'b'",
         "SELECT * FROM Search WHERE (Field1 = 'a' OR Field2 = 'b') AND %H"},
        // No WHERE: one is added.
        {"SELECT * FROM Search", "SELECT * FROM Search WHERE %H"},
        // GROUP BY and ORDER BY stay behind the conditions.
        {"SELECT Connect FROM Search WHERE Field1 LIKE 'a*' GROUP BY Connect ORDER BY Count(*) "
         "DESC",
         "SELECT Connect FROM Search WHERE (Field1 LIKE 'a*') AND %H GROUP BY Connect ORDER BY "
         "Count(*) DESC"},
        {"SELECT * FROM Search ORDER BY Field1", "SELECT * FROM Search WHERE %H ORDER BY Field1"},
        // Keywords inside a literal, brackets or a sub-query are no clauses.
        {"SELECT * FROM Search WHERE Field1 = 'x'' ORDER BY Field2 -- WHERE'",
         "SELECT * FROM Search WHERE (Field1 = 'x'' ORDER BY Field2 -- WHERE') AND %H"},
        {"SELECT * FROM Search WHERE [Order By] = 1 AND Connect IN (SELECT Connect FROM Images "
         "WHERE Number > 1 ORDER BY Number)",
         "SELECT * FROM Search WHERE ([Order By] = 1 AND Connect IN (SELECT Connect FROM Images "
         "WHERE Number > 1 ORDER BY Number)) AND %H"},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromLatin1(c.expected);
        expected.replace(QStringLiteral("%H"), kHidden);
        EXPECT_EQ(withHiddenRecordCondition(QString::fromLatin1(c.query)), expected) << c.query;
    }
}

TEST(ArchiveSearch, AHitListQueryKeepsItsStatementApartFromItsOrder) {
    const HitListQuery q =
        HitListQuery::of(HitListQuery::Kind::FullText,
                         "SELECT * FROM Search WHERE Field1 = 'a ORDER BY b' ORDER   BY Hits DESC");
    EXPECT_EQ(q.base, "SELECT * FROM Search WHERE Field1 = 'a ORDER BY b'");
    EXPECT_EQ(q.order, " ORDER   BY Hits DESC");
    EXPECT_EQ(q.recordSource(),
              "SELECT * FROM Search WHERE Field1 = 'a ORDER BY b' ORDER   BY Hits DESC");
    const HitListQuery plain = HitListQuery::of(HitListQuery::Kind::Index, "SELECT * FROM Search");
    EXPECT_EQ(plain.base, "SELECT * FROM Search");
    EXPECT_TRUE(plain.order.isEmpty());
}

TEST(ArchiveSearch, OnlyFieldPagesAndDiskOrdersCarryOverToLaterSearches) {
    for (std::int16_t code = -1; code <= 21; ++code) {
        const bool kept = (code >= 0 && code <= 5) || code == 7 || code == 9 || code == 11;
        EXPECT_EQ(sortCodeIsKept(code), kept) << code;
    }
}

TEST(ArchiveSearch, ListAllAndPageRows) {
    EXPECT_EQ(listAllQuery(60), "SELECT * FROM Search WHERE " + kHidden);
    EXPECT_EQ(listAllQuery(80), "SELECT * FROM Search");
    EXPECT_EQ(pageRowsQuery(42), "SELECT * FROM Images WHERE Connect = 42 ORDER BY Number");
}

} // namespace
