// The transaction guard: what a scope commits stays, everything else goes,
// and the error that ended the scope is the one the caller sees.

#include "platform/dao/Transaction.h"
#include "platform/dao/tests/ArchiveFixture.h"
#include "platform/vbrt/RuntimeError.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

template <typename F> int errorOf(F f) {
    try {
        f();
    } catch (const DaoError& e) {
        return e.number();
    }
    return 0;
}

void addPage(Database& db, int number) {
    db.Execute("INSERT INTO Images (Connect, Number, ImageFile) VALUES (1, " +
               std::to_string(number) + ", 10)");
}

std::vector<int> pageNumbers(Database& db) {
    std::vector<int> numbers;
    Recordset rs = db.OpenRecordset("SELECT * FROM Images ORDER BY Number");
    for (; !rs.Eof(); rs.MoveNext()) {
        numbers.push_back(rs.Value("Number").toLong());
    }
    return numbers;
}

struct StepFailed : std::runtime_error {
    StepFailed() : std::runtime_error("step failed") {}
};

class TransactionTest : public ::testing::Test {
  protected:
    tvx::test::TempDir dir_{"tvx-dao"};
    Database db_ = makeArchive(dir_ / "a.mdb");
};

} // namespace

TEST_F(TransactionTest, OnlyACommittedScopeKeepsItsChanges) {
    {
        Transaction t(db_);
        addPage(db_, 1);
        t.commit();
        EXPECT_FALSE(t.active());
        EXPECT_EQ(errorOf([&] { t.commit(); }), JetError::NotInTransaction);
    }
    EXPECT_THROW(
        {
            Transaction t(db_);
            addPage(db_, 2);
            throw StepFailed();
        },
        StepFailed);
    {
        Transaction t(db_);
        addPage(db_, 3);
        // Left without commit: an early return.
    }
    {
        Transaction t(db_);
        addPage(db_, 4);
        t.rollback();
    }
    // A guard inside a transaction takes back its own part only, including
    // what was begun inside it and never ended.
    {
        Transaction outer(db_);
        addPage(db_, 5);
        {
            Transaction inner(db_);
            addPage(db_, 6);
            db_.BeginTrans();
            addPage(db_, 7);
        }
        EXPECT_EQ(db_.TransactionLevel(), 1);
        outer.commit();
    }
    EXPECT_EQ(db_.TransactionLevel(), 0);
    EXPECT_EQ(pageNumbers(db_), (std::vector<int>{1, 5}));
}

TEST_F(TransactionTest, AFailedCommitRollsBackAndRaisesTheCommitsError) {
    db_.SetBusyTimeout(50);
    // Another workstation in the middle of reading: the commit cannot take
    // the file for writing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "a.mdb").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Images;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    int number = 0;
    {
        Transaction t(db_);
        addPage(db_, 1);
        try {
            t.commit();
        } catch (const DaoError& e) {
            number = e.number();
        }
        EXPECT_FALSE(t.active());
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(number, JetError::CurrentlyLocked);
    EXPECT_EQ(db_.TransactionLevel(), 0);
    EXPECT_TRUE(pageNumbers(db_).empty());
}

TEST_F(TransactionTest, WhenTheRollbackFailsTooTheFirstErrorIsKept) {
    try {
        Transaction t(db_);
        addPage(db_, 1);
        db_.Close(); // the rollback on the way out fails: 3420
        throw StepFailed();
    } catch (const StepFailed&) {
        SUCCEED();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the rollback's error replaced the first: " << e.what();
    }
}

TEST(NumberedErrors, EachLayerIsCaughtApartOrAllTogether) {
    // The program's handlers for run-time errors let database errors pass,
    // as they always did; a handler for numbered errors takes both.
    auto caughtAsRuntimeError = [](auto raise) {
        try {
            raise();
        } catch (const tvx::vbrt::RuntimeError&) {
            return true;
        } catch (const tvx::errors::NumberedError&) {
            return false;
        }
        return false;
    };
    EXPECT_FALSE(caughtAsRuntimeError([] { throwJet(JetError::NoCurrentRecord); }));
    EXPECT_TRUE(caughtAsRuntimeError([] { throw tvx::vbrt::RuntimeError(53, "File not found"); }));
    try {
        throwJet(JetError::NoCurrentRecord);
    } catch (const tvx::errors::NumberedError& e) {
        EXPECT_EQ(e.number(), 3021);
        EXPECT_EQ(e.description(), "No current record.");
        EXPECT_STREQ(e.what(), "3021: No current record."); // the number for generic handlers
    }
}
