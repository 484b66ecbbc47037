// What reading a recordset costs the engine: a batch read on from any row
// seeks to it instead of scanning the rows that share its first sort term,
// a clone starts from the rows its recordset read, and a count runs on a
// connection of its own on another thread and stops when cancelled.

#include "platform/dao/tests/ArchiveFixture.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/RowCount.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <thread>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

class ReadingCostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = makeArchive(dir_ / "QBXDATA.mdb");
        // One name for most rows: a group far larger than a batch.
        std::vector<RecordSpec> records;
        for (int i = 0; i < 3000; ++i) {
            records.emplace_back(i % 10 == 0 ? "Anders" : "Meier", "", 1);
        }
        addRecords(db_, records);
    }
    tvx::test::TempDir dir_{"tvx-dao-cost"};
    Database db_;
};

// The engine's steps of every statement that reads Search rows, summed.
struct StepCounter {
    explicit StepCounter(sqlite3* handle) : handle_(handle) {
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_PROFILE,
            [](unsigned, void* self, void* stmt, void*) {
                auto* s = static_cast<sqlite3_stmt*>(stmt);
                const std::string_view sql = sqlite3_sql(s);
                if (sql.find("FROM \"Search\"") != std::string_view::npos) {
                    static_cast<StepCounter*>(self)->steps +=
                        sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
                    ++static_cast<StepCounter*>(self)->statements;
                }
                return 0;
            },
            this);
    }
    ~StepCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    sqlite3* handle_;
    long long steps = 0;
    int statements = 0;
};

} // namespace

TEST_F(ReadingCostTest, ABatchDeepInsideAGroupCostsWhatItReads) {
    for (const char* order : {"Field1, Connect", "Field1 DESC, Connect"}) {
        SCOPED_TRACE(order);
        Recordset rs = db_.OpenRecordset(std::string("SELECT * FROM Search ORDER BY ") + order);
        std::vector<std::string> marks;
        for (; !rs.Eof(); rs.MoveNext()) {
            marks.push_back(rs.Bookmark());
        }
        ASSERT_EQ(marks.size(), 3000u);
        // The engine's steps for the batch read after (before) a row: the
        // same near the start of the big group and deep inside it. A scan
        // of the group's rows in front would cost thousands of steps more.
        const auto stepsOfBatchFrom = [&](std::size_t row, bool forward) {
            rs.SetBookmark(marks[row]);
            StepCounter counter(db_.NativeHandle());
            forward ? rs.MoveNext() : rs.MovePrevious();
            EXPECT_EQ(rs.Bookmark(), marks[forward ? row + 1 : row - 1]);
            EXPECT_EQ(counter.statements, 1);
            return counter.steps;
        };
        for (bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "forward" : "backward");
            const long long nearStart = stepsOfBatchFrom(forward ? 700 : 2200, forward);
            const long long deepInside = stepsOfBatchFrom(forward ? 2800 : 400, forward);
            EXPECT_LT(deepInside, nearStart * 3 / 2);
        }
    }
}

TEST_F(ReadingCostTest, ACloneStartsFromTheRowsItsRecordsetRead) {
    Recordset rs = db_.OpenRecordset("SELECT * FROM Search ORDER BY Field1, Connect");
    const std::string first = rs.Bookmark();
    {
        StepCounter counter(db_.NativeHandle());
        Recordset clone = rs.Clone();
        clone.MoveFirst();
        EXPECT_EQ(clone.Bookmark(), first);
        for (int i = 0; i < 50; ++i) {
            clone.MoveNext();
        }
        EXPECT_EQ(counter.statements, 0);
        clone.MoveNext(); // past the first batch: now it reads
        EXPECT_EQ(counter.statements, 1);
    }
    // A recordset that moved on, or a database written meanwhile, is read again.
    rs.MoveNext();
    {
        StepCounter counter(db_.NativeHandle());
        Recordset clone = rs.Clone();
        clone.MoveFirst();
        EXPECT_EQ(counter.statements, 1);
    }
    rs.MoveFirst();
    db_.Execute("UPDATE Search SET Field1 = 'Aaron' WHERE Connect = 3000");
    Recordset clone = rs.Clone();
    clone.MoveFirst();
    EXPECT_EQ(clone.Value("Field1").toText(), "Aaron");
}

TEST_F(ReadingCostTest, ACountRunsOnAThreadOfItsOwnAndStopsWhenCancelled) {
    Recordset rs =
        db_.OpenRecordset("SELECT * FROM Search WHERE Field1 = 'Meier' ORDER BY Field1, Connect");
    RowCount count(rs);
    long long rows = -1;
    std::thread worker([&] { rows = count.Run(); });
    // The recordset's own connection goes on meanwhile.
    for (int i = 0; i < 200; ++i) {
        rs.MoveNext();
    }
    worker.join();
    EXPECT_EQ(rows, 2700);
    EXPECT_EQ(rows, rs.RecordCount());

    // A result read whole at open knows its count.
    Recordset grouped =
        db_.OpenRecordset("SELECT Field1, count(*) AS n FROM Search GROUP BY Field1");
    EXPECT_EQ(RowCount(grouped).Run(), 2);

    // A statement that reads a temporary view of its connection is counted
    // through the same view on the count's own connection.
    db_.DefineTemporaryView("anders", "SELECT * FROM Search WHERE Field1 = 'Anders'");
    Recordset viewed = db_.OpenRecordset("SELECT * FROM anders ORDER BY Connect");
    const RowCount viewedCount(viewed);
    long long throughView = -1;
    std::thread viewCount([&] { throughView = viewedCount.Run(); });
    viewCount.join();
    EXPECT_EQ(throughView, 300);

    RowCount cancelled(rs);
    cancelled.Cancel();
    try {
        cancelled.Run();
        ADD_FAILURE() << "a cancelled count ran";
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), 3059);
    }
}

