// What a workstation killed in the middle of its work leaves, cleared up by
// the next opening: page files' index records that a split or a move had not
// yet rewritten, and pages it was handing back to the post-index folder.

#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/access/AccessRights.h"
#include "archive/location/ArchiveFolder.h"
#include "archive/location/PagePaths.h"
#include "archive/store/HandBackCopies.h"
#include "archive/store/SharedArchive.h"
#include "pages/PageIndexRecord.h"
#include "platform/fileshare/SharedFile.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>
#include <optional>
#include <vector>

namespace tvx::test {
namespace {

struct Row {
    std::int32_t connect = 0;
    std::int16_t number = 0;
    std::int32_t file = 0;
};

class KilledWorkstationTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        const QStringList lines =
            sqlite(archive_.folder + "/QBXDATA.mdb",
                   "SELECT Connect || ' ' || Number || ' ' || ImageFile FROM Images ORDER BY "
                   "ImageFile")
                .split('\n');
        for (const QString& line : lines) {
            const QStringList parts = line.split(' ');
            rows_.push_back(
                {parts[0].toInt(), static_cast<std::int16_t>(parts[1].toInt()), parts[2].toInt()});
        }
        ASSERT_GE(rows_.size(), 3u);
    }
    QString pathOf(std::int32_t file) const {
        return archive::Get_ImagePath(archive_.folder, file);
    }
    pages::ImageIndexData recordOf(std::int32_t file) const {
        pages::ImageIndexData r;
        EXPECT_EQ(pages::readPageIndex(pathOf(file), r), 1);
        return r;
    }
    // What a workstation killed between the commit and the page files
    // leaves: records that still name the old record and place, and its
    // session still counted.
    void killedMidway(const std::vector<Row>& stale) {
        for (const Row& s : stale) {
            pages::ImageIndexData r = recordOf(s.file);
            r.Connect = s.connect;
            r.Number = s.number;
            ASSERT_EQ(pages::writePageIndex(pathOf(s.file), r), 1);
        }
        ASSERT_TRUE(leaveSessionsCounted(archive_.folder, 1));
    }

    demo::DemoResult archive_;
    std::vector<Row> rows_;
};

TEST_F(KilledWorkstationTest, OpeningAfterAKillRewritesTheRecordsFromTheRows) {
    const Row split = rows_[0]; // its file still names another record
    const Row moved = rows_[1]; // its file still names another page
    const pages::ImageIndexData before = recordOf(split.file);
    killedMidway({{split.connect + 1000, split.number, split.file},
                  {moved.connect, static_cast<std::int16_t>(moved.number + 1), moved.file}});

    ASSERT_EQ(open(archive_.archivePath), 1);
    for (const Row& r : rows_) {
        const pages::ImageIndexData record = recordOf(r.file);
        EXPECT_EQ(record.Connect, r.connect) << "file " << r.file;
        EXPECT_EQ(record.Number, r.number) << "file " << r.file;
        EXPECT_EQ(record.ImageFile, r.file);
    }
    // Only the place changes; the rest of the record stays.
    const pages::ImageIndexData after = recordOf(split.file);
    EXPECT_EQ(after.Fields, before.Fields);
    EXPECT_EQ(after.Identification, before.Identification);
    EXPECT_EQ(after.ScanDay, before.ScanDay);
    EXPECT_EQ(after.Side, before.Side);
    // The user has nothing to do about it: no message.
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();

    // A clean close: the next opening finds nothing to do.
    store_->Close_DB();
    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();
}

