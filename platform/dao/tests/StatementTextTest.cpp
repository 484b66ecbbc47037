// A condition joined to a statement in its tree: the statement written back
// gives the same rows, and the condition holds for every row, whatever the
// statement's text tries.

#include "platform/dao/StatementText.h"
#include "platform/dao/tests/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

// True for the records that may be seen, not for the hidden ones. The second half is needed
// because a comparison with Null is not true, which would drop a record without a note. The outer
// parentheses keep the OR together when the text is put behind a WHERE.
const std::string kHidden = "(LEFT(Note,1)<>'X' OR Note IS NULL)";

// Five records with Connect 1 to 5, of which 2 and 5 are hidden by the X in their Note. The
// expected lists in the tests below follow from these values, so a change to a record here means
// working them out again.
class StatementTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = makeArchive(dir_ / "QBXDATA.mdb");
        addRecords(db_, {
                            {"Meier", "A", 2, "    ", "@12@7@", 36951.25}, // 1
                            {"Hidden", "B", 1, "X   ", "", 36952.0},       // 2 hidden
                            {"O'Brien", "a]b", 3, "    ", "@7@", 36950.0}, // 3
                            {"Muller", "[b]", 1, "", "", 36951.9},         // 4
                            {"Xavier", "X", 2, "X", "", 37000.0},          // 5 hidden
                        });
        // Record 4 is now kept by the IS NULL half of `kHidden` alone.
        db_.Execute("UPDATE Search SET Note = Null WHERE Connect = 4");
        // Rows for the statements that reach a second table through a subquery or a join.
        db_.Execute("INSERT INTO OCRImages VALUES (1, 1, 1, 2)");
        db_.Execute("INSERT INTO OCRImages VALUES (1, 3, 2, 5)");
    }
    // Declared before `db_` and so destroyed after it: the database is closed before its directory
    // goes.
    tvx::test::TempDir dir_{"tvx-dao"};
    Database db_;
};

} // namespace

TEST_F(StatementTextTest, AStatementWrittenBackGivesTheSameRows) {
    // Between them the statements take in quoting, operator precedence, dates, subqueries, joins,
    // grouping, a derived table and a union, each of which must survive being read into a tree and
    // written out.
    const char* statements[] = {
        "SELECT * FROM Search ORDER BY Connect",
        "SELECT DISTINCT * FROM Search WHERE Field1 LIKE 'M*' OR Field2 = 'a]b' ORDER BY Field1 "
        "DESC, Connect",
        "SELECT TOP 2 Connect, Field1 & '/' & Pages AS Both FROM Search ORDER BY Pages DESC, "
        "Connect",
        "SELECT * FROM Search WHERE NOT Pages BETWEEN 2 AND 3 AND Field2 NOT IN ('A', \"[b]\") "
        "ORDER BY Connect",
        "SELECT * FROM Search WHERE -Pages + 3 * 2 MOD 4 = 1 AND Field1 <> 'O''Brien' ORDER BY "
        "Connect",
        "SELECT * FROM Search WHERE ScanDateTime >= #03/01/2001# AND IIF(Pages > 1, True, False) "
        "ORDER BY Connect",
        "SELECT * FROM Search WHERE Connect IN (SELECT [Unique] FROM OCRImages WHERE Hits > 1) "
        "ORDER BY Connect",
        "SELECT * FROM Search AS s WHERE EXISTS (SELECT * FROM OCRImages o WHERE o.Unique = "
        "s.Connect) ORDER BY s.Connect",
        "SELECT Search.Connect, Sum(OCRImages.Hits) AS Hits FROM Search INNER JOIN OCRImages ON "
        "Search.Connect = OCRImages.Unique GROUP BY Search.Connect HAVING Sum(OCRImages.Hits) > 1 "
        "ORDER BY Search.Connect",
        "SELECT * FROM (SELECT * FROM Search WHERE Pages > 1) AS q ORDER BY Connect",
        "SELECT * FROM Search WHERE Pages = 1 UNION SELECT * FROM Search WHERE Pages = 3 ORDER BY "
        "Connect",
        "SELECT * FROM Search WHERE Note IS NULL OR (Pages = 2 AND NOT Field1 = 'Meier')",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // The condition is true for every row, so a difference can come only from the reading and
        // writing back. The lists are compared unsorted, which means the order of the rows must
        // survive as well.
        const std::string written = RestrictSelect(sql, "1 = 1");
        EXPECT_EQ(connectsOf(db_, written), connectsOf(db_, sql)) << written;
    }
}

