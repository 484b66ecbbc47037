// Storing waiting post-index pages as records and pages, handing them back,
// and copying archived pages into the post-index folder.

#include "archive/records/PostIndexCopy.h"
#include "archive/records/PostIndexStore.h"
#include "testsupport/PagePixels.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/location/PagePaths.h"
#include "archive/location/PostIndexFolder.h"
#include "archive/store/HandBackCopies.h"
#include "archive/store/SharedArchive.h"
#include "pages/PageIndexRecord.h"
#include "services/state/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {
namespace {

using archive::PostIndexStatus;

// A file that cannot be opened reads as an empty array, the same as an empty file. Tests that care
// whether a file is there therefore ask QFileInfo::exists as well.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a fresh demo archive with three pages waiting in its post-index folder, opened
// in store_ by a user of level 80. Tests act through store_ and check the result from outside, by
// SQL on the database file and by looking at the files on disk. input_ holds the index text for
// new records, and undo_ carries the stored pages from a Save or Append call to the later
// hand-back.
class PostIndexTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The archive has to exist on disk before open can take its path, and the folder of
        // waiting pages is derived from that same path. A failed ASSERT here is fatal, so gtest
        // does not run the test body on a half-built fixture.
        demo::DemoOptions o = smallOptions();
        o.postIndexPages = 3;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        ASSERT_EQ(open(archive_.archivePath), 1);
        services::programState().UserLevel = 80;
        // The lock tests sit through these write retries before a call gives up and reports
        // Locked, so larger values lengthen their run time.
        tvx::test::StoreTweaks::setWriteRetry(*store_, {2, 0.01});
        folder_ = archive::postIndexFolder(archive_.archivePath);
        // The row constants count from 1 and the array from 0, hence the - 1. The two rows get
        // different texts so that a stored record shows which one was used: Field1 must read "post
        // 1" and Field5 "post 5", not "scan".
        for (int i = 0; i < 5; ++i) {
            input_.rows[archive::kPostIndexRow - 1][std::size_t(i)] =
                QStringLiteral("post %1").arg(i + 1);
            input_.rows[archive::kScanRow - 1][std::size_t(i)] = QStringLiteral("scan");
        }
    }
    // Puts folder and name together without looking at the disk, which lets the refusal test pass
    // in names that hold a path or nothing at all.
    archive::WaitingPage waiting(const QString& name) const { return {folder_, name, 0}; }
    // Reads the database file by its path instead of through store_, so the result does not depend
    // on what the store holds in memory. Columns come back joined by | and rows by line breaks.
    QString rows(const QString& sql) const { return sqlite(db_, sql); }
    std::int64_t usedSize() { return store_->size().Get_ArchivUsedsize(); }
    // Joins the names of the *.ver files in the archive folder. A changed string means the marker
    // was replaced, and a comma in it means more than one marker lies there.
    QString marker() const {
        return QDir(archive_.folder).entryList({QStringLiteral("*.ver")}).join(u',');
    }
    // The page tree is addressed by the ImageFile number of the Images row, not by the record or
    // by the page's number within it.
    QString pagePath(std::int32_t imageFile) const {
        return archive::Get_ImagePath(archive_.folder, imageFile);
    }

    demo::DemoResult archive_;
    QString db_;
    QString folder_;
    // Filled once in SetUp and passed unchanged to the Save and Append calls.
    archive::IndexInput input_;
    // Save and Append add an entry when they succeed, and handing back works from the newest
    // entry. The order of calls within a test therefore decides which page goes back.
    archive::PostIndexUndoList undo_;
};

