// Several workstations on one archive: the stress tool's processes add,
// split and move at once, some killed at random moments; the archive must be
// consistent afterwards every time. Kept small for CI; longer runs are the
// tool's own.

#include "testsupport/StoreTest.h"

#include "archive/location/PagePaths.h"
#include "archive/store/SaveMarkers.h"
#include "archive/store/SharedArchive.h"
#include "pages/PageIndexRecord.h"
#include "tools/archive-stress/ArchiveCheck.h"

#include <QFile>
#include <QProcess>

#include <sqlite3.h>

namespace tvx::test {
namespace {

class ArchiveStressTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        ASSERT_TRUE(stress::checkArchive(archive_.archivePath).problems.isEmpty());
    }
    // Runs the tool on the archive; its summary line.
    QString run(const QStringList& arguments, int* exitCode) {
        QProcess p;
        p.start(QStringLiteral(TVX_ARCHIVE_STRESS), QStringList{archive_.folder} + arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        errors_ = QString::fromLocal8Bit(p.readAllStandardError());
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed() + u'\n' + errors_;
    }
    demo::DemoResult archive_;
    QString errors_; // the tool's diagnostics
};

TEST_F(ArchiveStressTest, FourWritersAddEveryDocumentAndLoseNoUsedSize) {
    int code = 0;
    const QString summary = run({"--writers", "4", "--ops", "4", "--seed", "3"}, &code);
    EXPECT_EQ(code, 0) << summary.toStdString();
    EXPECT_TRUE(summary.contains("16 documents (0 failed)")) << summary.toStdString();
    const stress::CheckResult r = stress::checkArchive(archive_.archivePath);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
    EXPECT_EQ(r.records, archive_.records + 16);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.toStdString();
}

TEST_F(ArchiveStressTest, WritersSplittersAndMoversTogetherLeaveTheArchiveConsistent) {
    int code = 0;
    const QString summary =
        run({"--writers", "2", "--splitters", "1", "--movers", "1", "--ops", "6", "--seed", "5"},
            &code);
    EXPECT_EQ(code, 0) << summary.toStdString();
    EXPECT_TRUE(summary.contains("; consistent")) << summary.toStdString();
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(ArchiveStressTest, EditorsSavingBesideTheOthersLeaveRowsAndPageFilesAlike) {
    int code = 0;
    const QString summary = run({"--writers", "1", "--splitters", "1", "--movers", "1", "--editors",
                                 "3", "--ops", "6", "--seed", "9"},
                                &code);
    EXPECT_EQ(code, 0) << summary.toStdString();
    EXPECT_TRUE(summary.contains("18 edits (0 refused, 0 failed)")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("; consistent")) << summary.toStdString();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.toStdString();
}

TEST_F(ArchiveStressTest, WorkstationsKilledAtRandomMomentsLeaveNothingHalfWritten) {
    for (const char* seed : {"11", "12"}) {
        int code = 0;
        // Enough work that both kills (each 20-300 ms after the last) land
        // before the workstations are done, however fast the machine.
        const QString summary = run({"--writers", "2", "--splitters", "1", "--movers", "1", "--ops",
                                     "60", "--kills", "2", "--seed", seed},
                                    &code);
        EXPECT_EQ(code, 0) << "seed " << seed << ": " << summary.toStdString();
        EXPECT_TRUE(summary.contains(" 2 kills")) << summary.toStdString();
    }
    // The archive opens for anyone afterwards without anything left to clear.
    int code = 0;
    EXPECT_TRUE(run({"--check"}, &code).contains("; consistent"));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.toStdString();
}

// Editors killed inside their saves, before or after the row committed, on
// records the writers stored from the post-index row: the opening after
// them finishes the saves, and every page file is like its row.
TEST_F(ArchiveStressTest, EditorsKilledInsideTheirSavesLeaveEveryPageFileLikeItsRow) {
    int code = 0;
    const QString summary = run({"--writers", "2", "--editors", "2", "--ops", "20", "--kills", "4",
                                 "--kill-editors", "--seed", "4"},
                                &code);
    EXPECT_EQ(code, 0) << summary.toStdString();
    EXPECT_TRUE(summary.contains("; consistent")) << summary.toStdString();
}

// The check reads every page file's index record against its row: one left
// naming another record is found; once a killed workstation's session is
// still counted, the opening before the check rewrites it from its row.
TEST_F(ArchiveStressTest, TheCheckComparesEveryPageFilesIndexRecordWithItsRow) {
    const QString file = sqlite(archive_.folder + "/QBXDATA.mdb",
                                "SELECT ImageFile FROM Images ORDER BY ImageFile LIMIT 1");
    const QString path = archive::Get_ImagePath(archive_.folder, file.toInt());
    pages::ImageIndexData record;
    ASSERT_EQ(pages::readPageIndex(path, record), 1);
    record.Connect += 1000;
    ASSERT_EQ(pages::writePageIndex(path, record), 1);

    stress::CheckResult r = stress::checkArchive(archive_.archivePath);
    EXPECT_EQ(r.recordMismatches, 1);
    ASSERT_EQ(r.problems.filter("index record of page file " + file).size(), 1)
        << r.problems.join('\n').toStdString();
    int code = 0;
    EXPECT_TRUE(run({"--check"}, &code).contains("1 index records unlike their rows"));
    EXPECT_EQ(code, 1);

    ASSERT_TRUE(leaveSessionsCounted(archive_.folder, 1));
    r = stress::checkArchive(archive_.archivePath);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
    EXPECT_EQ(r.recordMismatches, 0);
}

// A page stored from the post-index row may hold other values than its
// record's row until the record is saved. Once it was saved (a save marker
// tells, before the opening clears up after the saving workstation), the
// page is held to the row like any other.
TEST_F(ArchiveStressTest, TheCheckHoldsPostIndexPagesOfASavedRecordToTheirRow) {
    const QStringList row =
        sqlite(archive_.folder + "/QBXDATA.mdb",
               "SELECT ImageFile, Connect FROM Images ORDER BY ImageFile LIMIT 1")
            .split('|');
    ASSERT_EQ(row.size(), 2);
    const QString path = archive::Get_ImagePath(archive_.folder, row[0].toInt());
    pages::ImageIndexData record;
    ASSERT_EQ(pages::readPageIndex(path, record), 1);
    record.setIdentification(pages::programIdentification(pages::kImportTag));
    record.setField(0, QStringLiteral("Post-index value"));
    ASSERT_EQ(pages::writePageIndex(path, record), 1);
    archive::writeUsedSize(archive_.folder + "/QBXDATA.INI",
                           archive::pageFileBytes(archive_.folder + "/"));

    stress::CheckResult r = stress::checkArchive(archive_.archivePath);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();

    // The record's save left its marker, and the archive was closed (the
    // page could not be written): the check finds the page unlike its row.
    QFile marker(archive::saveMarkerPath(archive_.folder, row[1].toInt()));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    r = stress::checkArchive(archive_.archivePath);
    EXPECT_EQ(r.problems.filter("page file " + row[0] + " holds \"Post-index value\"").size(), 1)
        << r.problems.join('\n').toStdString();

    // After an unclean end the opening finishes the save, which the check
    // then finds done.
    ASSERT_TRUE(leaveSessionsCounted(archive_.folder, 1));
    r = stress::checkArchive(archive_.archivePath);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(marker.fileName()));
}

// A damaged row is a problem the check names, not the end of the check.
TEST_F(ArchiveStressTest, TheCheckNamesARowThatHoldsNoNumber) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archive_.folder + "/QBXDATA.mdb").constData(), &db),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE Images SET ImageFile = 'page one' WHERE rowid = (SELECT "
                           "min(rowid) FROM Images)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    int code = 0;
    const QString summary = run({"--check"}, &code);
    EXPECT_EQ(code, 1) << summary.toStdString();
    EXPECT_TRUE(summary.contains("no number")) << summary.toStdString();
}

TEST_F(ArchiveStressTest, AWrongCommandLineIsRefused) {
    QProcess p;
    p.start(QStringLiteral(TVX_ARCHIVE_STRESS), {folder(), "--writers", "2"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(".QBX"));
}

} // namespace
} // namespace tvx::test
