// Moving a page within a record: page rows, full-text hits and page files
// follow in one transaction; invalid answers and refusals change nothing.

#include "archive/records/Restructure.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/location/PagePaths.h"
#include "services/state/ProgramState.h"

#include "platform/fileshare/SharedFile.h"

#include <QDir>
#include <QFile>

namespace tvx::test {
namespace {

// The tests move pages of one record and compare three places that must agree: the page rows, the
// full-text hits and the page number inside each page file. Moves announced by the store are
// collected in moved_, so a refused move can be shown to have announced nothing.
class MoveImageTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.maxPages = 6;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        // Takes the record with the most pages, the lowest Connect on a tie. The tests need at
        // least four pages because they move page 2 to 4.
        const QStringList best =
            sqlite(db_, "SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1")
                .split('|');
        connect_ = best.at(0).toInt();
        pages_ = best.at(1).toInt();
        ASSERT_GE(pages_, 4);
        services::programState().UserLevel = 70;
        ASSERT_EQ(open(archive_.archivePath), 1);
        // Holds the page count as it was when the record was shown.
        // ARecordChangedOnAnotherWorkstationIsNotRenumbered relies on this copy going stale.
        shown_ = {connect_, static_cast<std::int16_t>(pages_), 3};
        QObject::connect(store_.get(), &archive::ArchiveStore::pageMoved,
                         [this](std::int32_t connect, std::int16_t page) {
                             EXPECT_EQ(connect, connect_);
                             moved_ << page;
                         });
        // The starting order, against which the tests compare. It can only be read once connect_
        // is set.
        files_ = order();
    }
    // Page files in page order.
    QStringList order() const {
        return sqlite(db_,
                      QStringLiteral(
                          "SELECT group_concat(ImageFile) FROM (SELECT ImageFile FROM Images WHERE "
                          "Connect = %1 ORDER BY Number)")
                          .arg(connect_))
            .split(',');
    }
    // Hits belong to the record through [Unique], not through Connect. Each is listed as page
    // number and Connect, so a hit that follows its page to a new number changes the text.
    QString hits() const {
        return sqlite(
            db_,
            QStringLiteral(
                "SELECT group_concat(ImageNumber || ':' || Connect) FROM (SELECT * FROM OCRImages "
                "WHERE [Unique] = %1 ORDER BY Connect, ImageNumber)")
                .arg(connect_));
    }
    // Reads the number from the index record in the page file itself, not from the database, to
    // show that the file was rewritten too.
    int pageNumberInFile(const QString& imageFile) const {
        pages::ImageIndexData r;
        EXPECT_EQ(
            pages::readPageIndex(archive::Get_ImagePath(archive_.folder, imageFile.toInt()), r), 1);
        return r.Number;
    }

    demo::DemoResult archive_;
    QString db_;
    int connect_ = 0;
    int pages_ = 0;
    // The record as a window shows it: its third page shown.
    archive::ShownRecord shown_;
    QStringList files_;
    // Moves the store announced: the new page numbers.
    QList<std::int16_t> moved_;
    // A move that must go through without a notice.
    void move(int from, int to) {
        const archive::RestructureOutcome out = archive::Move_Image(
            *store_, shown_, static_cast<std::int16_t>(from), static_cast<std::int16_t>(to));
        EXPECT_EQ(out.error, 0);
        EXPECT_EQ(out.newPage, to);
        EXPECT_TRUE(out.notices.empty()) << textsOf(out.notices).join("|").toStdString();
    }
};

