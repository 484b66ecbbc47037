// Splitting a record of a demo archive: rows, page files, full-text hits,
// capture rows and the change marker; refusals and rollback.

#include "archive/records/Restructure.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/location/PagePaths.h"
#include "pages/PageIndexRecord.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/ArchiveSchema.h"

#include <QDir>

#include <sqlite3.h>

namespace tvx::test {
namespace {

// Gives each test an open demo archive and picks its longest record as the one to split. connect_
// and pages_ describe that record as it was before the split, and the helpers read the outcome
// from the database file and from the index data inside the page files.
class SplitRecordTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.maxPages = 5;
        o.colourEvery = 3;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        // The record with the most pages; Ascent rows exist for records 1, 4, 7.
        const QStringList best =
            sqlite(db_, "SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1")
                .split('|');
        connect_ = best.at(0).toInt();
        pages_ = best.at(1).toInt();
        // The tests split at page 2 and write keywords to page 3, so the record needs at least
        // three pages.
        ASSERT_GE(pages_, 3);
        // The lowest level that may split; 79 is refused further down.
        services::programState().UserLevel = 80;
        ASSERT_EQ(open(archive_.archivePath), 1);
        tvx::test::StoreTweaks::setSplitRetry(*store_, {3, 0.01});
    }
    // The page given is the first one to move to the new record. PageCount is the number of pages
    // the caller saw, which lets the split notice that the record has changed since.
    archive::SplitRequest request(int page) const {
        archive::SplitRequest r;
        r.OldConnect = connect_;
        r.SplitPage = static_cast<std::int16_t>(page);
        r.PageCount = static_cast<std::int16_t>(pages_);
        return r;
    }
    QString q(const QString& sql) const { return sqlite(db_, sql); }
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a
    // failed read the test goes on with an unfilled record.
    pages::ImageIndexData pageRecord(int imageFile) const {
        pages::ImageIndexData r;
        EXPECT_EQ(pages::readPageIndex(archive::Get_ImagePath(archive_.folder, imageFile), r), 1);
        return r;
    }
    QString marker() const { return QDir(archive_.folder).entryList({"*.ver"}).join(","); }

    demo::DemoResult archive_;
    QString db_;
    int connect_ = 0;
    int pages_ = 0;
};