// Follows two pages through the whole round: the first becomes a record, the second its page 2,
// then both go back in reverse order and the first is stored once more. Used size, rows and files
// are checked after the steps, because the three have to change together.
TEST_F(PostIndexTest, AWaitingPageBecomesARecordAndASecondPageAndGoesBackNewestFirst) {
    const QString first = folder_ + "00000001.TIF";
    const QString second = folder_ + "00000002.TIF";
    // Taken before the call, since storing moves the file away. Pixels are compared rather than
    // bytes because index data is written into the file, which changes its bytes but must not
    // change its image.
    const QByteArray firstPixels = pixelsOf(first);
    const qint64 firstSize = QFileInfo(first).size();
    ASSERT_FALSE(firstPixels.isEmpty());
    const std::int64_t usedBefore = usedSize();
    const QString markerBefore = marker();

    const archive::PostIndexOutcome stored =
        archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
    ASSERT_EQ(stored.status, PostIndexStatus::Done)
        << textsOf(stored.notices).join("|").toStdString();
    EXPECT_TRUE(stored.notices.empty());
    // The demo archive's eight records come first, so a number above 8 shows that a new record was
    // made and no existing one was reused.
    ASSERT_GT(stored.connect, 8);
    EXPECT_EQ(stored.pages, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT Field1, Field5, Pages FROM Search WHERE Connect = %1")
                       .arg(stored.connect)),
              "post 1|post 5|1");
    EXPECT_EQ(rows(QStringLiteral("SELECT Number, ImageFile FROM Images WHERE Connect = %1")
                       .arg(stored.connect)),
              QStringLiteral("1|%1").arg(stored.imageFile));
    // The file left the folder for its page path, with its image unchanged
    // and the record's index data written into it.
    EXPECT_FALSE(QFileInfo::exists(first));
    const QString page = pagePath(stored.imageFile);
    EXPECT_EQ(pixelsOf(page), firstPixels);
    // The page file carries its own copy of the record number, the fields and the side, which must
    // agree with the database rows.
    pages::ImageIndexData r;
    ASSERT_EQ(pages::readPageIndex(page, r), 1);
    EXPECT_EQ(r.Connect, stored.connect);
    EXPECT_EQ(r.field(0), "post 1");
    EXPECT_EQ(r.Side, 1);
    EXPECT_TRUE(r.identification().endsWith("_KV-IMPORT_"));
    // The index data goes into the file, so the page may be larger than it was while waiting but
    // not smaller.
    EXPECT_GE(stored.bytes, firstSize);
    EXPECT_EQ(stored.bytes, QFileInfo(page).size());
    // The used size grows by the size of the file as it lies in the page tree, after the index
    // data went in. Counting the waiting file's size instead would leave the total off by the
    // difference.
    EXPECT_EQ(usedSize(), usedBefore + stored.bytes);
    EXPECT_NE(marker(), markerBefore);
    EXPECT_EQ(marker().count(u','), 0); // still one marker

    // The 1 is the page count the caller believes the record has. It must match the Pages column,
    // otherwise the page is refused as meant for a record that has changed.
    const archive::PostIndexOutcome appended = archive::Append_PostindexImage(
        *store_, waiting("00000002.TIF"), stored.connect, 1, input_, undo_);
    ASSERT_EQ(appended.status, PostIndexStatus::Done);
    EXPECT_EQ(appended.pages, 2);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(stored.connect)),
        "2");
    // Ordered by Number so the two rows come in a fixed order. The new page gets number 2 and the
    // row of page 1 stays as it was.
    EXPECT_EQ(rows(QStringLiteral("SELECT Number, ImageFile FROM Images WHERE Connect = %1 "
                                  "ORDER BY Number")
                       .arg(stored.connect)),
              QStringLiteral("1|%1\n2|%2").arg(stored.imageFile).arg(appended.imageFile));
    EXPECT_FALSE(QFileInfo::exists(second));
    ASSERT_EQ(undo_.count(), 2u);
    // An entry holds the path the page waited under, its record, its number in that record and its
    // image file, which is what is needed to find the page and put it back under its old name.
    EXPECT_EQ(undo_.newest(),
              (archive::StoredPostIndexPage{second, stored.connect, 2, appended.imageFile}));
    const std::int64_t usedFull = usedSize();

    // "-": the newest page goes back under its name; the record keeps one page.
    const QString secondPage = pagePath(appended.imageFile);
    // Read before the hand-back, because the file is gone from the page tree afterwards.
    const qint64 secondSize = QFileInfo(secondPage).size();
    // No page is named in the call: the newest entry of undo_ picks it, here page 2, and the entry
    // is used up on success.
    archive::PostIndexOutcome back = archive::handBackPostindexImage(*store_, folder_, undo_);
    ASSERT_EQ(back.status, PostIndexStatus::Done);
    EXPECT_EQ(back.waitingName, "00000002.TIF");
    EXPECT_EQ(back.pages, 1);
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(secondPage));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(stored.connect)),
        "1");
    EXPECT_EQ(
        rows(QStringLiteral("SELECT count(*) FROM Images WHERE Connect = %1").arg(stored.connect)),
        "1");
    // The used size drops by the size of the page file that left, so after both hand-backs it is
    // back at its first value.
    EXPECT_EQ(usedSize(), usedFull - secondSize);

    // Again: the record's only page goes, and the record with it.
    back = archive::handBackPostindexImage(*store_, folder_, undo_);
    ASSERT_EQ(back.status, PostIndexStatus::Done);
    // Zero pages left means the Search row was deleted too; a record without pages does not stay
    // behind.
    EXPECT_EQ(back.pages, 0);
    EXPECT_TRUE(QFileInfo::exists(first));
    // Pixels again and not bytes, as the page comes back with the index data it was given when
    // stored.
    EXPECT_EQ(pixelsOf(first), firstPixels);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT count(*) FROM Search WHERE Connect = %1").arg(stored.connect)),
        "0");
    EXPECT_EQ(usedSize(), usedBefore);
    EXPECT_TRUE(undo_.empty());
    // With the list empty there is no page to hand back, and the call answers Refused instead of
    // failing.
    EXPECT_EQ(archive::handBackPostindexImage(*store_, folder_, undo_).status,
              PostIndexStatus::Refused);

    // The page handed back carries index data now: stored again, it keeps
    // its side and gets no thumbnail pages made for it.
    const archive::PostIndexOutcome again =
        archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
    ASSERT_EQ(again.status, PostIndexStatus::Done);
    EXPECT_EQ(pixelsOf(pagePath(again.imageFile)), firstPixels);
}

