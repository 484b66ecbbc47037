// Adding records and pages through the store's table views.

#include "archive/records/AddDocuments.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/location/PagePaths.h"
#include "imaging/include/kvscan.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/PageRenderer.h"

#include "platform/bstr/BStr.h"

#include <sqlite3.h>

namespace tvx::test {
namespace {

class AddDocumentsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        db_ = archive_.folder + "/QBXDATA.mdb";
        ASSERT_EQ(open(archive_.archivePath), 1);
        tvx::test::StoreTweaks::setWriteRetry(*store_, {3, 0.01});
    }
    // A page file for a page-file number.
    QString makePage(int number) {
        const QString path = archive::Get_ImagePath(archive_.folder, number);
        EXPECT_EQ(
            demo::writeTextPage(path, demo::PageGeometry{120, 160, 72}, {"New", {"page"}}, nullptr),
            1);
        return path;
    }
    // The archive window's rows, mode and keyword table.
    archive::IndexInput input() const {
        archive::IndexInput in;
        for (int row = 1; row <= 4; ++row) {
            for (int index = 0; index < 5; ++index) {
                in.rows[std::size_t(row - 1)][std::size_t(index)] =
                    QStringLiteral("row%1 field%2  ").arg(row).arg(index);
            }
        }
        in.postindexMode = post_;
        in.keywords = marks_;
        return in;
    }
    // The writers' results as the callers take them; notices go to notices_.
    std::int32_t writeIndex(std::int16_t pages) {
        return connectOf(archive::Write_IndexInfo(*store_, pages, input()));
    }
    // A record's row stays uncommitted until its pages are written; this
    // commits it alone, so that another connection reads it.
    std::int32_t writeIndexAlone(std::int16_t pages) {
        const std::int32_t connect = writeIndex(pages);
        if (connect > 0) {
            store_->database().CommitTrans();
            store_->documentCommitted();
        }
        return connect;
    }
    std::int16_t writeImages(std::int32_t connect, std::int16_t count, std::int32_t imageNumber) {
        return connectOf(archive::Write_ImageInfo(*store_, connect, count, 0, imageNumber, 1, 1,
                                                  input())) != 0
                   ? 1
                   : 0;
    }
    std::int32_t connectOf(const archive::WriteOutcome& out) {
        notices_ << textsOf(out.notices);
        return out.status == archive::WriteStatus::Written ? out.connect : 0;
    }
    demo::DemoResult archive_;
    QString db_;
    bool post_ = false;
    std::vector<archive::KeywordMark> marks_;
    QStringList notices_;
};

TEST_F(AddDocumentsTest, ARecordFromTheScanOrPostIndexRowWithItsKeywordCells) {
    store_->useKeywordCells(true);
    std::vector<archive::KeywordMark>& marks = marks_;
    for (int i = 1; i <= 12; ++i) {
        marks.push_back({i * 3, i == 2 || i == 5});
    }
    const std::int32_t connect = writeIndexAlone(3);
    ASSERT_GT(connect, 8);
    EXPECT_EQ(
        sqlite(
            db_,
            QStringLiteral(
                "SELECT Field1, Field5, Pages, UserName, Changer, Changes, Note, Cells FROM Search "
                "WHERE Connect = %1")
                .arg(connect)),
        "row1 field0|row1 field4|3|Guest||0|    |@6@15@");
    EXPECT_EQ(store_->recordCellText(), "@6@15@");
    EXPECT_EQ(store_->searchView().Value("Connect").toLong(),
              connect); // the view stands on the new row

    post_ = true;
    for (auto& m : marks) {
        m.selected = false;
    }
    const std::int32_t second = writeIndexAlone(1);
    EXPECT_EQ(
        sqlite(db_,
               QStringLiteral("SELECT Field1, Cells FROM Search WHERE Connect = %1").arg(second)),
        "row4 field0|");
    // More than 40 keywords: told, and no cells.
    marks.clear();
    for (int i = 1; i <= 41; ++i) {
        marks.push_back({i, true});
    }
    const std::int32_t third = writeIndexAlone(1);
    EXPECT_EQ(notices_, QStringList{" 12950"}); // once, however often the row is tried
    EXPECT_EQ(sqlite(db_, QStringLiteral("SELECT Cells FROM Search WHERE Connect = %1").arg(third)),
              "");
    marks.pop_back();
    const std::int32_t fourth = writeIndexAlone(1);
    EXPECT_EQ(
        sqlite(db_, QStringLiteral(
                        "SELECT length(Cells) - length(replace(Cells, '@', '')) FROM Search WHERE "
                        "Connect = %1")
                        .arg(fourth)),
        "41");
    // Keyword cells hidden in this program: the column is not written.
    services::programState().Settings.HideCells = true;
    const std::int32_t fifth = writeIndexAlone(1);
    EXPECT_EQ(store_->recordCellText(), "");
    EXPECT_EQ(
        sqlite(db_,
               QStringLiteral("SELECT Cells IS NULL FROM Search WHERE Connect = %1").arg(fifth)),
        "1");
}