TEST_F(StatementTextTest, TheTextWrittenBackBracketsNamesAndOperands) {
    // The parentheses show how the text was understood: AND binds tighter than OR, and the minus
    // belongs to Pages before the comparison. The added condition stands outside the whole old
    // WHERE, so the OR cannot get around it.
    EXPECT_EQ(RestrictSelect("SELECT TOP 5 s.*, Field1 & 'x' AS [a b] FROM Search s WHERE Note "
                             "LIKE 'X*' OR -Pages > 2 AND Field2 IN ('a''b', 2) ORDER BY Field1 "
                             "DESC",
                             "Pages = 1"),
              "SELECT TOP 5 [s].*, ([Field1] & 'x') AS [a b] FROM [Search] AS [s] WHERE ((([Note] "
              "LIKE 'X*') OR (((-[Pages]) > 2) AND ([Field2] IN ('a''b', 2)))) AND ([Pages] = 1)) "
              "ORDER BY [Field1] DESC");
}

TEST_F(StatementTextTest, TheConditionHoldsForEveryPartOfTheStatement) {
    struct Case {
        const char* sql;
        std::vector<int> connects;
    };
    // In the second case Pages = 1 OR Pages = 2 finds 1, 2, 4 and 5, and the condition leaves 1
    // and 4. Were it joined to the last operand alone, record 2 would come through. In the last
    // case record 3 is found twice, and the closing UNION makes it one.
    const std::vector<Case> cases = {
        {"SELECT * FROM Search ORDER BY Connect", {1, 3, 4}},
        // An OR without parentheses of its own stays inside its part.
        {"SELECT * FROM Search WHERE Pages = 1 OR Pages = 2 ORDER BY Connect", {1, 4}},
        // Every SELECT of a union gets the condition.
        {"SELECT * FROM Search WHERE Pages = 3 UNION SELECT * FROM Search WHERE Note LIKE 'X*' "
         "ORDER BY Connect",
         {3}},
        {"SELECT * FROM Search WHERE Pages = 3 UNION ALL SELECT * FROM Search UNION SELECT * FROM "
         "Search WHERE Field1 = 'Hidden'",
         {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string written = RestrictSelect(c.sql, kHidden);
        std::vector<int> rows = connectsOf(db_, written);
        // The last case names no order, so the numbers are compared sorted.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.connects) << written;
    }
}

TEST_F(StatementTextTest, TextThatIsNotOneSelectIsTheEnginesError) {
    struct Case {
        const char* sql;
        int number;
    };
    // The text with the early parenthesis would balance if it were merely pasted between
    // parentheses, and its first SELECT would then escape the condition. Read as a statement of
    // its own, it is a syntax error. The TOP count has twenty digits, more than a 64-bit integer
    // holds.
    const std::vector<Case> cases = {
        {"DELETE FROM Search", JetError::InvalidSqlStatement},
        {"UPDATE Search SET Pages = 1", JetError::InvalidSqlStatement},
        // A parenthesis closed early and a second part after it.
        {"SELECT * FROM Search WHERE Note LIKE 'X*') AS a UNION SELECT * FROM (SELECT * FROM "
         "Search WHERE Connect < 0",
         JetError::SyntaxErrorInExpression},
        {"SELECT * FROM Search; DELETE FROM Search", JetError::SyntaxErrorInExpression},
        {"SELECT TOP 99999999999999999999 * FROM Search", JetError::NumericOverflow},
        {"", JetError::InvalidSqlStatement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            RestrictSelect(c.sql, kHidden);
            ADD_FAILURE() << "no error";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), c.number) << e.what();
        }
    }
}