// The name of a waiting page must be a bare file name. Storing, appending and discarding all move
// or remove a file by that name, so the three are tried with a parent path, "..", an empty name, a
// subfolder and an absolute path.
TEST_F(PostIndexTest, OnlyPlainNamesOfThePostIndexFolderAreStored) {
    // A file outside the folder that a crafted name would reach.
    const QString outside = archive_.folder + "/QBXDATA.INI";
    const QByteArray before = bytesOf(outside);
    for (const QString& name :
         {QStringLiteral("../QBXDATA.INI"), QStringLiteral(".."), QStringLiteral(""),
          QStringLiteral("sub/00000001.TIF"), QStringLiteral("/etc/passwd")}) {
        archive::PostIndexOutcome out =
            archive::Save_PostindexImage(*store_, waiting(name), input_, undo_);
        EXPECT_EQ(out.status, PostIndexStatus::Refused) << name.toStdString();
        out = archive::Append_PostindexImage(*store_, waiting(name), 1, 1, input_, undo_);
        EXPECT_EQ(out.status, PostIndexStatus::Refused) << name.toStdString();
        EXPECT_EQ(archive::discardPostindexImage(*store_, waiting(name)).status,
                  PostIndexStatus::Refused);
    }
    // The file outside is unchanged, no record was added to the eight, no undo entry was made and
    // the three pages still wait.
    EXPECT_EQ(bytesOf(outside), before);
    EXPECT_EQ(rows("SELECT count(*) FROM Search"), "8");
    EXPECT_TRUE(undo_.empty());
    EXPECT_EQ(archive::waitingPages(folder_).size(), 3);
    // A path that leads out of the folder yields no name, while one that only takes a detour
    // through "./" is reduced to the bare file name.
    EXPECT_FALSE(archive::nameInPostIndexFolder(folder_, archive_.folder + "/QBXDATA.INI"));
    EXPECT_EQ(archive::nameInPostIndexFolder(folder_, folder_ + "./00000001.TIF"),
              QStringLiteral("00000001.TIF"));
}