TEST_F(KilledWorkstationTest, APageFileOfTwoRowsOrWithoutARecordIsLeftAlone) {
    // Two rows name one page file: the record cannot follow both.
    const Row shared = rows_[0];
    const Row other = rows_[1];
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archive_.folder + "/QBXDATA.mdb").constData(), &db),
              SQLITE_OK);
    const std::string sql = "UPDATE Images SET ImageFile = " + std::to_string(shared.file) +
                            " WHERE ImageFile = " + std::to_string(other.file);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // A page file whose record cannot be read.
    const Row unreadable = rows_[2];
    QFile cut(pathOf(unreadable.file));
    ASSERT_TRUE(cut.resize(100));
    const pages::ImageIndexData sharedBefore = recordOf(shared.file);
    killedMidway({});

    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_EQ(recordOf(shared.file).toBytes(), sharedBefore.toBytes());
    EXPECT_EQ(QFile(pathOf(unreadable.file)).size(), 100);
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();
}

// A workstation killed while saving an edited record, after its Search row
// was committed and before its page files were rewritten: the page files
// hold the old field values and keywords until the next opening after the
// unclean end writes the row's into them. A page stored from the post-index
// row keeps what it holds, as it does until its record is next saved.
TEST_F(KilledWorkstationTest, OpeningAfterAKilledSaveWritesTheRowsFieldsAndKeywordsIntoThePages) {
    const std::int32_t edited = rows_[0].connect;
    std::vector<Row> editedPages;
    std::vector<Row> clearedPages; // of a record whose keywords were taken away
    std::int32_t cleared = 0;
    for (const Row& r : rows_) {
        if (r.connect == edited) {
            editedPages.push_back(r);
        } else if (cleared == 0 || r.connect == cleared) {
            cleared = r.connect;
            clearedPages.push_back(r);
        }
    }
    ASSERT_FALSE(editedPages.empty());
    ASSERT_FALSE(clearedPages.empty());
    // The cleared record's pages hold keywords, one of them was stored from
    // the post-index row.
    for (const Row& r : clearedPages) {
        ASSERT_EQ(pages::writePageCells(pathOf(r.file), "@1@"), 1);
    }
    const Row imported = clearedPages.front();
    {
        pages::ImageIndexData r = recordOf(imported.file);
        r.setIdentification(pages::programIdentification(pages::kImportTag));
        ASSERT_EQ(pages::writePageIndex(pathOf(imported.file), r), 1);
    }
    const QByteArray importedBefore = [&] {
        QFile f(pathOf(imported.file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(importedBefore.isEmpty());

    // The rows as the save committed them (texts in code page 1252).
    const std::array<QString, 5> fields = {QStringLiteral("M\u00fcller & S\u00f6hne"),
                                           QStringLiteral("2024-02-29"), QString(),
                                           QStringLiteral("O'Brien"), QStringLiteral("x")};
    const std::string cells = "@3@17@5@";
    // The rows as the save committed them, written by the database engine.
    ASSERT_EQ(open(archive_.archivePath), 1);
    const auto commitRow = [&](std::int32_t connect, const std::vector<QString>& values,
                               const std::string& keywords) {
        dao::Recordset search =
            store_->database().OpenRecordset("Search", dao::RecordsetType::Table);
        search.SetIndex("Connect");
        search.Seek("=", {dao::Variant::longValue(connect)});
        ASSERT_FALSE(search.NoMatch());
        search.Edit();
        for (std::size_t i = 0; i < values.size(); ++i) {
            search.SetValue("Field" + std::to_string(i + 1),
                            dao::Variant::text(services::toAnsi(values[i])));
        }
        search.SetValue("Cells", dao::Variant::text(keywords));
        search.Update();
    };
    commitRow(edited, {fields.begin(), fields.end()}, cells);
    commitRow(cleared, {QStringLiteral("Cleared")}, "");
    store_->Close_DB();
    const auto holdsRow = [&](const Row& r) {
        const pages::ImageIndexData record = recordOf(r.file);
        for (int i = 0; i < 5; ++i) {
            if (record.field(i) != fields[static_cast<std::size_t>(i)]) {
                return false;
            }
        }
        return pages::readPageCells(pathOf(r.file)) == cells;
    };

    // After a clean end the opening leaves the page files alone.
    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();
    for (const Row& r : editedPages) {
        EXPECT_FALSE(holdsRow(r)) << "file " << r.file;
    }
    store_->Close_DB();

    killedMidway({});
    const pages::ImageIndexData firstBefore = recordOf(editedPages.front().file);
    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();
    for (const Row& r : editedPages) {
        EXPECT_TRUE(holdsRow(r)) << "file " << r.file;
        const pages::ImageIndexData record = recordOf(r.file);
        EXPECT_EQ(record.Connect, r.connect);
        EXPECT_EQ(record.Number, r.number);
    }
    // Only the fields change; the rest of the record stays.
    const pages::ImageIndexData firstAfter = recordOf(editedPages.front().file);
    EXPECT_EQ(firstAfter.Identification, firstBefore.Identification);
    EXPECT_EQ(firstAfter.ScanDay, firstBefore.ScanDay);
    EXPECT_EQ(firstAfter.User, firstBefore.User);
    EXPECT_EQ(firstAfter.Changes, firstBefore.Changes);
    EXPECT_EQ(firstAfter.Side, firstBefore.Side);
    // Keywords taken away are taken from the page files too, but the page
    // stored from the post-index row is left as it is.
    for (const Row& r : clearedPages) {
        if (r.file == imported.file) {
            continue;
        }
        EXPECT_EQ(recordOf(r.file).field(0), QStringLiteral("Cleared")) << "file " << r.file;
        EXPECT_EQ(pages::readPageCells(pathOf(r.file)), "") << "file " << r.file;
    }
    QFile importedFile(pathOf(imported.file));
    ASSERT_TRUE(importedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(importedFile.readAll(), importedBefore);
    // The used size counts what the page files hold after they were rewritten.
    EXPECT_EQ(services::iniAccess().ReadText(archive::kArchiveSettings, "Used Size", "?",
                                             archive_.folder + "/QBXDATA.INI"),
              QString::number(archive::pageFileBytes(archive_.folder)));
}

// A workstation killed while it handed a page back to the post-index folder
// leaves its copy there under a hidden name: before the rows were committed,
// the page stays in its record and the copy goes; after, the page waits
// under its name and leaves the tree. Never a row that names a page file
// that is gone.
TEST_F(KilledWorkstationTest, AHandBackAKillInterruptedEndsWhereItGot) {
    const QString postIndex = archive_.folder + "/POSTIDX/";
    QDir().mkpath(postIndex);
    const Row kept = rows_[0];       // killed before the commit: its row stands
    const Row handed = rows_.back(); // killed after it: its row is gone
    for (const Row& r : {kept, handed}) {
        ASSERT_TRUE(QFile::copy(pathOf(r.file),
                                postIndex + archive::handBackCopyName(
                                                r.file, QStringLiteral("W1-%1.TIF").arg(r.file))));
    }
    // Killed while copying, before the commit: half a copy.
    const Row halfCopied = rows_[1];
    {
        QFile page(pathOf(halfCopied.file));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        QFile copy(postIndex + archive::handBackCopyName(halfCopied.file, "W1-half.TIF"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(page.read(page.size() / 2));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archive_.folder + "/QBXDATA.mdb").constData(), &db),
              SQLITE_OK);
    const std::string sql =
        "DELETE FROM Images WHERE ImageFile = " + std::to_string(handed.file) +
        "; UPDATE Search SET Pages = Pages - 1 WHERE Connect = " + std::to_string(handed.connect);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    killedMidway({});

    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_TRUE(QFile::exists(pathOf(kept.file)));
    EXPECT_TRUE(QFile::exists(pathOf(halfCopied.file)));
    EXPECT_FALSE(QFile::exists(postIndex + "W1-half.TIF"));
    EXPECT_FALSE(QFile::exists(postIndex + QStringLiteral("W1-%1.TIF").arg(kept.file)));
    EXPECT_FALSE(QFile::exists(pathOf(handed.file)));
    EXPECT_TRUE(QFile::exists(postIndex + QStringLiteral("W1-%1.TIF").arg(handed.file)));
    EXPECT_TRUE(QDir(postIndex)
                    .entryList({QStringLiteral(".handback-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    // Nothing of it was set aside as a page of an unfinished document.
    EXPECT_FALSE(QFile::exists(archive_.folder + "/" + archive::kSetAsideFolderName));
}

// A folder set for post-indexing serves every archive, and page numbers
// overlap between archives: the hand-back copies of another archive that
// lie there are not this archive's to finish. Taken for its own, the
// clearing up would delete this archive's page file of the same number (a
// page of a document never committed, to be set aside, not lost) and throw
// away the other archive's copy.
TEST_F(KilledWorkstationTest, AnotherArchivesHandBackInASharedPostIndexFolderIsLeftAlone) {
    const QString shared = folder() + "/shared/";
    QDir().mkpath(shared);
    services::ProgramState& s = services::programState();
    s.Settings.CustomizedPostIndex = 1;
    s.Settings.CustomizedPostindexPath = shared;
    const Row unfinished = rows_.back(); // a page whose row was never committed here
    const Row kept = rows_[0];
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archive_.folder + "/QBXDATA.mdb").constData(), &db),
              SQLITE_OK);
    const std::string sql =
        "DELETE FROM Images WHERE ImageFile = " + std::to_string(unfinished.file) +
        "; UPDATE Search SET Pages = Pages - 1 WHERE Connect = " +
        std::to_string(unfinished.connect);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The other archive's copies, of its own pages of these numbers.
    const QStringList others = {archive::handBackCopyName(unfinished.file, "W9-1.TIF"),
                                archive::handBackCopyName(kept.file, "W9-2.TIF")};
    for (const QString& name : others) {
        QFile copy(shared + name);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("a page of another archive");
    }
    const QByteArray unfinishedBytes = [&] {
        QFile f(pathOf(unfinished.file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    killedMidway({});

    ASSERT_EQ(open(archive_.archivePath), 1);
    for (const QString& name : others) {
        EXPECT_TRUE(QFile::exists(shared + name)) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(shared + "W9-1.TIF"));
    EXPECT_FALSE(QFile::exists(shared + "W9-2.TIF"));
    EXPECT_TRUE(QFile::exists(pathOf(kept.file)));
    // This archive's unfinished page is set aside, whole.
    EXPECT_FALSE(QFile::exists(pathOf(unfinished.file)));
    QFile aside(archive_.folder + "/" + archive::kSetAsideFolderName + "/" +
                QFileInfo(pathOf(unfinished.file)).fileName());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), unfinishedBytes);
}

// A workstation that cannot join the others, because one of them keeps the
// archive to itself longer than opening waits (clearing up after a killed
// workstation in a large archive), only reads: not counted among the
// workstations, a page it stored could be set aside by the next clearing up
// as a killed workstation's leftover, and its row then name a page file
// that is gone.
TEST_F(KilledWorkstationTest, AWorkstationThatCannotJoinTheOthersOnlyReads) {
    const QString lockPath = archive_.folder + "/" + archive::kArchiveLockName;
    std::optional<fileshare::SharedFile> clearingUp = fileshare::SharedFile::open(
        QFile::encodeName(lockPath).toStdString(), fileshare::Access::ReadWrite,
        fileshare::Share::DenyNone, fileshare::Disposition::OpenAlways);
    ASSERT_TRUE(clearingUp);
    ASSERT_TRUE(clearingUp->lockRange(0, 1, fileshare::SharedFile::Lock::Exclusive));
    tvx::test::StoreTweaks::setSessionWait(*store_, 0.2);

    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_TRUE(store_->readOnly());
    EXPECT_FALSE(archive::mayWriteArchive(store_->access()));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_.front().text.startsWith("Error (3050)"))
        << opened_.front().text.toStdString();
    EXPECT_TRUE(opened_.front().text.contains(archive::kArchiveLockName));
    store_->Close_DB();

    // Once the other workstation is done, the archive opens for writing.
    clearingUp.reset();
    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_FALSE(store_->readOnly());
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();
}

} // namespace
} // namespace tvx::test