// A statement read through a view: every naming of the table, at any depth,
// reads the view under the name it had; the rows come out only with a key
// of the view's; any other table, and a statement of too many literals, is
// the engine's error.
TEST_F(StatementTextTest, AStatementReadThroughAViewReadsNothingElse) {
    // The view is temporary, so the statements written below are run on the same `db_` that
    // defines it.
    db_.DefineTemporaryView("visible", "SELECT * FROM Search WHERE " + kHidden);
    ReadThrough how;
    how.table = "Search";
    how.view = "visible";
    how.key = "Connect";
    // Low enough for a short list to pass it: the refused IN list below has five literals.
    how.maxLiterals = 4;
    struct Case {
        const char* sql;
        std::vector<int> connects;
    };
    // The fourth case shows what the key is for. The view holds 1, 3 and 4, so Connect + 1 gives
    // 2, 4 and 5, and of these only 4 is a key of the view. In the EXISTS case the inner SELECT
    // reads the view too and finds no 'Hidden', so the outer one gives nothing.
    const std::vector<Case> cases = {
        {"SELECT * FROM Search WHERE Note LIKE 'X*'", {}},
        {"SELECT * FROM Search s WHERE EXISTS (SELECT * FROM Search WHERE Field1 = 'Hidden')", {}},
        {"SELECT Search.* FROM Search INNER JOIN (SELECT * FROM Search WHERE Pages = 2) AS q ON "
         "q.Connect = Search.Connect",
         {1}},
        {"SELECT Connect + 1 AS Connect, Field1 FROM Search", {4}},
        {"SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM Search WHERE Pages = 1) UNION "
         "SELECT * FROM Search WHERE Connect = 3",
         {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string written = ReadThroughView(c.sql, how);
        std::vector<int> rows = connectsOf(db_, written);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.connects) << written;
        // The rows alone might agree by chance, so the text is searched as well for a FROM that
        // still names the table itself.
        EXPECT_EQ(written.find("FROM [Search]"), std::string::npos) << written;
    }
    struct Refused {
        const char* sql;
        int number;
    };
    // Another table is refused wherever it is named, in a subquery or beside Search in the FROM
    // list.
    const std::vector<Refused> refused = {
        {"SELECT * FROM Search WHERE Connect IN (SELECT [Unique] FROM OCRImages)",
         JetError::NoReadPermission},
        {"SELECT * FROM Search, sqlite_master", JetError::NoReadPermission},
        {"SELECT * FROM Search WHERE Field1 IN ('a', 'b', 'c', 'd', 'e')",
         JetError::QueryTooComplex},
        {"DELETE FROM Search", JetError::InvalidSqlStatement},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.sql);
        try {
            ReadThroughView(r.sql, how);
            ADD_FAILURE() << "no error";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), r.number) << e.what();
        }
    }
}

// A statement handed over is sorted another way in its tree: its own order
// gives way, the rows stay the statement's, and a union is ordered whole.
TEST_F(StatementTextTest, AnotherOrderReplacesTheStatementsOwn) {
    struct Case {
        const char* sql;
        const char* order;
        std::vector<int> connects;
    };
    // Pages are 2, 1, 3, 1, 2 for records 1 to 5, so descending with Connect as tie-break gives 3,
    // 1, 5, 2, 4. In the union the new order covers the rows of both halves together: 2 and 4 from
    // the first, 3 from the second.
    const std::vector<Case> cases = {
        {"SELECT * FROM Search ORDER BY Connect", " ORDER BY Pages DESC, Connect", {3, 1, 5, 2, 4}},
        {"SELECT * FROM Search WHERE Pages > 1", " ORDER BY Field1 DESC, Connect", {5, 3, 1}},
        {"SELECT * FROM Search WHERE Pages = 1 UNION SELECT * FROM Search WHERE Pages = 3 ORDER "
         "BY Connect",
         " ORDER BY Connect DESC",
         {4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string written = ReorderSelect(c.sql, c.order);
        // Compared unsorted, since the order is what is being tested.
        EXPECT_EQ(connectsOf(db_, written), c.connects) << written;
    }
    // No order drops the statement's own; the hidden-record part joined
    // first stays joined.
    EXPECT_EQ(ReorderSelect("SELECT * FROM Search ORDER BY Field1", ""), "SELECT * FROM [Search]");
    // The output of one function is the input of the other here, so the bracketed text must itself
    // be readable as a statement. Meier, Muller and O'Brien remain, which by Field1 is 1, 4, 3.
    std::vector<int> visible = connectsOf(
        db_, ReorderSelect(RestrictSelect("SELECT * FROM Search", kHidden), " ORDER BY Field1"));
    EXPECT_EQ(visible, (std::vector<int>{1, 4, 3}));
    for (const char* refused : {"DELETE FROM Search", "SELECT * FROM Search; DELETE FROM Search"}) {
        EXPECT_THROW(ReorderSelect(refused, " ORDER BY Connect"), DaoError) << refused;
    }
    // The order handed over is held to the same rule as the statement: a second statement behind
    // it is an error, not something carried along.
    EXPECT_THROW(ReorderSelect("SELECT * FROM Search", " ORDER BY Connect; DELETE FROM Search"),
                 DaoError);
}