// Three separate reasons to refuse: too low a user level, a read-only archive and library mode.
// Storing a waiting page and copying an archived page into the folder are both held to them.
TEST_F(PostIndexTest, NothingIsStoredWhereTheUserOrTheArchiveMayNot) {
    struct Case {
        const char* what;
        std::int16_t level;
        bool readOnly;
        bool library;
    };
    // The last two cases use level 90, above the 80 that suffices in the other tests, so their
    // refusal can come only from the read-only flag or from library mode.
    for (const Case& c : {Case{"guest", 60, false, false}, Case{"read-only", 90, true, false},
                          Case{"library", 90, false, true}}) {
        // Each round sets all three values, so nothing carries over from the case before.
        services::programState().UserLevel = c.level;
        services::programState().LibraryMode = c.library;
        tvx::test::StoreTweaks::setReadOnly(*store_, c.readOnly);
        const archive::PostIndexOutcome out =
            archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
        EXPECT_EQ(out.status, PostIndexStatus::Refused) << c.what;
        // Exactly one notice, so the user is not told twice about the same refusal.
        EXPECT_EQ(out.notices.size(), 1u) << c.what;
        EXPECT_FALSE(archive::copyPageToPostIndex(*store_, 1, archive_.archivePath).copied)
            << c.what;
    }
    // The loop ended on the library case, so library mode is still on here and read-only is off.
    EXPECT_EQ(
        noticesWith(
            archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_).notices,
            12953),
        0); // library mode names no write protection
    services::programState().LibraryMode = false;
    // Now the other way round, with library mode off and the store read-only: the write protection
    // notice has to appear once.
    tvx::test::StoreTweaks::setReadOnly(*store_, true);
    EXPECT_EQ(
        noticesWith(
            archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_).notices,
            12953),
        1);
    EXPECT_EQ(archive::waitingPages(folder_).size(), 3);
    EXPECT_EQ(rows("SELECT count(*) FROM Search"), "8");
}

// Storing moves a file and writes rows, and only the rows can be rolled back by the database. When
// the rows are refused, the file has to be put back by the code itself, exactly as it was.
TEST_F(PostIndexTest, APageTheDatabaseRefusesGoesBackToThePostIndexFolder) {
    const QString first = folder_ + "00000001.TIF";
    const QByteArray bytes = bytesOf(first);
    // Set short because the lock below is held for the whole call, so waiting longer would not
    // help.
    store_->database().SetBusyTimeout(10);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.toStdString().c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock at once. Other connections can still read but cannot write, as
    // when another workstation is in the middle of a change.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    archive::PostIndexOutcome out =
        archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
    EXPECT_EQ(out.status, PostIndexStatus::Locked);
    // Locked is not final: the outcome carries a question for the user, who may try again.
    EXPECT_FALSE(out.question.isEmpty());
    // Bytes and not pixels this time, which also shows that no index data of the failed record was
    // left in the file.
    EXPECT_EQ(bytesOf(first), bytes); // back, untouched
    out = archive::Append_PostindexImage(*store_, waiting("00000001.TIF"), 1, 1, input_, undo_);
    EXPECT_EQ(out.status, PostIndexStatus::Locked);
    EXPECT_EQ(bytesOf(first), bytes);
    // The lock must be gone before the next part, otherwise the Append would end as Locked and not
    // reach the comparison of page counts.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(undo_.empty());
    EXPECT_EQ(rows("SELECT count(*) FROM Search"), "8");

    // A record that changed since it was shown takes no page either.
    const QString pages = rows("SELECT Pages FROM Search WHERE Connect = 1");
    // Claims one page more than the record has. If Pages is 2, the call says 3 and does not match.
    out =
        archive::Append_PostindexImage(*store_, waiting("00000001.TIF"), 1,
                                       static_cast<std::int16_t>(pages.toInt() + 1), input_, undo_);
    EXPECT_EQ(out.status, PostIndexStatus::Refused);
    EXPECT_EQ(noticesWith(out.notices, 92), 1);
    EXPECT_EQ(bytesOf(first), bytes);
    EXPECT_EQ(rows("SELECT Pages FROM Search WHERE Connect = 1"), pages);
    EXPECT_TRUE(undo_.empty());
}