// Splits at page 2, so page 1 stays and pages 2 to N become pages 1 to N - 1 of the new record.
// Search, Images, OCRImages, Ascent and the page files all name the record or page and must be
// changed together.
TEST_F(SplitRecordTest, TheShownPageAndThoseAfterItBecomeANewRecord) {
    // The inner query sorts first, so that the list is in page order: file[0] is page 1 and
    // file[i] is page i + 1.
    const QString files =
        q(QStringLiteral("SELECT group_concat(ImageFile) FROM (SELECT ImageFile FROM Images WHERE "
                         "Connect = %1 ORDER BY Number)")
              .arg(connect_));
    const QStringList file = files.split(',');
    // The number of full-text rows on the pages that will move; the new record must end up with
    // exactly that many.
    const QString words =
        q(QStringLiteral("SELECT count(*) FROM OCRImages WHERE [Unique] = %1 AND ImageNumber >= 2")
              .arg(connect_));
    // Not every record has a capture row, so the expectation further down depends on whether this
    // one had it.
    const bool hadCapture =
        q(QStringLiteral("SELECT count(*) FROM Ascent WHERE Connect = %1").arg(connect_)) == "1";
    const QString before = marker();
    bool shown = false;
    std::int32_t announced = 0;
    // The slot runs directly within the split call, so both variables are set by the time it
    // returns.
    QObject::connect(store_.get(), &archive::ArchiveStore::recordSplit,
                     [&](std::int32_t oldConnect, std::int32_t newConnect) {
                         shown = oldConnect == connect_;
                         announced = newConnect;
                     });

    const archive::RestructureOutcome split = archive::Split_Record(*store_, request(2));
    EXPECT_EQ(split.error, 0);
    const int fresh = split.newConnect;
    EXPECT_EQ(announced, fresh);
    ASSERT_GT(fresh, 8);
    EXPECT_TRUE(shown);
    EXPECT_NE(marker(), before);
    EXPECT_TRUE(split.notices.empty()) << textsOf(split.notices).join("|").toStdString();

    // For the old record the split counts as a change by the current user.
    EXPECT_EQ(q(QStringLiteral("SELECT Pages, Changer, Changes FROM Search WHERE Connect = %1")
                    .arg(connect_)),
              "1|Guest|1");
    // The new record belongs to the user who split it and starts without changes. The brackets
    // make the four blanks in Note visible in the result.
    EXPECT_EQ(q(QStringLiteral("SELECT Pages, UserName, Changer, Changes, '[' || Note || ']' FROM "
                               "Search WHERE Connect = %1")
                    .arg(fresh)),
              QStringLiteral("%1|Guest||0|[    ]").arg(pages_ - 1));
    EXPECT_EQ(q(QStringLiteral(
                    "SELECT Field1, Field2, Field3, Field4, Field5 FROM Search WHERE Connect = %1")
                    .arg(fresh)),
              q(QStringLiteral(
                    "SELECT Field1, Field2, Field3, Field4, Field5 FROM Search WHERE Connect = %1")
                    .arg(connect_)));
    EXPECT_EQ(
        q(QStringLiteral(
              "SELECT group_concat(Number || ':' || ImageFile) FROM Images WHERE Connect = %1")
              .arg(connect_)),
        "1:" + file[0]);
    QStringList moved;
    // With five pages, old page 2 is expected as 1 and old page 5 as 4, while the image files keep
    // their numbers: the files stay where they are and only their rows change.
    for (int i = 1; i < pages_; ++i) {
        moved << QStringLiteral("%1:%2").arg(i).arg(file[i]);
    }
    EXPECT_EQ(
        q(QStringLiteral(
              "SELECT group_concat(Number || ':' || ImageFile) FROM (SELECT * FROM Images WHERE "
              "Connect = %1 ORDER BY Number)")
              .arg(fresh)),
        moved.join(','));
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM OCRImages WHERE [Unique] = %1").arg(fresh)),
              words);
    // The page numbers in the full text have moved down along with the pages, otherwise a hit
    // would open the wrong page.
    EXPECT_EQ(
        q(QStringLiteral("SELECT max(ImageNumber) FROM OCRImages WHERE [Unique] = %1").arg(fresh)),
        QString::number(pages_ - 1));
    EXPECT_EQ(
        q(QStringLiteral("SELECT count(*) FROM OCRImages WHERE [Unique] = %1 AND ImageNumber > 1")
              .arg(connect_)),
        "0");
    EXPECT_EQ(q(QStringLiteral("SELECT count(*) FROM Ascent WHERE Connect = %1").arg(fresh)),
              hadCapture ? "1" : "0");

    // The page files tell the same story.
    pages::ImageIndexData staying = pageRecord(file[0].toInt());
    EXPECT_EQ(staying.Connect, connect_);
    EXPECT_EQ(staying.Changes, 1);
    EXPECT_EQ(staying.changer(), "Guest");
    EXPECT_EQ(staying.ChangeDay, pages::todayDayNumber());
    for (int i = 1; i < pages_; ++i) {
        pages::ImageIndexData r = pageRecord(file[i].toInt());
        EXPECT_EQ(r.Connect, fresh);
        EXPECT_EQ(r.Number, i);
        EXPECT_EQ(r.Changes, 0);
        EXPECT_EQ(r.changer(), "");
        EXPECT_EQ(r.user(), "Demo"); // the scan data stays
    }
}

