// Moving and copying a file without taking over a name that is in use.

#include "testsupport/ProgramTest.h"

#include "services/files/MoveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace tvx;

namespace {

// The helpers use QFile directly, so the contents are checked independently of the functions under
// test.
class MoveFileTest : public tvx::test::ProgramTest {
  protected:
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper: a test goes on
    // after a failed write, marked as failed.
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The placeholder keeps a missing file apart from an empty one in a comparison.
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

// Gives 0 when the path cannot be examined.
dev_t deviceOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

TEST_F(MoveFileTest, AMoveOrCopyNeverReplacesAFile) {
    write(file("a"), "page a");
    write(file("b"), "page b");
    EXPECT_EQ(services::moveWithoutReplacing(file("a"), file("b")).result,
              services::MoveResult::TargetExists);
    EXPECT_EQ(services::copyWithoutReplacing(file("a"), file("b")).result,
              services::MoveResult::TargetExists);
    EXPECT_EQ(read(file("a")), "page a");
    EXPECT_EQ(read(file("b")), "page b");

    EXPECT_EQ(services::copyWithoutReplacing(file("a"), file("c")).result,
              services::MoveResult::Done);
    EXPECT_EQ(read(file("c")), "page a");
    EXPECT_EQ(services::moveWithoutReplacing(file("a"), file("d")).result,
              services::MoveResult::Done);
    EXPECT_FALSE(QFileInfo::exists(file("a")));
    EXPECT_EQ(read(file("d")), "page a");

    // The move before took "a" away, so the source is missing. That has to be reported as Failed
    // with an error text, and no empty target may be left behind.
    const services::MoveOutcome missing = services::moveWithoutReplacing(file("a"), file("e"));
    EXPECT_EQ(missing.result, services::MoveResult::Failed);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file("e")));
}

TEST_F(MoveFileTest, AcrossFileSystemsTheFileIsCopiedThenRemoved) {
    const QString other = QStringLiteral("/dev/shm");
    // The test needs two different devices; on a single one a plain rename would do and the
    // copying would go untested.
    if (!QFileInfo(other).isDir() || deviceOf(other) == deviceOf(folder())) {
        GTEST_SKIP() << "no second file system to move across";
    }
    // The process number keeps test runs at the same time from using the same name in this shared
    // folder.
    const QString there =
        other + QStringLiteral("/tvx-move-%1").arg(QCoreApplication::applicationPid());
    write(there, QByteArray(200'000, 'x'));
    // A rename cannot cross file systems, so Done means that the bytes were copied and the source
    // then deleted; the next two checks look at both halves.
    EXPECT_EQ(services::moveWithoutReplacing(there, file("moved")).result,
              services::MoveResult::Done);
    EXPECT_FALSE(QFileInfo::exists(there));
    EXPECT_EQ(read(file("moved")), QByteArray(200'000, 'x'));
    // And back, onto a name that is taken: nothing moves.
    write(there, "taken");
    EXPECT_EQ(services::moveWithoutReplacing(file("moved"), there).result,
              services::MoveResult::TargetExists);
    EXPECT_EQ(read(there), "taken");
    EXPECT_TRUE(QFileInfo::exists(file("moved")));
    // This file lies outside the test's folder and has to be removed by hand. The checks above use
    // EXPECT, so a failed one still lets the test get here.
    QFile::remove(there);
}

} // namespace