// Three hand-backs that cannot go the usual way: the folder is gone, the old name is taken, and
// the page is no longer the last of its record. They differ in what becomes of the undo entry.
TEST_F(PostIndexTest, HandingBackTakesOnlyThePageStoredAndLosesNoPage) {
    const archive::PostIndexOutcome stored =
        archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
    ASSERT_EQ(stored.status, PostIndexStatus::Done);
    const QString page = pagePath(stored.imageFile);

    // Its name was taken meanwhile: the page goes back under a fresh number,
    // and the file of that name stays as it was.
    QFile taken(folder_ + "00000001.TIF");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's page");
    taken.close();
    // The post-index folder cannot take it (gone): the page stays in its record.
    const QString aside = archive_.folder + "/POSTIDX-aside";
    // Renamed and not deleted, so the file that took the name comes back with the folder and the
    // next call still meets it.
    ASSERT_TRUE(QDir().rename(folder_, aside));
    archive::PostIndexOutcome back = archive::handBackPostindexImage(*store_, folder_, undo_);
    EXPECT_EQ(back.status, PostIndexStatus::Failed);
    EXPECT_EQ(noticesWith(back.notices, 12240), 1);
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(stored.connect)),
        "1");
    // The entry stays after a failure, so the same page can be handed back once the folder is
    // there again.
    EXPECT_EQ(undo_.count(), 1u);
    ASSERT_TRUE(QDir().rename(aside, folder_));

    back = archive::handBackPostindexImage(*store_, folder_, undo_);
    ASSERT_EQ(back.status, PostIndexStatus::Done);
    // The page's new name is read from the outcome, since it no longer matches the one in the undo
    // entry.
    EXPECT_NE(back.waitingName, "00000001.TIF");
    EXPECT_EQ(bytesOf(folder_ + "00000001.TIF"), QByteArray("someone else's page"));
    EXPECT_TRUE(QFileInfo::exists(folder_ + back.waitingName));
    EXPECT_FALSE(QFileInfo::exists(page));

    // A page that is no longer its record's last (another workstation added
    // one) is not taken: the entry goes, nothing else changes.
    const archive::PostIndexOutcome again =
        archive::Save_PostindexImage(*store_, waiting(back.waitingName), input_, undo_);
    ASSERT_EQ(again.status, PostIndexStatus::Done);
    // A list of its own stands for the other workstation. undo_ therefore still has page 1 as its
    // newest entry while the record has grown to two pages.
    archive::PostIndexUndoList elsewhere;
    ASSERT_EQ(archive::Append_PostindexImage(*store_, waiting("00000002.TIF"), again.connect, 1,
                                             input_, elsewhere)
                  .status,
              PostIndexStatus::Done);
    back = archive::handBackPostindexImage(*store_, folder_, undo_);
    EXPECT_EQ(back.status, PostIndexStatus::Refused);
    EXPECT_EQ(noticesWith(back.notices, 92), 1);
    // Unlike after Failed or Locked, the entry is dropped here: trying again could not make the
    // page the last one by itself, and keeping it would block the entries below it.
    EXPECT_TRUE(undo_.empty());
    EXPECT_TRUE(QFileInfo::exists(pagePath(again.imageFile)));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(again.connect)),
        "2");
}