TEST_F(AddDocumentsTest, PageRowsAndPageFilesOfANewRecord) {
    const std::int32_t connect = writeIndex(3);
    for (int n = 1000; n < 1003; ++n) {
        makePage(n);
    }
    store_->rememberCellText("@4@");
    EXPECT_EQ(writeImages(connect, 3, 1000), 1);
    EXPECT_EQ(
        sqlite(db_,
               QStringLiteral(
                   "SELECT group_concat(Number || ':' || ImageFile || ':' || Side) FROM Images "
                   "WHERE Connect = %1")
                   .arg(connect)),
        "1:1000:1,2:1001:2,3:1002:3");
    pages::ImageIndexData r;
    ASSERT_EQ(pages::readPageIndex(archive::Get_ImagePath(archive_.folder, 1002), r), 1);
    EXPECT_EQ(r.Connect, connect);
    EXPECT_EQ(r.Number, 3);
    EXPECT_EQ(r.Side, 3);
    EXPECT_EQ(r.field(2), "row1 field2");
    BStrPtr cells(
        KVGetImageCellData(archive::Get_ImagePath(archive_.folder, 1001).toStdString().c_str()));
    EXPECT_EQ(bstrBytes(cells.get()), "@4@");
    EXPECT_EQ(writeImages(connect, 0, 2000), 1); // nothing to add
}

TEST_F(AddDocumentsTest, ADocumentCommitsOnceWithItsPagesAndAppendsCheckTheRecord) {
    auto rowsOf = [&](std::int32_t connect) {
        return sqlite(db_, QStringLiteral("SELECT (SELECT Pages FROM Search WHERE Connect = %1) || "
                                          "'/' || (SELECT group_concat(Number) FROM (SELECT "
                                          "Number FROM Images WHERE Connect = %1 ORDER BY Number))")
                               .arg(connect));
    };
    for (int n = 4000; n < 4005; ++n) {
        makePage(n);
    }
    // Until its pages are written, no other workstation sees the record.
    const std::int32_t connect = writeIndex(2);
    ASSERT_GT(connect, 0);
    EXPECT_EQ(rowsOf(connect), "");
    EXPECT_EQ(writeImages(connect, 2, 4000), 1);
    EXPECT_EQ(rowsOf(connect), "2/1,2");

    // A record whose pages never come is rolled back by the next change.
    const QString records = sqlite(db_, "SELECT count(*) FROM Search");
    ASSERT_GT(writeIndex(1), connect);
    const std::int32_t next = writeIndex(1);
    EXPECT_EQ(writeImages(next, 1, 4002), 1);
    EXPECT_EQ(rowsOf(next), "1/1");
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), QString::number(records.toInt() + 1));

    // Appending after the last page: the page count follows.
    EXPECT_EQ(connectOf(archive::Write_ImageInfo(*store_, connect, 1, 2, 4003, 1, 1, input())),
              connect);
    EXPECT_EQ(rowsOf(connect), "3/1,2,3");
    // An append that expects another page count (the record changed on another
    // workstation) adds nothing and asks the window to show the record again.
    std::int32_t changed = 0;
    QObject::connect(store_.get(), &archive::ArchiveStore::recordChanged,
                     [&](std::int32_t c) { changed = c; });
    const archive::WriteOutcome refused =
        archive::Write_ImageInfo(*store_, connect, 1, 1, 4004, 1, 1, input());
    EXPECT_EQ(refused.status, archive::WriteStatus::Refused);
    EXPECT_EQ(noticesWith(refused.notices, 92), 1);
    EXPECT_EQ(changed, connect);
    EXPECT_EQ(rowsOf(connect), "3/1,2,3");
    // Nor to a record that is gone.
    EXPECT_EQ(archive::Write_ImageInfo(*store_, next + 1, 1, 0, 4004, 1, 1, input()).status,
              archive::WriteStatus::Refused);
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Images WHERE ImageFile = 4004"), "0");
}