// The new record's Cells are the keywords its pages carry, so a keyword
// search finds it: the text they all carry as it is, or every number that
// one of them names where they differ. Without keywords on its pages a new
// record's Cells stay unwritten.
TEST_F(SplitRecordTest, TheNewRecordTakesTheKeywordsItsPagesCarry) {
    // Image files in page order, so files[page - 1] belongs to that page.
    const QStringList files =
        q(QStringLiteral("SELECT group_concat(ImageFile) FROM (SELECT ImageFile FROM Images WHERE "
                         "Connect = %1 ORDER BY Number)")
              .arg(connect_))
            .split(',');
    ASSERT_EQ(files.size(), pages_);
    const auto carry = [&](int page, const std::string& cells) {
        ASSERT_EQ(pages::writePageCells(
                      archive::Get_ImagePath(archive_.folder, files[page - 1].toInt()), cells),
                  1);
    };
    // Clears the demo keywords first, so the lists below are the only ones in the record.
    for (int page = 1; page <= pages_; ++page) {
        carry(page, "");
    }
    // Page 1 stays behind, so its 1 must not turn up in the new record.
    carry(1, "@1@");
    carry(2, "@3@17@");
    carry(3, "@17@5@");
    const QString oldCells =
        q(QStringLiteral("SELECT Cells FROM Search WHERE Connect = %1").arg(connect_));
    const auto cellsOf = [&](std::int32_t connect) {
        // Shows a Cells column that was not written as the word Null, which keeps it apart from an
        // empty text.
        return q(QStringLiteral("SELECT coalesce(Cells, 'Null') FROM Search WHERE Connect = %1")
                     .arg(connect));
    };

    // Pages 2 .. N carry two lists: the new record has both.
    const archive::RestructureOutcome first = archive::Split_Record(*store_, request(2));
    ASSERT_EQ(first.error, 0);
    // The numbers appear in the order they are met, each one once: 3 and 17 from page 2, then 5
    // from page 3, whose 17 is already there.
    EXPECT_EQ(cellsOf(first.newConnect), "@3@17@5@");
    EXPECT_EQ(cellsOf(connect_), oldCells); // the old record keeps its keywords
    // The page files are not touched for it.
    EXPECT_EQ(pages::readPageCells(archive::Get_ImagePath(archive_.folder, files[1].toInt())),
              "@3@17@");

    // The new record split again at its page 2 (old page 3 and after): one
    // list, taken as it is; and once more where no page carries a keyword.
    archive::SplitRequest again;
    again.OldConnect = first.newConnect;
    again.SplitPage = 2;
    // The first split left one page behind, so the new record has one page fewer than the
    // original.
    again.PageCount = static_cast<std::int16_t>(pages_ - 1);
    const archive::RestructureOutcome second = archive::Split_Record(*store_, again);
    ASSERT_EQ(second.error, 0);
    // The pages after old page 3 carry no keywords and do not count as a differing list.
    EXPECT_EQ(cellsOf(second.newConnect), "@17@5@");
    // The second new record has pages_ - 2 pages and needs two of them to be split again.
    if (pages_ >= 4) {
        again.OldConnect = second.newConnect;
        again.PageCount = static_cast<std::int16_t>(pages_ - 2);
        const archive::RestructureOutcome third = archive::Split_Record(*store_, again);
        ASSERT_EQ(third.error, 0);
        EXPECT_EQ(cellsOf(third.newConnect), "Null");
    }
}

// The highest page a split can start at. One page moves and becomes page 1 of the new record, and
// the old record keeps the others.
TEST_F(SplitRecordTest, SplittingAtTheLastPageMovesOnePage) {
    const archive::RestructureOutcome split = archive::Split_Record(*store_, request(pages_));
    EXPECT_EQ(split.error, 0);
    const int fresh = split.newConnect;
    EXPECT_EQ(
        q(QStringLiteral("SELECT count(*) || ',' || max(Number) FROM Images WHERE Connect = %1")
              .arg(fresh)),
        "1,1");
    EXPECT_EQ(q(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(connect_)),
              QString::number(pages_ - 1));
}

// Refused requests must leave the record counts, change counters and page rows as they were, and
// tell the user once.
TEST_F(SplitRecordTest, RefusalsChangeNothing) {
    const QString before = q("SELECT group_concat(Connect || Pages || Changes) FROM Search") +
                           q("SELECT count(*) FROM Images");
    struct Case {
        const char* what;
        std::int16_t level;
        bool readOnly;
        int page;
        int connect;
        // The number of the expected notice, or -1 where the test does not check which one it is.
        int message;
    };
    // 79 and 80 lie on both sides of the level needed. Page 1 is refused because the old record
    // would be left without pages, and 999 is a record that does not exist.
    for (Case c : {Case{"guest level", 60, false, 2, connect_, -1},
                   Case{"level 79", 79, false, 2, connect_, -1},
                   Case{"read-only", 90, true, 2, connect_, -1},
                   Case{"first page", 80, false, 1, connect_, 12459},
                   Case{"record gone", 80, false, 2, 999, 92}}) {
        services::programState().UserLevel = c.level;
        tvx::test::StoreTweaks::setReadOnly(*store_, c.readOnly);
        archive::SplitRequest r = request(c.page);
        r.OldConnect = c.connect;
        const archive::RestructureOutcome refused = archive::Split_Record(*store_, r);
        // Must hold before the first notice is looked at, so it ends the test instead of reading
        // past an empty list.
        ASSERT_EQ(refused.notices.size(), 1u) << c.what;
        EXPECT_EQ(refused.notices[0].kind, services::Notice::Kind::Warning) << c.what;
        if (c.message > 0) {
            EXPECT_EQ(noticesWith(refused.notices, c.message), 1) << c.what;
        }
    }
    tvx::test::StoreTweaks::setReadOnly(*store_, false);
    EXPECT_EQ(q("SELECT group_concat(Connect || Pages || Changes) FROM Search") +
                  q("SELECT count(*) FROM Images"),
              before);
}