// Handed back when neither its name nor a fresh one can be had (the name is
// taken, the post-index counter cannot be read): the page waits under its
// copy's name, where the user is told it lies, and its page file has left
// the tree as the used size says.
TEST_F(PostIndexTest, AHandedBackPageThatGetsNoNameWaitsUnderItsCopysName) {
    const archive::PostIndexOutcome stored =
        archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
    ASSERT_EQ(stored.status, PostIndexStatus::Done);
    const QString page = pagePath(stored.imageFile);
    // Read while the page is still in the tree, both to compare the content later and to know by
    // how much the used size must fall.
    const QByteArray pageBytes = bytesOf(page);
    const std::int64_t usedFull = usedSize();
    QFile taken(folder_ + "00000001.TIF");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's page");
    taken.close();
    QFile counter(archive::postIndexCounterPath(archive_.archivePath));
    // Overwrites the counter with text that is no number, so no fresh name can be drawn from it.
    ASSERT_TRUE(counter.open(QIODevice::WriteOnly | QIODevice::Truncate));
    counter.write("not a number");
    counter.close();

    const archive::PostIndexOutcome back = archive::handBackPostindexImage(*store_, folder_, undo_);
    // The hand-back counts as done although a notice comes with it, because the page did leave its
    // record and waits in the folder.
    ASSERT_EQ(back.status, PostIndexStatus::Done) << textsOf(back.notices).join("|").toStdString();
    EXPECT_EQ(noticesWith(back.notices, 12240), 1);
    // The copy's name is built from the image file number and the old waiting name, so the test
    // can work it out without searching the folder.
    EXPECT_EQ(back.waitingName, archive::handBackCopyName(stored.imageFile, "00000001.TIF"));
    EXPECT_EQ(bytesOf(folder_ + back.waitingName), pageBytes);
    EXPECT_EQ(bytesOf(folder_ + "00000001.TIF"), QByteArray("someone else's page"));
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT count(*) FROM Search WHERE Connect = %1").arg(stored.connect)),
        "0");
    EXPECT_EQ(usedSize(), usedFull - pageBytes.size());
    // The stored figure is also held against the sizes of the page files on disk, which would
    // uncover a page counted out but left in the tree, or the reverse.
    EXPECT_EQ(usedSize(), archive::pageFileBytes(archive_.folder + "/"));
}

// When the tables are locked, nothing may have moved: the page stays in its record, the folder
// gets no copy under its name, and the undo entry is kept so that a second call finds the same
// page.
TEST_F(PostIndexTest, AHandBackWhileAnotherWorkstationHoldsTheTablesIsAskedAgain) {
    const archive::PostIndexOutcome stored =
        archive::Save_PostindexImage(*store_, waiting("00000001.TIF"), input_, undo_);
    ASSERT_EQ(stored.status, PostIndexStatus::Done);
    const QString page = pagePath(stored.imageFile);
    store_->database().SetBusyTimeout(10);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.toStdString().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    archive::PostIndexOutcome back = archive::handBackPostindexImage(*store_, folder_, undo_);
    EXPECT_EQ(back.status, PostIndexStatus::Locked);
    // The number at the start, with a blank before it, identifies the question put to the user.
    EXPECT_TRUE(back.question.startsWith(" 13028")) << back.question.toStdString();
    EXPECT_TRUE(QFileInfo::exists(page)); // still in its record
    EXPECT_FALSE(QFileInfo::exists(folder_ + "00000001.TIF"));
    EXPECT_EQ(undo_.count(), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same call with the same list succeeds as soon as the lock is released.
    back = archive::handBackPostindexImage(*store_, folder_, undo_);
    EXPECT_EQ(back.status, PostIndexStatus::Done);
    EXPECT_TRUE(QFileInfo::exists(folder_ + "00000001.TIF"));
}

// With eleven pages added, the oldest entry falls out: "1" is gone, "2" is at the front and "11"
// is the newest.
TEST_F(PostIndexTest, TheUndoListKeepsTheTenNewestPages) {
    archive::PostIndexUndoList list;
    for (int i = 1; i <= 11; ++i) {
        list.add({QString::number(i), 1, std::int16_t(i), i});
    }
    ASSERT_EQ(list.count(), 10u);
    EXPECT_EQ(list.pages().front().waitingPath, "2");
    EXPECT_EQ(list.newest().waitingPath, "11");
    // Replaces the whole list with one entry, so the ten older pages can no longer be handed back.
    list.startWith({"new", 2, 1, 99});
    EXPECT_EQ(list.count(), 1u);
}

// The counter file holds the number for the next copy, padded with blanks to eight characters. The
// three demo pages took 1 to 3, so it starts at 4.
TEST_F(PostIndexTest, CopiesAreNumberedByTheCounterAndNeverReplaceAFile) {
    const QString counter = archive_.folder + "/qbxpost.cnt";
    // Reads the file anew at each call, as the copies change it in between.
    auto counterHolds = [&] { return QString::fromLatin1(bytesOf(counter)); };
    ASSERT_EQ(counterHolds(), "4       ");
    const QString source = pagePath(1);

    archive::PostIndexCopyOutcome copy =
        archive::copyPageToPostIndex(*store_, 1, archive_.archivePath);
    ASSERT_TRUE(copy.copied) << textsOf(copy.notices).join("|").toStdString();
    EXPECT_EQ(copy.name, "00000004.TIF");
    // Copying adds nothing to the page, unlike storing, so here the bytes themselves must match.
    EXPECT_EQ(bytesOf(folder_ + copy.name), bytesOf(source)); // byte for byte
    EXPECT_EQ(counterHolds(), "5       ");

    // A file that lies under the next number's name is left alone.
    QFile taken(folder_ + "00000005.TIF");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("not ours");
    taken.close();
    copy = archive::copyPageToPostIndex(*store_, 2, archive_.archivePath);
    ASSERT_TRUE(copy.copied);
    // Number 5 is occupied, so the copy moves on to 6 instead of overwriting the file.
    EXPECT_EQ(copy.name, "00000006.TIF");
    EXPECT_EQ(bytesOf(folder_ + "00000005.TIF"), QByteArray("not ours"));

    // An emptied folder starts the numbering again; long numbers keep their
    // last eight digits.
    for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
        // The counter lies in the archive folder and not in this one, so it survives the clearing
        // and still holds a higher number.
        QFile::remove(folder_ + name);
    }
    copy = archive::copyPageToPostIndex(*store_, 3, archive_.archivePath);
    EXPECT_EQ(copy.name, "00000001.TIF");
    // The first copy got number 1, which leaves 2 for the next.
    EXPECT_EQ(counterHolds(), "2       ");
    QFile c(counter);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("99999999"); // the highest number: none after it, nothing copied
    c.close();
    copy = archive::copyPageToPostIndex(*store_, 3, archive_.archivePath);
    EXPECT_FALSE(copy.copied);
    EXPECT_EQ(noticesWith(copy.notices, 12833), 1);
    // The name has room for eight digits: 123456789 loses its leading 1 and becomes 23456789.
    EXPECT_EQ(archive::postIndexFileName(123456789), "23456789.TIF");

    // No post-index folder: nothing is copied and no folder made.
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("7       ");
    c.close();
    QDir(folder_).removeRecursively();
    copy = archive::copyPageToPostIndex(*store_, 1, archive_.archivePath);
    EXPECT_FALSE(copy.copied);
    ASSERT_EQ(noticesWith(copy.notices, 12240), 1);
    // ... with the folder that is missing.
    EXPECT_TRUE(copy.notices.front().text.contains(
        QStringLiteral("\r\nError (76): Path not found: ") + QDir::toNativeSeparators(folder_)))
        << copy.notices.front().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder_));
    // A copy that fails for want of a folder uses up no number.
    EXPECT_EQ(counterHolds(), "7       ");
}