TEST_F(AddDocumentsTest, ImportsWriteTheirFieldsAndTheAsciiImportTag) {
    const std::array<QString, 5> fields{"Imported", "01.02.2020", "R-1", "Sales", "10.00"};
    const std::int32_t connect = connectOf(archive::WriteImportIndex(*store_, fields, 1));
    ASSERT_GT(connect, 0);
    makePage(3000);
    EXPECT_EQ(archive::WriteImportImage(*store_, connect, 1, 3000, fields).status,
              archive::WriteStatus::Written);
    pages::ImageIndexData r;
    ASSERT_EQ(pages::readPageIndex(archive::Get_ImagePath(archive_.folder, 3000), r), 1);
    EXPECT_TRUE(r.identification().endsWith("_KV-ASCIIIMPORT_"));
    EXPECT_EQ(r.field(0), "Imported");
    EXPECT_EQ(r.Side, 1);
}

TEST_F(AddDocumentsTest, ALockedTableIsTriedAgainThenGivenUpWithoutHalfRows) {
    store_->database().SetBusyTimeout(10);
    const QString before = sqlite(db_, "SELECT count(*) FROM Search");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.toStdString().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The archive window's writer stops and hands the question back.
    const archive::WriteOutcome locked = archive::Write_IndexInfo(*store_, 1, input());
    EXPECT_EQ(locked.status, archive::WriteStatus::Locked);
    EXPECT_TRUE(locked.question.startsWith("'Write index info timed out'"));
    EXPECT_TRUE(locked.notices.empty());
    // The import writer gives up and says so.
    const std::array<QString, 5> fields{"a", "b", "c", "d", "e"};
    const archive::WriteOutcome given = archive::WriteImportIndex(*store_, fields, 1);
    EXPECT_EQ(given.status, archive::WriteStatus::GaveUp);
    ASSERT_EQ(given.notices.size(), 1u);
    EXPECT_TRUE(given.notices[0].text.startsWith("'Write import index timed out'"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), before);
    // Once the other workstation is done, the next write goes through.
    EXPECT_GT(writeIndex(1), 0);
}

TEST_F(AddDocumentsTest, NothingIsWrittenToAReadOnlyArchive) {
    tvx::test::StoreTweaks::setReadOnly(*store_, true);
    const std::array<QString, 5> fields{"a", "b", "c", "d", "e"};
    EXPECT_EQ(writeIndex(1), 0);
    EXPECT_EQ(writeImages(1, 1, 1), 0);
    EXPECT_EQ(archive::WriteImportIndex(*store_, fields, 1).status, archive::WriteStatus::Refused);
    EXPECT_EQ(archive::WriteImportImage(*store_, 1, 1, 1, fields).status,
              archive::WriteStatus::Refused);
    EXPECT_TRUE(notices_.isEmpty()); // refused without a word, as the menus never offer it
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), "8");
}

} // namespace
} // namespace tvx::test
