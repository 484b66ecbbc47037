// Several workstations on one archive: two processes add and edit rows at
// the same time, and nothing is lost.

#include "platform/dao/tests/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

// Both numbers enter the sums checked at the end: two processes of 40 rounds must leave 80 new
// rows and 80 increments. The records edited are the ones with Connect 1 to 10.
constexpr int kSharedRecords = 10;
constexpr int kRounds = 40;

// Retries a write the way the program's store does: a locked database or a
// row changed meanwhile is tried again after a short wait.
template <typename F> bool retried(F f) {
    // Each attempt runs the whole of `f` again, so `f` must be able to start over after failing
    // halfway. The waits add up to about 4.4 seconds over 300 attempts, besides the time a call
    // itself spends waiting on a lock.
    for (int attempt = 0; attempt < 300; ++attempt) {
        try {
            f();
            return true;
        } catch (const DaoError& e) {
            // Another engine error would not go away by waiting, so it ends the loop at once. An
            // exception that is not a DaoError passes through to the caller.
            if (e.number() != JetError::CurrentlyLocked && e.number() != JetError::WriteConflict) {
                return false;
            }
            // The wait runs from 5 to 24 milliseconds and then starts at 5 again.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + attempt % 20));
        }
    }
    return false;
}

// The whole life of one child process. The result becomes its exit code: 0 when every round was
// written, 2 when a write was given up, 3 when an exception came out.
int workstation(const std::filesystem::path& file, int id) {
    try {
        OpenOptions options;
        options.busyTimeoutMs = 3000;
        Database db = Database::Open(file, options);
        Recordset search = db.OpenRecordset("Search", RecordsetType::Table);
        for (int i = 0; i < kRounds; ++i) {
            bool added = retried([&] {
                search.AddNew();
                // The number is already there after AddNew. It is copied into Field2 so that the
                // parent can compare it with the Connect stored in the end. A retry begins with a
                // new AddNew and reads the number afresh.
                int connect = search.Value("Connect").toLong();
                search.SetValue("Field1", "P" + std::to_string(id) + "-" + std::to_string(i));
                search.SetValue("Field2", std::to_string(connect));
                search.SetValue("Changes", 0);
                search.Update();
            });
            // The two processes walk the same ten records one step apart: in round 0, id 1 edits
            // record 2 and id 2 edits record 3, which id 1 reaches in round 1. Over 40 rounds each
            // process edits each record four times.
            int shared = 1 + (i + id) % kSharedRecords;
            Recordset row =
                db.OpenRecordset("SELECT * FROM Search WHERE Connect = " + std::to_string(shared));
            bool edited = retried([&] {
                // Each try reads the row anew, so the increment starts from the stored count and
                // not from one the other process has since replaced.
                row.Requery();
                row.Edit();
                row.SetValue("Changes", row.Value("Changes").toLong() + 1);
                row.Update();
            });
            db.Idle(dbFreeLocks);
            if (!added || !edited) {
                return 2;
            }
        }
        return 0;
    } catch (const std::exception&) {
        // Nothing may be thrown out of here, or the child would go on inside its copy of the test
        // runner.
        return 3;
    }
}

} // namespace

TEST(SharingTest, TwoProcessesAddAndEditWithoutLoss) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "QBXDATA.mdb";
    {
        Database db = makeArchive(file);
        std::vector<RecordSpec> shared(kSharedRecords, RecordSpec("shared"));
        addRecords(db, shared);
        // The counts start from zero, so their sum at the end is exactly the number of edits that
        // were kept.
        db.Execute("UPDATE Search SET Changes = 0");
    }
    // The parent's Database is closed by the end of the block above, so the children inherit no
    // open one and each opens the file for itself.
    std::vector<pid_t> children;
    for (int id = 1; id <= 2; ++id) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // `_exit` ends the child without running destructors or exit handlers, so its copies
            // of `dir` and of the test runner's state do nothing on the way out.
            _exit(workstation(file, id));
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Both children must have ended before the rows are counted. One killed by a signal has no
        // exit code and fails the WIFEXITED check.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Database db = Database::Open(file);
    // The pattern picks the rows the children added, such as "P1-0", and leaves out the ones named
    // "shared".
    Recordset added =
        db.OpenRecordset("SELECT * FROM Search WHERE Field1 LIKE 'P*' ORDER BY Connect");
    int count = 0;
    for (; !added.Eof(); added.MoveNext()) {
        ++count;
        // The number read before Update is the number the row got.
        EXPECT_EQ(added.Value("Field2").toText(), std::to_string(added.Value("Connect").toLong()));
    }
    EXPECT_EQ(count, 2 * kRounds);
    Recordset sum =
        db.OpenRecordset("SELECT SUM(Changes) AS Total FROM Search WHERE Field1 = 'shared'");
    EXPECT_EQ(sum.Value("Total").toLong(), 2 * kRounds);
}

