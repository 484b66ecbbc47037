// What reading a recordset costs the engine: a batch read on from any row
// seeks to it instead of scanning the rows that share its first sort term,
// a clone starts from the rows its recordset read, and a count runs on a
// connection of its own on another thread and stops when cancelled.

#include "platform/dao/tests/ArchiveFixture.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/RowCount.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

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

    RowCount cancelled(rs);
    cancelled.Cancel();
    try {
        cancelled.Run();
        ADD_FAILURE() << "a cancelled count ran";
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), 3059);
    }
}
