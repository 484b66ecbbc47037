// Adding records and pages through the store's table views.

#include "testsupport/StoreTest.h"

#include "archive/location/PagePaths.h"
#include "imaging/core/kvscan.h"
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
        store_->Hooks.fieldText = [this](int row, int index) {
            return QStringLiteral("row%1 field%2  ").arg(row).arg(index);
        };
        store_->Hooks.postindexMode = [this] { return post_; };
        store_->WriteRetry = {3, 0.01};
    }
    // A page file for a page-file number.
    QString makePage(int number) {
        const QString path = archive::Get_ImagePath(archive_.folder, number);
        EXPECT_EQ(
            demo::writeTextPage(path, demo::PageGeometry{120, 160, 72}, {"New", {"page"}}, nullptr),
            1);
        return path;
    }
    demo::DemoResult archive_;
    QString db_;
    bool post_ = false;
};

TEST_F(AddDocumentsTest, ARecordFromTheScanOrPostIndexRowWithItsKeywordCells) {
    store_->CellsInUse = true;
    std::vector<archive::KeywordMark> marks;
    for (int i = 1; i <= 12; ++i) {
        marks.push_back({i * 3, i == 2 || i == 5});
    }
    store_->Hooks.keywords = [&] { return marks; };
    const std::int32_t connect = store_->Write_IndexInfo(3);
    ASSERT_GT(connect, 8);
    EXPECT_EQ(
        sqlite(
            db_,
            QStringLiteral(
                "SELECT Field1, Field5, Pages, UserName, Changer, Changes, Note, Cells FROM Search "
                "WHERE Connect = %1")
                .arg(connect)),
        "row1 field0|row1 field4|3|Guest||0|    |@6@15@");
    EXPECT_EQ(store_->RecordCellText, "@6@15@");
    EXPECT_EQ(store_->SearchView.Value("Connect").toLong(),
              connect); // the view stands on the new row

    post_ = true;
    for (auto& m : marks) {
        m.selected = false;
    }
    const std::int32_t second = store_->Write_IndexInfo(1);
    EXPECT_EQ(
        sqlite(db_,
               QStringLiteral("SELECT Field1, Cells FROM Search WHERE Connect = %1").arg(second)),
        "row4 field0|");
    // More than 40 keywords: told, and no cells.
    marks.clear();
    for (int i = 1; i <= 41; ++i) {
        marks.push_back({i, true});
    }
    const std::int32_t third = store_->Write_IndexInfo(1);
    EXPECT_EQ(messagesWith(12950), 1);
    EXPECT_EQ(sqlite(db_, QStringLiteral("SELECT Cells FROM Search WHERE Connect = %1").arg(third)),
              "");
    marks.pop_back();
    const std::int32_t fourth = store_->Write_IndexInfo(1);
    EXPECT_EQ(
        sqlite(db_, QStringLiteral(
                        "SELECT length(Cells) - length(replace(Cells, '@', '')) FROM Search WHERE "
                        "Connect = %1")
                        .arg(fourth)),
        "41");
    // Keyword cells hidden in this program: the column is not written.
    services::programState().Settings.HideCells = true;
    const std::int32_t fifth = store_->Write_IndexInfo(1);
    EXPECT_EQ(store_->RecordCellText, "");
    EXPECT_EQ(
        sqlite(db_,
               QStringLiteral("SELECT Cells IS NULL FROM Search WHERE Connect = %1").arg(fifth)),
        "1");
}

TEST_F(AddDocumentsTest, PageRowsAndPageFilesOfANewRecord) {
    const std::int32_t connect = store_->Write_IndexInfo(3);
    for (int n = 1000; n < 1003; ++n) {
        makePage(n);
    }
    store_->RecordCellText = "@4@";
    EXPECT_EQ(store_->Write_ImageInfo(connect, 3, 0, 1000, 1, 1), 1);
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
    EXPECT_EQ(store_->Write_ImageInfo(connect, 0, 0, 2000, 1, 1), 1); // nothing to add
}

TEST_F(AddDocumentsTest, ImportsWriteTheirFieldsAndTheAsciiImportTag) {
    const std::array<QString, 5> fields{"Imported", "01.02.2020", "R-1", "Sales", "10.00"};
    const std::int32_t connect = store_->WriteImportIndex(fields, 1);
    ASSERT_GT(connect, 0);
    makePage(3000);
    EXPECT_EQ(store_->WriteImportImage(connect, 1, 3000, fields), 1);
    pages::ImageIndexData r;
    ASSERT_EQ(pages::readPageIndex(archive::Get_ImagePath(archive_.folder, 3000), r), 1);
    EXPECT_TRUE(r.identification().endsWith("_KV-ASCIIIMPORT_"));
    EXPECT_EQ(r.field(0), "Imported");
    EXPECT_EQ(r.Side, 1);
}

TEST_F(AddDocumentsTest, ALockedTableIsTriedAgainThenGivenUpWithoutHalfRows) {
    store_->ArchiveDatabase.SetBusyTimeout(10);
    const QString before = sqlite(db_, "SELECT count(*) FROM Search");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.toStdString().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    answer_ = forms::vbCancel;
    EXPECT_EQ(store_->Write_IndexInfo(1), 0);
    EXPECT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.value(0).startsWith("'Write index info timed out'"));
    const std::array<QString, 5> fields{"a", "b", "c", "d", "e"};
    EXPECT_EQ(store_->WriteImportIndex(fields, 1), 0);
    EXPECT_EQ(messages_.size(), 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), before);
    // Once the other workstation is done, the next write goes through.
    EXPECT_GT(store_->Write_IndexInfo(1), 0);
}

TEST_F(AddDocumentsTest, NothingIsWrittenToAReadOnlyArchive) {
    store_->ReadOnlyArchive = true;
    const std::array<QString, 5> fields{"a", "b", "c", "d", "e"};
    EXPECT_EQ(store_->Write_IndexInfo(1), 0);
    EXPECT_EQ(store_->Write_ImageInfo(1, 1, 0, 1, 1, 1), 0);
    EXPECT_EQ(store_->WriteImportIndex(fields, 1), 0);
    EXPECT_EQ(store_->WriteImportImage(1, 1, 1, fields), 0);
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), "8");
}

} // namespace
} // namespace tvx::test