TEST(SharingTest, AnEditOverAnotherWorkstationsChangeIsRefused) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "QBXDATA.mdb";
    {
        Database db = makeArchive(file);
        addRecords(db, {RecordSpec("one")});
    }
    Database first = Database::Open(file);
    Database second = Database::Open(file);
    // Both recordsets read the row before either writes, so each starts from the same stored
    // values.
    Recordset mine = first.OpenRecordset("SELECT * FROM Search WHERE Connect = 1");
    Recordset theirs = second.OpenRecordset("SELECT * FROM Search WHERE Connect = 1");
    mine.Edit();
    mine.SetValue("Field1", "mine");
    theirs.Edit();
    theirs.SetValue("Field1", "theirs");
    // This goes through although `mine` is being edited too: Edit keeps nobody out, and the clash
    // shows when the second one updates.
    theirs.Update();
    try {
        mine.Update();
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::WriteConflict);
    }
    // The refused Update has ended the edit and dropped the value set, so the next try needs its
    // own Edit and SetValue.
    EXPECT_EQ(mine.EditMode(), EditMode::None);
    EXPECT_EQ(mine.Value("Field1").toText(), "theirs"); // read again for the next try
    mine.Edit();
    mine.SetValue("Field1", "mine");
    mine.Update();
    theirs.Requery();
    EXPECT_EQ(theirs.Value("Field1").toText(), "mine");

    // A transaction of one workstation keeps the other's writes waiting,
    // and a short busy timeout reports them as locked.
    first.BeginTrans();
    first.Execute("UPDATE Search SET Pages = 5");
    second.SetBusyTimeout(50);
    try {
        second.Execute("UPDATE Search SET Pages = 6");
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::CurrentlyLocked);
    }
    first.CommitTrans();
    // The same statement that was refused goes through once the transaction has ended. The archive
    // holds one record, hence one row affected.
    second.Execute("UPDATE Search SET Pages = 6");
    EXPECT_EQ(second.RecordsAffected(), 1);
}

TEST(SharingTest, AnOpenRecordsetHoldsNoLock) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "QBXDATA.mdb";
    {
        Database db = makeArchive(file);
        addRecords(db, std::vector<RecordSpec>(200, RecordSpec("row")));
    }
    Database reader = Database::Open(file);
    Database writer = Database::Open(file);
    writer.SetBusyTimeout(0); // any lock left by the reader would fail the write at once
    // Every Field1 is the same, so Connect decides the order and record 200 comes last, far beyond
    // the 71st row where the loop below stops.
    Recordset hits = reader.OpenRecordset(
        "SELECT * FROM Search WHERE Field1 LIKE 'r*' ORDER BY Field1, Connect");
    Recordset table = reader.OpenRecordset("Search", RecordsetType::Table);
    table.SetIndex("Connect");
    // Leaves a second recordset standing in the middle of the table, on an index, while the write
    // is made.
    table.Seek(">=", {Variant(100)});
    for (int i = 0; i < 70; ++i) {
        hits.MoveNext(); // past the first batch
    }
    writer.Execute("UPDATE Search SET Pages = 9 WHERE Connect = 200");
    EXPECT_EQ(writer.RecordsAffected(), 1);
    // The reader sees the change once it reads the row again.
    reader.Idle(dbFreeLocks);
    hits.MoveLast();
    EXPECT_EQ(hits.Value("Pages").toLong(), 9);
}
