// The hit list's sort order: the clause of each sort column, and sorting a
// query value without touching a typed value.

#include "search/HitListOrder.h"
#include "search/Query.h"

#include <gtest/gtest.h>

namespace tvx::search {
namespace {

// Checks the sort clause in two stages: a grid column number is turned into a sort column number,
// and that number with a descending flag into an order whose text is compared whole. The second
// test puts such orders on a query and swaps them, to show that only the query's own order
// changes, never words inside its values.
TEST(HitListOrder, EachSortColumnSortsByItsColumnThenConnect) {
    struct Case {
        std::int16_t gridColumn;
        const char* ascending;
    };
    const Case cases[] = {
        {1, " ORDER BY Field1 ASC, Connect"},
        {5, " ORDER BY Field5 ASC, Connect"},
        {6, " ORDER BY Pages ASC, Connect"},
        {9, " ORDER BY Disknumber ASC, Connect"},
        {11, " ORDER BY Disknumber ASC, Connect"},
        {12, " ORDER BY UserName ASC, Connect"},
        {13, " ORDER BY ScanDateTime ASC, Connect"},
        {14, " ORDER BY Changer ASC, Connect"},
        {15, " ORDER BY LastChangeDateTime ASC, Connect"},
        // Columns without a column of table Search sort by the key alone.
        {8, " ORDER BY Connect ASC"},
        {10, " ORDER BY Connect ASC"},
        {16, " ORDER BY Connect ASC"},
    };
    for (const Case& c : cases) {
        const std::int16_t sortColumn = sortColumnOfGridColumn(c.gridColumn);
        EXPECT_EQ(sortOrder(sortColumn, false).sql(), QString::fromLatin1(c.ascending))
            << "grid column " << c.gridColumn;
    }
    // The two numberings differ by no fixed offset: grid column 6 becomes 5, yet 12 stays 12, so a
    // grid number must be mapped before it reaches sortOrder.
    EXPECT_EQ(sortColumnOfGridColumn(6), 5);
    EXPECT_EQ(sortColumnOfGridColumn(12), 12);
    // The descending flag turns only the leading column; Connect, which breaks ties, carries no
    // direction of its own.
    EXPECT_EQ(sortOrder(5, true).sql(), QStringLiteral(" ORDER BY Pages DESC, Connect"));
}

TEST(HitListOrder, ReplacingTheClauseLeavesLiteralsAlone) {
    using Compare = Condition::Compare;
    // Both values contain ORDER BY, so cutting the statement at those words would truncate a
    // literal.
    Query q = Query(Query::Kind::Index)
                  .whereAll({Condition::like("Field1", "x ORDER BY Field2"),
                             Condition::like("Field2", "it's ORDER BY y")})
                  .hideHiddenRecords();
    const QString base =
        QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE 'x ORDER BY Field2' AND "
                       "Field2 LIKE 'it''s ORDER BY y') AND (LEFT(Note,1)<>'X' OR Note IS NULL)");
    EXPECT_EQ(q.sql(), base);
    q.orderBy(sortOrder(0, false));
    EXPECT_EQ(q.sql(), base + QStringLiteral(" ORDER BY Field1 ASC, Connect"));
    // Two orders in a row leave only the second: Pages must not remain in the clause.
    q.orderBy(sortOrder(5, true));
    q.orderBy(sortOrder(0, true));
    EXPECT_EQ(q.sql(), base + QStringLiteral(" ORDER BY Field1 DESC, Connect"));
    // An empty order removes the clause and gives back the base text exactly.
    q.orderBy(Order());
    EXPECT_EQ(q.sql(), base);
    // A bracketed name and a sub-query keep their own words.
    const Query bracketed =
        Query(Query::Kind::Index)
            .where(Condition::compare("[Order By]", Compare::Equal, 1))
            .where(Condition::in(
                "Connect",
                Query(Query::Kind::Index).select("Connect").orderBy(Order({{"Connect"}}))));
    EXPECT_EQ(bracketed.sql(),
              QStringLiteral("SELECT * FROM Search WHERE [Order By] = 1 AND Connect IN "
                             "(SELECT Connect FROM Search ORDER BY Connect)"));
    // The sub-query's order belongs to the sub-query alone, so the outer query still reports none.
    EXPECT_TRUE(bracketed.order().isEmpty());
}

} // namespace
} // namespace tvx::search
