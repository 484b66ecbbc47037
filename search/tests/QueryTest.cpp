// A search as a value: the hidden-record part joined to a query's own
// conditions so it restricts the whole result, the order behind both, and
// typed values that look like query text staying literals.

#include "search/Query.h"

#include "platform/dao/DaoError.h"

#include <gtest/gtest.h>

namespace tvx::search {
namespace {

const QString kHidden = QStringLiteral("(LEFT(Note,1)<>'X' OR Note IS NULL)");
using Compare = Condition::Compare;

TEST(Query, HiddenRecordConditionRestrictsTheWholeResult) {
    struct Case {
        Query query;
        const char* expected;
    };
    const Case cases[] = {
        // Conditions joined with OR are enclosed before the AND.
        {Query(Query::Kind::Index)
             .whereAny({Condition::compare("Field1", Compare::Equal, "a"),
                        Condition::compare("Field2", Compare::Equal, "b")}),
         "SELECT * FROM Search WHERE (Field1 = 'a' OR Field2 = 'b') AND %H"},
        // Two groups, or a bare condition, stand in parentheses of their own.
        {Query(Query::Kind::Index)
             .whereAll({Condition::like("Field1", "a*")})
             .whereAny({Condition::like("Cells", "*@3@*"), Condition::like("Cells", "*@5@*")}),
         "SELECT * FROM Search WHERE ((Field1 LIKE 'a*') AND (Cells LIKE '*@3@*' OR Cells LIKE "
         "'*@5@*')) AND %H"},
        {Query(Query::Kind::Index).where(Condition::compare("Pages", Compare::Greater, 0)),
         "SELECT * FROM Search WHERE (Pages > 0) AND %H"},
        // No condition: the hidden-record part is the WHERE.
        {Query::listAll(), "SELECT * FROM Search WHERE %H"},
        // GROUP BY and ORDER BY stay behind the conditions.
        {Query(Query::Kind::FullText)
             .select("Connect")
             .whereAll({Condition::like("Field1", "a*")})
             .groupBy("Connect")
             .orderBy(Order({{"Count(*)", Order::Direction::Descending}})),
         "SELECT Connect FROM Search WHERE (Field1 LIKE 'a*') AND %H GROUP BY Connect ORDER BY "
         "Count(*) DESC"},
        {Query::listAll().orderBy(Order({{"Field1", Order::Direction::Unsaid}})),
         "SELECT * FROM Search WHERE %H ORDER BY Field1"},
        // A value holding WHERE, ORDER BY or a comment is a literal; a
        // sub-query keeps its own words.
        {Query(Query::Kind::Index)
             .where(Condition::compare("Field1", Compare::Equal, "x' ORDER BY Field2 -- WHERE")),
         "SELECT * FROM Search WHERE (Field1 = 'x'' ORDER BY Field2 -- WHERE') AND %H"},
        {Query(Query::Kind::FullText)
             .where(Condition::compare("[Order By]", Compare::Equal, 1))
             .where(Condition::in("Connect",
                                  Query(Query::Kind::FullText, "Images")
                                      .select("Connect")
                                      .where(Condition::compare("Number", Compare::Greater, 1))
                                      .orderBy(Order({{"Number"}})))),
         "SELECT * FROM Search WHERE ([Order By] = 1 AND Connect IN (SELECT Connect FROM Images "
         "WHERE Number > 1 ORDER BY Number)) AND %H"},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromLatin1(c.expected);
        expected.replace(QStringLiteral("%H"), kHidden);
        Query hidden = c.query;
        EXPECT_EQ(hidden.hideHiddenRecords().sql(), expected) << c.expected;
    }
}

TEST(Query, AQueryKeepsItsConditionsApartFromItsOrder) {
    Query q = Query(Query::Kind::FullText)
                  .where(Condition::compare("Field1", Compare::Equal, "a ORDER BY b"))
                  .orderBy(Order({{"Hits", Order::Direction::Descending}}));
    EXPECT_EQ(q.sql(), "SELECT * FROM Search WHERE Field1 = 'a ORDER BY b' ORDER BY Hits DESC");
    // Sorting replaces the order and keeps the statement.
    q.orderBy(sortOrder(0, true));
    EXPECT_EQ(q.sql(),
              "SELECT * FROM Search WHERE Field1 = 'a ORDER BY b' ORDER BY Field1 DESC, Connect");
    const Query plain(Query::Kind::Index);
    EXPECT_EQ(plain.sql(), "SELECT * FROM Search");
    EXPECT_TRUE(plain.order().isEmpty());
}

TEST(Query, ListAllAndItsHiddenRecords) {
    EXPECT_EQ(Query::listAll().hideHiddenRecords().sql(), "SELECT * FROM Search WHERE " + kHidden);
    EXPECT_EQ(Query::listAll().sql(), "SELECT * FROM Search");
    EXPECT_EQ(Query::listAll().hideHiddenRecords().hideHiddenRecords(false).sql(),
              "SELECT * FROM Search");
}

// A statement handed over whole runs as it stands; keeping hidden records
// out joins the part to every SELECT of its parsed tree, and text that is
// not one SELECT is the engine's error, never another query.
TEST(Query, AStatementHandedOverTakesTheHiddenRecordPartInItsTree) {
    const QString sent = QStringLiteral("SELECT * FROM Search WHERE Field1 = 'a') OR (1 = 1");
    EXPECT_EQ(Query::statement(sent).sql(), sent);
    EXPECT_EQ(Query::statement(sent).kind(), Query::Kind::Stored);
    EXPECT_THROW(Query::statement(sent).hideHiddenRecords().sql(), dao::DaoError);
    EXPECT_THROW(Query::statement(QString()).hideHiddenRecords().sql(), dao::DaoError);
    EXPECT_EQ(Query::statement(QStringLiteral("SELECT * FROM Search WHERE Pages = 1 UNION SELECT "
                                              "* FROM Search"))
                  .hideHiddenRecords()
                  .sql()
                  .toStdString(),
              "SELECT * FROM [Search] WHERE (([Pages] = 1) AND ((LEFT([Note], 1) <> 'X') OR "
              "([Note] IS NULL))) UNION SELECT * FROM [Search] WHERE ((LEFT([Note], 1) <> 'X') "
              "OR ([Note] IS NULL))");
}

} // namespace
} // namespace tvx::search