// Four processes make six copies each at the same moment, sharing one counter and one folder. If
// two of them drew the same number, a copy would be lost and the file count at the end too low.
TEST_F(PostIndexTest, WorkstationsCopyingAtOnceGetNamesOfTheirOwn) {
    // Emptied first, so the counter restarts while the others copy too.
    for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
        QFile::remove(folder_ + name);
    }
    constexpr int kWorkers = 4;
    constexpr int kCopies = 6;
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        // Real processes and not threads, since workstations share nothing but the files.
        const pid_t pid = fork();
        if (pid == 0) {
            int copied = 0;
            for (int i = 0; i < kCopies; ++i) {
                copied +=
                    archive::copyPageToPostIndex(*store_, 1 + (w + i) % 8, archive_.archivePath)
                            .copied
                        ? 1
                        : 0;
            }
            // Leaves without running destructors or the fixture's teardown, which belong to the
            // parent that still uses the archive. The exit code is the child's one way to report,
            // as a failed EXPECT in it would not reach the parent.
            _exit(copied == kCopies ? 0 : 1);
        }
        children.push_back(pid);
    }
    // The children must have ended before the files are counted.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 4 * 6 = 24 files; the demo pages were removed above and do not count.
    EXPECT_EQ(archive::waitingPages(folder_).size(), kWorkers * kCopies);
    EXPECT_TRUE(QDir(folder_).entryList({QStringLiteral("*.tmp")}).isEmpty());
}

} // namespace
} // namespace tvx::test
