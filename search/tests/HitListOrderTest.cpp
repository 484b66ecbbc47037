// The hit list's sort order as query text: the clause of each sort column,
// and replacing a query's own clause without touching a typed value.

#include "search/HitListOrder.h"

#include <gtest/gtest.h>

namespace tvx::search {
namespace {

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
        EXPECT_EQ(orderClause(sortColumn, false), QString::fromLatin1(c.ascending))
            << "grid column " << c.gridColumn;
    }
    EXPECT_EQ(sortColumnOfGridColumn(6), 5);
    EXPECT_EQ(sortColumnOfGridColumn(12), 12);
    EXPECT_EQ(orderClause(5, true), QStringLiteral(" ORDER BY Pages DESC, Connect"));
}

TEST(HitListOrder, ReplacingTheClauseLeavesLiteralsAlone) {
    const QString base =
        QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE 'x ORDER BY Field2' AND "
                       "Field2 LIKE 'it''s ORDER BY y') AND (Left(Note,1)<>'X' OR Note IS NULL)");
    EXPECT_EQ(withoutOrderClause(base), base);
    EXPECT_EQ(withoutOrderClause(base + QStringLiteral(" ORDER BY Field1 ASC, Connect")), base);
    EXPECT_EQ(withOrderClause(base + QStringLiteral(" order  by Pages DESC, Connect"),
                              orderClause(0, true)),
              base + QStringLiteral(" ORDER BY Field1 DESC, Connect"));
    // A bracketed name and a sub-query keep their own words.
    const QString bracketed =
        QStringLiteral("SELECT * FROM Search WHERE [Order By] = 1 AND Connect IN "
                       "(SELECT Connect FROM Search ORDER BY Connect)");
    EXPECT_EQ(withoutOrderClause(bracketed), bracketed);
    // A word that only ends in "order" is no clause.
    const QString word = QStringLiteral("SELECT * FROM Search WHERE Field1 = Reorder BY");
    EXPECT_EQ(withoutOrderClause(word), word);
}

} // namespace
} // namespace tvx::search