namespace {

// One sort term of an order: the column and its direction.
struct Term {
    std::string column;
    bool descending = false;
};

std::string orderText(const std::vector<Term>& order) {
    std::string out;
    for (const Term& t : order) {
        out += (out.empty() ? "" : ", ") + t.column + (t.descending ? " DESC" : "");
    }
    return out;
}

// The rows after `row` in the order as one condition with OR over the terms
// (the written-out comparison of sort keys, Nulls first in an ascending
// term), the row's values written in as literals.
std::string afterByOr(const std::vector<Term>& order, const std::vector<std::string>& row) {
    auto literal = [](const std::string& v) { return "'" + v + "'"; };
    std::string out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::string arm;
        for (std::size_t j = 0; j < i; ++j) {
            arm += (row[j] == "NULL" ? order[j].column + " IS NULL"
                                     : order[j].column + " = " + literal(row[j])) +
                   " AND ";
        }
        const std::string& c = order[i].column;
        if (row[i] == "NULL") {
            arm += order[i].descending ? "0" : c + " IS NOT NULL";
        } else if (order[i].descending) {
            arm += "(" + c + " < " + literal(row[i]) + " OR " + c + " IS NULL)";
        } else {
            arm += c + " > " + literal(row[i]);
        }
        out += (out.empty() ? "(" : " OR (") + arm + ")";
    }
    return out;
}

} // namespace

// Reading on from a row seeks term by term (one arm of a compound statement
// per sort term); it must give the same rows in the same order as the one
// condition with OR over the terms and as the whole result read at once:
// on a table with ties (names equal but for case, repeated values) and
// Nulls, in the orders the hit list sorts by, ascending and descending.
TEST(KeysetStepTest, SeekingTermByTermReadsWhatTheOrConditionReads) {
    tvx::test::TempDir dir{"tvx-dao-keyset"};
    Database db = makeArchive(dir / "QBXDATA.mdb");
    static const char* const names[] = {"Anders", "anders", "Meier", "Zander", "meier", "Berg"};
    std::vector<RecordSpec> records;
    for (int i = 0; i < 700; ++i) {
        records.emplace_back(names[(i * 7) % 6], std::to_string(i % 4), 1 + i % 3);
    }
    addRecords(db, records);
    db.Execute("UPDATE Search SET Field1 = NULL WHERE Connect Mod 5 = 0");
    db.Execute("UPDATE Search SET Field2 = NULL WHERE Connect Mod 3 = 0");

    const std::vector<std::vector<Term>> orders = {
        {{"Field1"}, {"Connect"}},
        {{"Field1", true}, {"Connect"}},
        {{"Field1", true}, {"Connect", true}},
        {{"Field2"}, {"Field1", true}, {"Connect"}},
        {{"Pages", true}, {"Field2"}, {"Field1"}, {"Connect"}},
    };
    sqlite3* raw = db.NativeHandle();
    for (const auto& order : orders) {
        const std::string by = orderText(order);
        SCOPED_TRACE(by);
        // The whole result in one statement, each row's sort key beside it.
        std::string columns;
        for (const Term& t : order) {
            columns += ", quote(" + t.column + ")";
        }
        std::vector<int> expected;
        std::vector<std::vector<std::string>> keys;
        {
            sqlite3_stmt* s = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(
                          raw, ("SELECT Connect" + columns + " FROM Search ORDER BY " + by).c_str(),
                          -1, &s, nullptr),
                      SQLITE_OK);
            while (sqlite3_step(s) == SQLITE_ROW) {
                expected.push_back(sqlite3_column_int(s, 0));
                std::vector<std::string> key;
                for (std::size_t t = 0; t < order.size(); ++t) {
                    std::string v = reinterpret_cast<const char*>(
                        sqlite3_column_text(s, static_cast<int>(t) + 1));
                    if (v.size() >= 2 && v.front() == '\'') {
                        v = v.substr(1, v.size() - 2); // quote()'s text: no quotes inside here
                    }
                    key.push_back(v);
                }
                keys.push_back(std::move(key));
            }
            sqlite3_finalize(s);
        }
        ASSERT_EQ(expected.size(), 700u);

        // Forward and backward through the recordset, batch after batch.
        Recordset rs = db.OpenRecordset("SELECT * FROM Search ORDER BY " + by);
        std::vector<int> forward;
        std::vector<std::string> marks;
        for (; !rs.Eof(); rs.MoveNext()) {
            forward.push_back(rs.Value("Connect").toLong());
            marks.push_back(rs.Bookmark());
        }
        EXPECT_EQ(forward, expected);
        std::vector<int> backward;
        for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) {
            backward.push_back(rs.Value("Connect").toLong());
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);

        // The step from a row by the OR condition, against the recordset's
        // next row read on from that row alone.
        for (std::size_t i = 0; i + 1 < expected.size(); i += 13) {
            sqlite3_stmt* s = nullptr;
            const std::string sql = "SELECT Connect FROM Search WHERE " +
                                    afterByOr(order, keys[i]) + " ORDER BY " + by + " LIMIT 1";
            ASSERT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
            ASSERT_EQ(sqlite3_step(s), SQLITE_ROW) << sql;
            const int byOr = sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
            rs.SetBookmark(marks[i]);
            rs.MoveNext();
            EXPECT_EQ(byOr, expected[i + 1]) << sql;
            EXPECT_EQ(rs.Value("Connect").toLong(), byOr) << "after row " << i;
        }
    }
}