// The split is stopped by another connection's write lock. The database must come out unchanged,
// the page files must not have been written ahead of it, and the store must be usable again.
TEST_F(SplitRecordTest, ALockedArchiveRollsBackAndReports) {
    store_->database().SetBusyTimeout(20);
    // The three texts cover what a split would alter: page and change counts, the owner and number
    // of the page rows, and the record numbers in the full text.
    const QString before =
        q("SELECT group_concat(Connect || ':' || Pages || ':' || Changes) FROM Search") + "/" +
        q("SELECT group_concat(Connect || ':' || Number) FROM Images") + "/" +
        q("SELECT sum([Unique]) FROM OCRImages");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.toStdString().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const archive::RestructureOutcome split = archive::Split_Record(*store_, request(2));
    const std::int32_t rc = split.error;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(noticesWith(split.notices, 92), 1);
    EXPECT_EQ(q("SELECT group_concat(Connect || ':' || Pages || ':' || Changes) FROM Search") +
                  "/" + q("SELECT group_concat(Connect || ':' || Number) FROM Images") + "/" +
                  q("SELECT sum([Unique]) FROM OCRImages"),
              before);
    // A store still marked busy after the failure would look as if the split were going on.
    EXPECT_FALSE(store_->Busy());
    // The page files were not touched.
    const int first =
        q(QStringLiteral("SELECT ImageFile FROM Images WHERE Connect = %1 AND Number = 2")
              .arg(connect_))
            .toInt();
    EXPECT_EQ(pageRecord(first).Connect, connect_);
    EXPECT_EQ(pageRecord(first).Number, 2);
}

// Here the record lies in a separate hit list database, which has sender columns and no full text,
// while its pages are image files of the archive. The split must write to the list and leave the
// archive's full-text rows alone.
TEST_F(SplitRecordTest, ThePersonalHitListKeepsItsSenderColumnsAndLeavesTheFullText) {
    demo::SchemaOptions personal;
    personal.personal = true;
    personal.fulltext = false;
    dao::Database list = demo::createArchiveDatabase(
        std::filesystem::path((folder() + "/personal.mdb").toStdString()), personal);
    dao::Recordset search = list.OpenRecordset("Search", dao::RecordsetType::Table);
    search.AddNew();
    search.SetValue("Field1", "Sent record");
    search.SetValue("Pages", dao::Variant::integer(static_cast<std::int16_t>(pages_)));
    search.SetValue("FromFolder", "FINANCE");
    search.SetValue("FromUser", "Boss");
    // The record number is there as soon as the row is begun, and is read before Update while the
    // new row is still the one at hand.
    const std::int32_t connect = search.Value("Connect").toLong();
    search.Update();
    dao::Recordset pages = store_->database().OpenRecordset(
        "SELECT * FROM Images WHERE Connect = " + std::to_string(connect_) + " ORDER BY [Number]");
    // The list gets the same page numbers and image files as the archive's record, so the page
    // files named by the request really exist.
    for (; !pages.Eof(); pages.MoveNext()) {
        list.Execute("INSERT INTO Images (Connect, [Number], ImageFile) VALUES (" +
                     std::to_string(connect) + ", " + pages.Value("Number").toText() + ", " +
                     pages.Value("ImageFile").toText() + ")");
    }
    // The product changes when a row goes to another record or gets another page number: a row of
    // record 7, page 2 counts 14, but 9 as page 1 of record 9.
    const QString words = q("SELECT sum([Unique] * ImageNumber) FROM OCRImages");
    archive::SplitRequest r = request(2);
    r.OldConnect = connect;
    r.PersonalList = true;
    // The request holds only a pointer, so list has to outlive the call.
    r.Database = &list;
    const archive::RestructureOutcome split = archive::Split_Record(*store_, r);
    EXPECT_EQ(split.error, 0);
    dao::Recordset fresh = list.OpenRecordset("SELECT * FROM Search WHERE Connect = " +
                                              std::to_string(split.newConnect));
    ASSERT_FALSE(fresh.Eof());
    // The folder is taken over from the old record, but the sender becomes the user who split it,
    // and a send date is filled in although the test gave the old row none.
    EXPECT_EQ(fresh.Value("FromFolder").toText(), "FINANCE");
    EXPECT_EQ(fresh.Value("FromUser").toText(), "Guest");
    EXPECT_FALSE(fresh.Value("SendDate").isNull());
    EXPECT_EQ(q("SELECT sum([Unique] * ImageNumber) FROM OCRImages"), words);
}

