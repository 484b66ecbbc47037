/*
 * Checks share modes and byte-range locks by opening one small file several times and comparing
 * which opens or locks succeed. The locks belong to the open file rather than the process, so two
 * opens inside one test conflict just as two programs would. Forked children cover the
 * cross-process case and pass their result back through the exit code. Each test gets its own
 * directory and file from the fixture, so no lock or content carries over.
 */
#include "platform/fileshare/SharedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tvx::fileshare;
namespace fs = std::filesystem;

namespace {

class SharedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tvx-share-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template has to be a writable array,
        // not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ / "page.tif";
        // The temporary stream closes at the end of the statement, so the four bytes are in the
        // file before a test opens it.
        std::ofstream(path_) << "data";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    fs::path path_;
};

// One pair of opens; secondOpens is the expected outcome while the first is still held.
struct ShareCase {
    Access firstAccess;
    Share firstShare;
    Access secondAccess;
    Share secondShare;
    bool secondOpens;
};

} // namespace

// Conflicts are checked in both directions. In the third row the second open denies writers and is
// refused because the first already has write access, although the first denies nothing.
TEST_F(SharedFileTest, ShareModesFollowTheAccessTable) {
    const ShareCase cases[] = {
        {Access::Read, Share::DenyWrite, Access::Read, Share::DenyWrite, true},
        {Access::Read, Share::DenyWrite, Access::ReadWrite, Share::DenyNone, false},
        {Access::ReadWrite, Share::DenyNone, Access::Read, Share::DenyWrite, false},
        {Access::ReadWrite, Share::DenyAll, Access::Read, Share::DenyNone, false},
        {Access::Read, Share::DenyNone, Access::ReadWrite, Share::DenyAll, false},
        {Access::Read, Share::DenyNone, Access::ReadWrite, Share::DenyNone, true},
        {Access::ReadWrite, Share::DenyNone, Access::ReadWrite, Share::DenyNone, true},
        {Access::Read, Share::DenyRead, Access::Write, Share::DenyNone, true},
        {Access::Read, Share::DenyRead, Access::Read, Share::DenyNone, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Both handles go out of scope at the end of each pass, so a row never meets the markers
        // of the row before.
        auto first =
            SharedFile::open(path_, c.firstAccess, c.firstShare, Disposition::OpenExisting);
        ASSERT_TRUE(first) << "case " << i;
        OpenError err = OpenError::None;
        auto second =
            SharedFile::open(path_, c.secondAccess, c.secondShare, Disposition::OpenExisting, &err);
        EXPECT_EQ(second.has_value(), c.secondOpens) << "case " << i;
        if (!c.secondOpens) {
            EXPECT_EQ(err, OpenError::SharingViolation) << "case " << i;
        }
        ++i;
    }
}

TEST_F(SharedFileTest, ClosingReleasesTheShareMode) {
    {
        auto exclusive =
            SharedFile::open(path_, Access::ReadWrite, Share::DenyAll, Disposition::OpenExisting);
        ASSERT_TRUE(exclusive);
        EXPECT_FALSE(
            SharedFile::open(path_, Access::Read, Share::DenyNone, Disposition::OpenExisting));
    }
    EXPECT_TRUE(SharedFile::open(path_, Access::Read, Share::DenyNone, Disposition::OpenExisting));
}

TEST_F(SharedFileTest, AnotherProcessIsExcludedToo) {
    auto exclusive =
        SharedFile::open(path_, Access::ReadWrite, Share::DenyAll, Disposition::OpenExisting);
    ASSERT_TRUE(exclusive);
    pid_t pid = fork();
    if (pid == 0) {
        // The child inherits the parent's descriptor, but this open creates a separate open file,
        // so the parent's markers count as another's.
        auto other =
            SharedFile::open(path_, Access::Read, Share::DenyNone, Disposition::OpenExisting);
        // _exit skips the fixture's teardown, which would otherwise delete the directory while the
        // parent still uses it.
        _exit(other ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SharedFileTest, CreateAlwaysDoesNotTruncateAFileInUse) {
    auto reader =
        SharedFile::open(path_, Access::Read, Share::DenyWrite, Disposition::OpenExisting);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(
        SharedFile::open(path_, Access::ReadWrite, Share::DenyAll, Disposition::CreateAlways));
    // Still the four bytes of "data": the refused open returns before it reaches ftruncate.
    EXPECT_EQ(fs::file_size(path_), 4u);
}

TEST_F(SharedFileTest, DispositionsAndIo) {
    OpenError err = OpenError::None;
    EXPECT_FALSE(SharedFile::open(dir_ / "missing", Access::Read, Share::DenyNone,
                                  Disposition::OpenExisting, &err));
    EXPECT_EQ(err, OpenError::NotFound);
    EXPECT_FALSE(
        SharedFile::open(path_, Access::ReadWrite, Share::DenyAll, Disposition::CreateNew, &err));
    EXPECT_EQ(err, OpenError::Exists);

    auto f = SharedFile::open(dir_ / "new", Access::ReadWrite, Share::DenyAll,
                              Disposition::CreateAlways);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->writeAt(0, "hello", 5));
    ASSERT_TRUE(f->writeAt(10, "x", 1));
    // The write at offset 10 leaves a gap after "hello", and the size is 10 + 1 = 11.
    EXPECT_EQ(f->size(), 11);
    char buf[16] = {};
    EXPECT_EQ(f->readAt(0, buf, sizeof buf), 11);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(f->readAt(100, buf, 4), 0);
    EXPECT_TRUE(f->truncate(2));
    EXPECT_EQ(f->size(), 2);
}

// The read-write attempt fails here, so open() falls back to read-only and takes its shared
// markers without the gate.
TEST_F(SharedFileTest, ReadOnlyFileCanStillBeOpenedForReading) {
    fs::permissions(path_, fs::perms::owner_read);
    if (::access(path_.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "running as a user who can write anything";
    }
    auto reader =
        SharedFile::open(path_, Access::Read, Share::DenyWrite, Disposition::OpenExisting);
    ASSERT_TRUE(reader);
    char buf[4];
    EXPECT_EQ(reader->readAt(0, buf, 4), 4);
}

TEST_F(SharedFileTest, RangeLocksAreSharedOrExclusiveAndGoWithTheOpenFile) {
    auto openOne = [&] {
        return SharedFile::open(path_, Access::ReadWrite, Share::DenyNone,
                                Disposition::OpenExisting);
    };
    auto a = openOne();
    auto b = openOne();
    ASSERT_TRUE(a && b);
    using L = SharedFile::Lock;
    // Shared locks of two opens coexist; neither can then take it alone.
    EXPECT_TRUE(a->lockRange(0, 1, L::Shared));
    EXPECT_TRUE(b->lockRange(0, 1, L::Shared));
    EXPECT_FALSE(a->lockRange(0, 1, L::Exclusive));
    // Another byte is another lock; a waiting taker gets it once it is let go.
    EXPECT_TRUE(a->lockRange(1, 1, L::Exclusive));
    // The pauses double from 1 ms, so the tries fall at about 0, 1, 3, 7, 15, 31 and 63 ms; the
    // last is past the 50 ms limit and gives up.
    EXPECT_FALSE(b->lockRange(1, 1, L::Exclusive, true, 0.05));
    EXPECT_TRUE(a->lockRange(1, 1, L::Unlock));
    EXPECT_TRUE(b->lockRange(1, 1, L::Exclusive, true, 1.0));
    // Closing an open file lets its locks go: alone, the other takes byte 0
    // exclusively, and a lock of a process that died goes with it.
    b->close();
    EXPECT_TRUE(a->lockRange(0, 1, L::Exclusive));
    // Byte 0 must be free before the fork, or the child's own open would be refused the lock.
    a->lockRange(0, 1, L::Unlock);
    pid_t child = fork();
    if (child == 0) {
        auto c = openOne();
        _exit(c && c->lockRange(0, 1, L::Exclusive) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(a->lockRange(0, 1, L::Exclusive));
}