TEST_F(MoveImageTest, PagesShiftRowsHitsAndFilesFollow) {
    // The full-text hits of each page, keyed by the page file they belong to.
    const QString before = hits();
    // The name of the *.ver file has to be different after the move.
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    move(2, 4);
    QStringList expected = files_;
    // Pages count from 1, list places from 0. Files A B C D become A C D B: page 2 goes to place
    // 4, and pages 3 and 4 each move up by one.
    expected.move(1, 3);
    EXPECT_EQ(order(), expected);
    for (int i = 0; i < pages_; ++i) {
        EXPECT_EQ(pageNumberInFile(expected[i]), i + 1);
    }
    EXPECT_NE(hits(), before);
    // No page row may be left with a number below 1 once the move is over.
    EXPECT_EQ(sqlite(db_, QStringLiteral("SELECT count(*) FROM Images WHERE Number < 1")), "0");
    EXPECT_NE(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
    EXPECT_EQ(moved_, QList<std::int16_t>{4});
    // Back again: everything as it was, the hits included.
    move(4, 2);
    EXPECT_EQ(order(), files_);
    EXPECT_EQ(hits(), before);
    EXPECT_EQ(moved_, (QList<std::int16_t>{4, 2}));
    // First to last and last to first.
    move(1, pages_);
    expected = files_;
    // The widest move: each of the other pages shifts by one place.
    expected.move(0, pages_ - 1);
    EXPECT_EQ(order(), expected);
    move(pages_, 1);
    EXPECT_EQ(order(), files_);
}

TEST_F(MoveImageTest, APageFileThatCannotBeRewrittenIsNamed) {
    // Another workstation holds the third page file open: its index record
    // keeps its old page number, and the user is told which file it is.
    const QString held = archive::Get_ImagePath(archive_.folder, files_[2].toInt());
    // The held file is that of page 3, which becomes page 2 when page 2 goes to 4, so its index
    // record has to be rewritten. Opening it with writing denied to others makes that fail.
    auto holder = fileshare::SharedFile::open(
        std::filesystem::path(QFile::encodeName(held).toStdString()), fileshare::Access::Read,
        fileshare::Share::DenyWrite, fileshare::Disposition::OpenExisting);
    ASSERT_TRUE(holder.has_value());
    const archive::RestructureOutcome out = archive::Move_Image(*store_, shown_, 2, 4);
    holder->close();
    ASSERT_EQ(out.notices.size(), 1u) << textsOf(out.notices).join("|").toStdString();
    EXPECT_TRUE(out.notices[0].text.startsWith(" 12859")); // "Error writing to disk."
    EXPECT_TRUE(out.notices[0].text.contains(held)) << out.notices[0].text.toStdString();
    QStringList expected = files_;
    expected.move(1, 3);
    EXPECT_EQ(order(), expected); // the rows moved all the same
}

// Halves go to the even neighbour: 2.5 becomes 2 and moves the page, where rounding up would give
// 3, the page already shown. 3.4 also becomes 3 and moves nothing. Text that is no number, 0 and a
// number past the last page are turned down.
TEST_F(MoveImageTest, TheTypedPositionIsReadAsANumberRoundedToEven) {
    struct Case {
        const char* typed;
        bool moves;
        int to;
    };
    // The shown page is 3.
    for (Case c : {Case{"", false, 0}, Case{"0", false, 0}, Case{"abc", false, 0},
                   Case{"3", false, 0}, Case{"3.4", false, 0}, Case{"99", false, 0},
                   Case{"2.5", true, 2}, Case{"  1  ", true, 1}}) {
        const archive::MoveQuestion question = archive::prepareMoveImage(*store_, shown_);
        ASSERT_FALSE(question.refused);
        EXPECT_EQ(question.prompt, QStringLiteral(" 13110 (1-%1)").arg(pages_));
        EXPECT_EQ(question.title, " 13109");
        const archive::RestructureOutcome out =
            archive::Move_ImageTo(*store_, shown_, QString::fromLatin1(c.typed));
        if (c.moves) {
            QStringList expected = files_;
            // The shown page 3 is the one that moves, so the source is always place 2 in the list.
            expected.move(2, c.to - 1);
            EXPECT_EQ(order(), expected) << c.typed;
            move(c.to, 3); // put it back
        } else {
            EXPECT_EQ(order(), files_) << c.typed;
            // Cancel (nothing typed) tells nothing.
            EXPECT_EQ(noticesWith(out.notices, 12294), QString(c.typed).isEmpty() ? 0 : 1)
                << c.typed;
            // Counting all notices as well shows that 12294 comes alone.
            EXPECT_EQ(out.notices.size(), QString(c.typed).isEmpty() ? 0u : 1u) << c.typed;
        }
    }
}

TEST_F(MoveImageTest, GuestsAndReadOnlyArchivesCannotMovePages) {
    services::programState().UserLevel = 60;
    EXPECT_EQ(archive::Move_Image(*store_, shown_, 2, 4).notices.size(), 1u);
    EXPECT_TRUE(archive::prepareMoveImage(*store_, shown_).refused); // and no question is asked
    EXPECT_EQ(order(), files_);
    // With a level that is high enough, only the read-only state can refuse what follows.
    services::programState().UserLevel = 90;
    tvx::test::StoreTweaks::setReadOnly(*store_, true);
    EXPECT_EQ(archive::Move_Image(*store_, shown_, 2, 4).notices.size(), 1u);
    EXPECT_EQ(archive::Move_ImageTo(*store_, shown_, "4").notices.size(), 1u);
    EXPECT_EQ(order(), files_);
    EXPECT_TRUE(moved_.isEmpty());
}

TEST_F(MoveImageTest, ARecordChangedOnAnotherWorkstationIsNotRenumbered) {
    // What another workstation did since the record was shown.
    struct Case {
        const char* what;
        std::vector<const char*> sql; // %1: the record, %2: its page count
    };
    // In the first case row and page count agree with each other and only the shown record is out
    // of date. In the second the count still includes the missing row. In the third page rows
    // remain without their record.
    for (const Case& c :
         {Case{"split off its last page",
               {"UPDATE Search SET Pages = Pages - 1 WHERE Connect = %1",
                "DELETE FROM Images WHERE Connect = %1 AND [Number] = %2"}},
          Case{"a page row gone", {"DELETE FROM Images WHERE Connect = %1 AND [Number] = 2"}},
          Case{"the record gone", {"DELETE FROM Search WHERE Connect = %1"}}}) {
        const QString backup = folder() + "/backup.mdb";
        QFile::remove(backup);
        ASSERT_TRUE(QFile::copy(db_, backup));
        {
            // The inner block ends this second connection before the move is tried.
            dao::Database other = dao::Database::Open(db_.toStdString());
            for (const char* sql : c.sql) {
                // Both values are passed to each statement. Where there is no %2, Qt logs a
                // warning and leaves the text as it is.
                other.Execute(QString::fromLatin1(sql).arg(connect_).arg(pages_).toStdString());
            }
        }
        // Read after the foreign change, so a difference later can only come from the move.
        const QString rows = sqlite(db_, "SELECT group_concat(Connect || ':' || Number || ':' || "
                                         "ImageFile) FROM Images");
        std::int32_t changed = 0;
        QMetaObject::Connection link =
            QObject::connect(store_.get(), &archive::ArchiveStore::recordChanged,
                             [&](std::int32_t connect) { changed = connect; });
        const archive::RestructureOutcome out = archive::Move_Image(*store_, shown_, 1, 3);
        // The handler writes to a variable of this round and must not outlive it.
        QObject::disconnect(link);
        EXPECT_NE(out.error, 0) << c.what;
        EXPECT_EQ(noticesWith(out.notices, 92), 1) << c.what;
        EXPECT_EQ(changed, connect_) << c.what;
        EXPECT_EQ(sqlite(db_, "SELECT group_concat(Connect || ':' || Number || ':' || ImageFile) "
                              "FROM Images"),
                  rows)
            << c.what;
        // The first page would have gone to place 3; its file still says 1, so the page files were
        // left alone too.
        EXPECT_EQ(pageNumberInFile(files_[0]), 1) << c.what;
        // The database is closed before its file is replaced, and the old file is removed because
        // QFile::copy does not overwrite. The next case then starts from the unchanged record.
        store_->Close_DB();
        QFile::remove(db_);
        ASSERT_TRUE(QFile::copy(backup, db_));
        ASSERT_EQ(open(archive_.archivePath), 1);
    }
    EXPECT_TRUE(moved_.isEmpty());
}

} // namespace
} // namespace tvx::test
