// Opening, upgrading and closing archives made by the demo-archive maker.

#include "testsupport/StoreTest.h"

#include "services/state/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>
#include <sys/stat.h>

namespace tvx::test {
namespace {

using archive::ArchiveStore;

// Nothing is added to StoreTest here; the name only groups the tests. They lean on opened_ holding
// the notices of the latest open() alone: the same archive gives two upgrade notices on one
// opening and none on the next.
class OpenArchiveTest : public StoreTest {};

// Starts from the small options and cuts the records to three. Level 0 gives a Search table of 12
// columns without Note and Memo; with cells set, Cells follows as the 13th.
demo::DemoOptions withLevel(int level, bool cells = false) {
    demo::DemoOptions o = StoreTest::smallOptions();
    o.schema.level = level;
    o.schema.cells = cells;
    o.records = 3;
    return o;
}

TEST_F(OpenArchiveTest, OpensADemoArchiveWithItsTablesAndValues) {
    demo::DemoResult a = makeArchive();
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_TRUE(store_->IsOpen());
    EXPECT_FALSE(store_->readOnly());
    EXPECT_TRUE(store_->hasSideColumn());
    EXPECT_TRUE(store_->fullTextPresent());
    EXPECT_TRUE(store_->ascentPresent());
    EXPECT_TRUE(store_->ocrSearchView().IsOpen());
    EXPECT_TRUE(store_->ascentView().IsOpen());
    EXPECT_EQ(store_->iniFile(), a.folder + "/QBXDATA.INI");
    EXPECT_EQ(store_->databaseName(), a.folder + "/QBXDATA.mdb");
    EXPECT_EQ(store_->openArchiveName(), "DEMO INVOICES");
    EXPECT_FALSE(services::programState().OpenArchiveText.isEmpty());
    EXPECT_EQ(store_->searchView().RecordCount(), 8);
    // A record's page rows come in page order; Connect 0 names no record.
    const archive::PageList first = store_->pageRows(1);
    ASSERT_FALSE(first.empty());
    for (std::size_t i = 0; i < first.rows().size(); ++i) {
        // Page numbers count from 1 and the rows from 0, so the row at index 0 must carry number
        // 1.
        EXPECT_EQ(first.rows()[i].number, static_cast<std::int16_t>(i + 1));
    }
    ASSERT_NE(first.page(1), nullptr);
    EXPECT_EQ(first.page(static_cast<std::int16_t>(first.rows().size() + 1)), nullptr);
    EXPECT_TRUE(store_->pageRows(0).empty());
    EXPECT_TRUE(store_->lastRecordFields().has_value());
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join("|").toStdString();

    EXPECT_EQ(store_->Close_DB(), 0);
    EXPECT_FALSE(store_->IsOpen());
    EXPECT_TRUE(services::programState().OpenArchiveText.isEmpty());
    EXPECT_EQ(store_->Close_DB(), 0); // twice is harmless
    archive::ArchiveStore fresh;
    EXPECT_EQ(fresh.Close_DB(), 0); // and before any opening
}

TEST_F(OpenArchiveTest, TheFileKeepsTheColumnOrderOfTheArchivingProduct) {
    demo::DemoResult a = makeArchive();
    const QString db = a.folder + "/QBXDATA.mdb";
    QString columns = sqlite(db, "SELECT group_concat(name, ',') FROM pragma_table_info('Search')");
    EXPECT_EQ(
        columns,
        "Field1,Field2,Field3,Field4,Field5,Pages,Connect,ScanDateTime,UserName,LastChangeDateTime,"
        "Changer,Changes,Note,Memo,Cells");
    EXPECT_EQ(sqlite(db, "SELECT group_concat(name, ',') FROM pragma_table_info('Images')"),
              "Connect,Number,ImageFile,Annotations,Side");
    EXPECT_EQ(sqlite(db, "SELECT group_concat(name, ',') FROM pragma_table_info('OCRImages')"),
              "Connect,Unique,ImageNumber,Hits");
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM Search"), "8");
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM Images"), QString::number(a.pages));
    // Every page row names a page file that exists.
    const QStringList files = sqlite(db, "SELECT ImageFile FROM Images").split('\n');
    for (const QString& f : files) {
        // The number is padded with zeros to eight digits, so ImageFile 12 is looked for as
        // /00/00/00/00000012.TIF.
        EXPECT_TRUE(QFile::exists(
            a.folder + QStringLiteral("/00/00/00/%1.TIF").arg(f.toInt(), 8, 10, QLatin1Char('0'))))
            << f.toStdString();
    }
    // A rollback journal, never WAL: archives live on shares.
    EXPECT_EQ(sqlite(db, "PRAGMA journal_mode"), "delete");
}

TEST_F(OpenArchiveTest, OldLayoutsAreUpgradedInPlaceOnce) {
    demo::DemoResult a = makeArchive(withLevel(0));
    const QString db = a.folder + "/QBXDATA.mdb";
    // The 12 old columns have cid 0 to 11, which is why the later query with cid >= 12 returns
    // just what the upgrade added.
    ASSERT_EQ(sqlite(db, "SELECT count(*) FROM pragma_table_info('Search')"), "12");
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_EQ(noticesWith(opened_, 12283), 2); // one notice per level attempted
    // The upgrade on opening stops before the Side column; adding that takes an explicit UpgradeDB
    // call with level 3, as a later test shows.
    EXPECT_FALSE(store_->hasSideColumn());
    EXPECT_TRUE(store_->searchView().IsOpen());
    EXPECT_TRUE(store_->imagesView().IsOpen());
    store_->Close_DB();
    EXPECT_EQ(
        sqlite(db,
               "SELECT group_concat(name, ',') FROM pragma_table_info('Search') WHERE cid >= 12"),
        "Note,Memo");
    EXPECT_EQ(sqlite(db, "SELECT group_concat(name, ',') FROM pragma_table_info('Images')"),
              "Connect,Number,ImageFile,Annotations");
    // The rows are still there, and the new columns take values.
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM Search"), "3");
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_EQ(noticesWith(opened_, 12283), 0);
    store_->searchView().MoveFirst();
    // The calls follow the DAO order: a current record, Edit, the new value, then Update to store
    // it.
    store_->searchView().Edit();
    store_->searchView().SetValue("Note", "X   ");
    store_->searchView().Update();
}

TEST_F(OpenArchiveTest, TheUpgradeLooksAtTheColumnsPresentNotTheirCount) {
    // 13 columns: Cells but no Note or Memo; the count alone would miss it.
    demo::DemoResult a = makeArchive(withLevel(0, true));
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_EQ(noticesWith(opened_, 12283), 2);
    store_->Close_DB();
    // Cells keeps cid 12 and the new columns go behind it, whereas a fresh archive ends in Note,
    // Memo, Cells. Column positions therefore differ between archives, and code must go by names.
    EXPECT_EQ(
        sqlite(a.folder + "/QBXDATA.mdb",
               "SELECT group_concat(name, ',') FROM pragma_table_info('Search') WHERE cid >= 12"),
        "Cells,Note,Memo");
}

TEST_F(OpenArchiveTest, LevelThreeAddsASixteenBitSideColumn) {
    demo::DemoResult a = makeArchive(withLevel(2));
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_EQ(noticesWith(opened_, 12283), 0);
    EXPECT_FALSE(store_->hasSideColumn());
    std::int16_t level = 3;
    store_->UpgradeDB(level);
    ASSERT_TRUE(store_->imagesView().IsOpen());
    // A DAO Integer is 16 bits wide; the 32-bit type is Long.
    EXPECT_EQ(store_->imagesView().Fields("Side").Type(), dao::DataType::Integer);
    store_->Close_DB();
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_TRUE(store_->hasSideColumn());
}

TEST_F(OpenArchiveTest, AFailedUpgradeIsReportedAndLeavesTheArchiveUsable) {
    demo::DemoResult a = makeArchive(withLevel(0));
    // Another workstation writes: the layout change cannot get its lock.
    const std::string file = (a.folder + "/QBXDATA.mdb").toStdString();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but lets others read. The store can thus open
    // the archive and read its rows, while its attempt to change the tables fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // EXPECT instead of ASSERT, because a return here would skip the rollback and leave the second
    // connection open with its lock.
    EXPECT_EQ(open(a.archivePath), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Two notices although nothing succeeds: after the first level fails, the second is still
    // attempted.
    EXPECT_EQ(noticesWith(opened_, 12283), 2);
    EXPECT_GE(textsOf(opened_)
                  .filter(QRegularExpression(QStringLiteral("^Error \\(3\\d{3}\\): ")))
                  .size(),
              1);
    // The upgrade notice comes before the error it met.
    EXPECT_EQ(opened_.front().kind, services::Notice::Kind::Plain);
    EXPECT_EQ(opened_.at(1).kind, services::Notice::Kind::Warning);
    // Both views are open again, with the old layout.
    ASSERT_TRUE(store_->searchView().IsOpen());
    ASSERT_TRUE(store_->imagesView().IsOpen());
    EXPECT_EQ(store_->searchView().FieldCount(), 12);
    EXPECT_EQ(store_->searchView().RecordCount(), 3);
    // The next opening upgrades.
    store_->Close_DB();
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_EQ(store_->searchView().FieldCount(), 14);
    EXPECT_TRUE(textsOf(opened_)
                    .filter(QRegularExpression(QStringLiteral("^Error \\(3\\d{3}\\): ")))
                    .isEmpty());
}

TEST_F(OpenArchiveTest, AClusterFileMakesTheArchiveReadOnlyAndItIsNotUpgraded) {
    demo::DemoResult a = makeArchive(withLevel(0));
    QFile cluster(a.folder + "/cluster.cdx"); // any letter case
    // Opening for writing creates the file, and it stays empty: its presence alone makes the
    // archive read-only.
    ASSERT_TRUE(cluster.open(QIODevice::WriteOnly));
    cluster.close();
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_TRUE(store_->readOnly());
    EXPECT_EQ(noticesWith(opened_, 12283), 0);
    EXPECT_EQ(store_->searchView().FieldCount(), 12);
    EXPECT_EQ(store_->size().Add_UsedSize(1000), store_->size().UsedSize); // nothing is written
    store_->Close_DB();
    EXPECT_EQ(sqlite(a.folder + "/QBXDATA.mdb", "SELECT count(*) FROM pragma_table_info('Search')"),
              "12");
}

TEST_F(OpenArchiveTest, UnwritableFilesAndFoldersOpenReadOnlyWithoutAMessage) {
    demo::DemoResult a = makeArchive();
    // The other user must be able to enter both folders to reach the file, hence 0755 on each.
    chmod(dir_.path().c_str(), 0755);
    chmod(a.folder.toLocal8Bit().constData(), 0755);
    chmod((a.folder + "/QBXDATA.mdb").toLocal8Bit().constData(), 0444);
    const QString path = a.archivePath;
    // Root is not held back by permission bits, so the opening runs as an ordinary user with a
    // store of its own. The return code tells what failed: 1 for the result or an unexpected
    // notice, 2 for the read-only state or the record count.
    int rc = asUnprivilegedUser([&] {
        archive::ArchiveStore s;
        services::programState().ArchivePath = path;
        const archive::OpenOutcome opened = s.Open_DB();
        if (opened.result != 1 || !opened.notices.empty()) {
            return 1;
        }
        return s.readOnly() && s.searchView().RecordCount() == 8 ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
    // A writable file in a folder that takes no journal: the engine cannot
    // lock it, so it opens exclusive and read-only.
    chmod((a.folder + "/QBXDATA.mdb").toLocal8Bit().constData(), 0666);
    // 0555 lets the user list and enter the folder but create nothing in it, so SQLite cannot make
    // its rollback journal although the file itself is writable.
    chmod(a.folder.toLocal8Bit().constData(), 0555);
    rc = asUnprivilegedUser([&] {
        archive::ArchiveStore s;
        services::programState().ArchivePath = path;
        const archive::OpenOutcome opened = s.Open_DB();
        if (opened.result != 1 || !opened.notices.empty()) {
            return 1;
        }
        return s.readOnly() && s.database().ReadOnly() ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
    // Write permission comes back because an ordinary user could not delete the files in the
    // folder without it.
    chmod(a.folder.toLocal8Bit().constData(), 0755);
}

TEST_F(OpenArchiveTest, FoldersAndFilesAreFoundInAnyLetterCase) {
    demo::DemoResult a = makeArchive();
    ASSERT_TRUE(QDir().rename(a.folder, folder() + "/demo.qbx"));
    ASSERT_TRUE(
        QFile::rename(folder() + "/demo.qbx/QBXDATA.mdb", folder() + "/demo.qbx/qbxdata.MDB"));
    ASSERT_EQ(open(folder() + "/DEMO"), 1);
    // The reported name is the one found on disk, in its own letter case, not one built from the
    // path that was asked for.
    EXPECT_EQ(store_->databaseName(), folder() + "/demo.qbx/qbxdata.MDB");
    EXPECT_EQ(store_->searchView().RecordCount(), 8);
}

TEST_F(OpenArchiveTest, APathWithBlanksIsTakenWhole) {
    demo::DemoOptions o = smallOptions();
    o.root = folder() + "/ARCHIVE DISK";
    QDir().mkpath(o.root);
    demo::DemoResult a = makeArchive(o);
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_EQ(store_->fullArchiveName(), a.archivePath);
}

TEST_F(OpenArchiveTest, OptionalTablesAreFoundByNameInAnyCase) {
    demo::DemoOptions o = withLevel(3);
    // Both tables are left out of a level 3 archive; opening must still give 1 and only clear the
    // two flags.
    o.schema.fulltext = false;
    o.schema.ascent = false;
    demo::DemoResult a = makeArchive(o);
    ASSERT_EQ(open(a.archivePath), 1);
    EXPECT_FALSE(store_->fullTextPresent());
    EXPECT_FALSE(store_->ascentPresent());
}

TEST_F(OpenArchiveTest, MissingOrDamagedDatabasesGiveZero) {
    EXPECT_EQ(open(folder() + "/NOTHERE"), 0);
    QDir().mkpath(folder() + "/BROKEN.QBX");
    QFile junk(folder() + "/BROKEN.QBX/QBXDATA.mdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of x lack the header that an SQLite file starts with, so the engine refuses the
    // file as no database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(open(folder() + "/BROKEN"), 0);
}

TEST_F(OpenArchiveTest, ALibraryOpensItsOwnDatabaseWithTheSideFlagSet) {
    demo::DemoOptions o = smallOptions();
    o.library = true;
    demo::DemoResult a = makeArchive(o);
    // The mode is set before open() and the library's own path is used; the database is then
    // QBXGDATA.mdb, not QBXDATA.mdb.
    services::programState().LibraryMode = true;
    ASSERT_EQ(open(a.libraryPath), 1);
    EXPECT_TRUE(store_->hasSideColumn());
    EXPECT_TRUE(store_->databaseName().endsWith("QBXGDATA.mdb"));
    EXPECT_TRUE(store_->database().Property("CELLSUSED").toBool());
    EXPECT_TRUE(store_->database().HasProperty("RANGE"));
    EXPECT_EQ(store_->searchView().RecordCount(), 8);
}

} // namespace
} // namespace tvx::test