TEST_F(SplitRecordTest, ARecordChangedOnAnotherWorkstationIsNotSplit) {
    struct Case {
        const char* what;
        std::vector<const char*> sql; // %1: the record
    };
    for (const Case& c :
         {Case{"split already",
               {"UPDATE Search SET Pages = 1 WHERE Connect = %1",
                "UPDATE Images SET Connect = 999 WHERE Connect = %1 AND [Number] > 1"}},
          Case{"a page moved out of reach",
               {"UPDATE Images SET [Number] = 40 WHERE Connect = %1 AND [Number] = 2"}}}) {
        {
            dao::Database other = dao::Database::Open(db_.toStdString());
            for (const char* sql : c.sql) {
                other.Execute(QString::fromLatin1(sql).arg(connect_).toStdString());
            }
        }
        // Taken after the foreign change, since that is the state the refused split has to leave
        // behind.
        const QString before = q("SELECT group_concat(Connect || ':' || Pages) FROM Search") + "/" +
                               q("SELECT group_concat(Connect || ':' || Number) FROM Images");
        std::int32_t changed = 0;
        // Connected afresh for each case and cut off again below, because the slot writes to a
        // variable that ends with the round.
        QMetaObject::Connection link =
            QObject::connect(store_.get(), &archive::ArchiveStore::recordChanged,
                             [&](std::int32_t connect) { changed = connect; });
        const archive::RestructureOutcome split = archive::Split_Record(*store_, request(2));
        QObject::disconnect(link);
        EXPECT_NE(split.error, 0) << c.what;
        EXPECT_EQ(noticesWith(split.notices, 92), 1) << c.what;
        // Besides the notice, the store announces the record as changed, so that a view showing it
        // can learn that its data is out of date.
        EXPECT_EQ(changed, connect_) << c.what;
        EXPECT_EQ(q("SELECT group_concat(Connect || ':' || Pages) FROM Search") + "/" +
                      q("SELECT group_concat(Connect || ':' || Number) FROM Images"),
                  before)
            << c.what;
    }
}

TEST_F(SplitRecordTest, APlainCaptureTableWithoutTheCryptColumnIsCopied) {
    // The demo archive has the plain layout, as archives (not libraries) do.
    ASSERT_EQ(q("SELECT count(*) FROM pragma_table_info('Ascent') WHERE name = 'Crypt'"), "0");
    // Picks a record with a capture row and at least two pages, since the split starts at page 2.
    // With no such record the empty answer turns into 0 and the ASSERT below stops the test.
    const int captured =
        q("SELECT Connect FROM Ascent a WHERE (SELECT Pages FROM Search s WHERE s.Connect = "
          "a.Connect) >= 2 LIMIT 1")
            .toInt();
    ASSERT_GT(captured, 0);
    archive::SplitRequest r = request(2);
    r.OldConnect = captured;
    // request() filled in the page count of connect_, which may be another record, so the count is
    // replaced along with the number.
    r.PageCount = static_cast<std::int16_t>(
        q(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(captured)).toInt());
    const archive::RestructureOutcome split = archive::Split_Record(*store_, r);
    EXPECT_EQ(split.error, 0) << textsOf(split.notices).join("|").toStdString();
    // The capture row was copied with its content and not just created for the new record.
    EXPECT_EQ(
        q(QStringLiteral("SELECT DokuClass FROM Ascent WHERE Connect = %1").arg(split.newConnect)),
        "Invoice");
}

} // namespace
} // namespace tvx::test
