// Library member configurations, layered-page decompression settings and
// the annotations hand-over between page rows, slots and page files.

#include "archive/store/tests/StoreTestSupport.h"

#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "imaging/core/kvscan.h"
#include "shell/annotations/AnnotationsHandOver.h"
#include "shell/components/IniAccess.h"
#include "shell/files/PagePaths.h"
#include "shell/library/LibraryConfig.h"
#include "shell/palvera/PvDecompression.h"
#include "shell/state/ProgramState.h"

#include "platform/bstr/BStr.h"

#include <QDir>

namespace tvx::test {
namespace {

class StoreServicesTest : public StoreTest {};

// Two of the four files count as members: "Yes" and "YES" both pass, so the case of Imported does
// not matter, while "no" and a missing key leave a file out.
TEST_F(StoreServicesTest, LibraryMembersAreReadFromImportedConfigurations) {
    const QString lib = folder() + "/LIB";
    QDir().mkpath(lib + ".QBL");
    shell::IniAccess& ini = shell::iniAccess();
    // Returns the path of a member file in the .QBL folder. An empty `imported` writes no key at
    // all, which is how NOKEY.cnf comes to lack the setting instead of holding an empty one.
    auto member = [&](const QString& file, const QString& imported) {
        const QString path = lib + ".QBL/" + file;
        if (!imported.isEmpty()) {
            ini.WriteValue("Settings", "Imported", imported, path);
        }
        return path;
    };
    const QString ab = member("AB.cnf", "Yes");
    ini.WriteValue("Archive Settings", "Name Field0", "Name", ab);
    ini.WriteValue("Archive Settings", "Name Field3", "Date", ab);
    // Field 2 gets an attribute number and a date check but no name. It is therefore not among the
    // two fields counted below, yet its attribute is still read.
    ini.WriteValue("Archive Settings", "Attribut Field2", "5", ab);
    ini.WriteValue("Archive Settings", "VerifyDate Field2", "TRUE", ab);
    const QString longId = member("LONGNAME12.cnf", "YES");
    ini.WriteValue("Archive Settings", "Longname", "Second", longId);
    member("SKIPPED.cnf", "no");
    ini.WriteValue("Archive Settings", "Longname", "never", member("NOKEY.cnf", ""));

    EXPECT_EQ(shell::Read_LibraryConfig(lib), 2);
    const shell::LibraryMemberConfig& a = shell::LibraryMembers()[0];
    // Member ids are eight characters wide: "AB" is filled up with six blanks, and "LONGNAME12"
    // further down is cut to "LONGNAME".
    EXPECT_EQ(a.memberId, "AB      ");
    EXPECT_EQ(a.displayName, "??? Longname not found ???");
    // The file holds 5 together with VerifyDate TRUE, and 3 comes out, so the stored number is not
    // passed on as it stands.
    EXPECT_EQ(a.fields[2].attribute, 3);
    // AB.cnf has no keys for the size and font values from here on; these are the defaults.
    EXPECT_EQ(a.coldWidth, 2100);
    EXPECT_EQ(a.coldHeight, 2969);
    EXPECT_EQ(a.coldFontName, "Courier New");
    EXPECT_EQ(a.coldCharSize, 10.0f);
    EXPECT_EQ(shell::LibraryMembers()[1].memberId, "LONGNAME");
    EXPECT_EQ(shell::LibraryMembers()[1].displayName, "Second");
    // Only fields 0 and 3 of AB.cnf have names, and the second member names none.
    EXPECT_EQ(shell::LibraryFieldCount(), 2);
    // A library without a .QBL folder is no error. It gives no members and also resets the field
    // count, so the 2 of the previous library does not linger.
    EXPECT_EQ(shell::Read_LibraryConfig(folder() + "/NONE"), 0);
    EXPECT_EQ(shell::LibraryFieldCount(), 0);
}

TEST_F(StoreServicesTest, DecompressionSettingsMakeTheTwentyEightByteRecord) {
    const QString ini = folder() + "/archive.ini";
    // Nothing has been written to the INI yet, so this first call shows the defaults.
    shell::Set_PvDecompression("Palvera Settings", ini, 3);
    // A reference to the shared record: the second Set_PvDecompression below shows through `p`
    // without fetching it again. The bytes in `none` are a copy and keep the defaults.
    shell::PVDecompressionParams& p = shell::pvDecompressionParams();
    const auto none = p.toBytes();
    // Seven 32-bit numbers make 28 bytes, and the first of them is that size itself.
    const std::array<std::int32_t, 7> defaults{28, -1, 1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        std::int32_t v = 0;
        // Puts each number together from its lowest byte up, so 28 must be stored as 1C 00 00 00
        // and -1 as four FF bytes.
        for (std::size_t b = 0; b < 4; ++b) {
            v |= std::int32_t(none[i * 4 + b]) << (8 * b);
        }
        EXPECT_EQ(v, defaults[i]) << i;
    }
    // The values stand in the section with " (DeComp.)" at its end, although the callers pass the
    // name without it.
    shell::iniAccess().WriteValue("Palvera Settings (DeComp.)", "Thumbnail", "1", ini);
    shell::iniAccess().WriteValue("Palvera Settings (DeComp.)", "Rotation", "90", ini);
    shell::Set_PvDecompression("Palvera Settings", ini, 3);
    EXPECT_EQ(p.thumbnail, 1);
    EXPECT_EQ(p.rotation, 90);
    // Has no key in the INI and keeps its default beside the two values that were set.
    EXPECT_EQ(p.information, 0);
    EXPECT_EQ(shell::Pass_PvDecompression(p), 1); // the imaging library takes the record
}

// Opens a demo archive with the page rows of record 1 and an empty image slot. The callbacks in
// views_ note what Save_Annotations reports to the window, so the tests can check row, page file
// and display separately.
class AnnotationsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        shell::programState().UserLevel = 70;
        archive_ = makeArchive();
        // Must come before Open_DB, which is given no path of its own.
        shell::programState().ArchivePath = archive_.archivePath;
        ASSERT_EQ(store::archiveStore().Open_DB(), 1);
        // Ordered by Number, so the current row is page 1, the row the SQL checks below look at.
        rows_ = store::archiveStore().ArchiveDatabase.OpenRecordset(
            "SELECT * FROM Images WHERE Connect = 1 ORDER BY Number");
        slot_ = KVCreateImage(nullptr, 100, 100, 100, 100, nullptr, 0);
        ASSERT_GT(slot_, 0);
        views_.setAnnotationsChanged = [this](bool v) { changed_ = v; };
        // Notes each call as "position:has". With page 1 active, a saved annotation gives "0:1"
        // and a deleted one "0:0", so positions count from 0.
        views_.markThumbnail = [this](int position, bool has) {
            marks_ << QStringLiteral("%1:%2").arg(position).arg(has);
        };
        views_.activeImage = [] { return std::int16_t(1); };
    }
    void TearDown() override {
        KVUnloadImage(slot_);
        rows_.Close();
        store::archiveStore().Close_DB();
        // The store outlives the test; left set, the flag would make the next test's archive
        // read-only.
        store::archiveStore().ReadOnlyArchive = false;
        StoreTest::TearDown();
    }
    // A block with one rectangle.
    static std::string block() {
        std::string entry(12, '\0');
        entry[0] = 12;
        entry[2] = 1;
        entry[4] = 10;
        entry[6] = 10;
        entry[8] = 50;
        entry[10] = 50;
        // The length is passed because the text holds zero bytes and would otherwise end after the
        // first character. The literal is split because the A of ANNO is a hexadecimal digit and
        // would be drawn into \x00. The leading 0x16 is 22, the 10 bytes here plus the 12 of the
        // entry.
        std::string h("\x16\x00"
                      "ANNO"
                      "\x01\x00\x01\x00",
                      10);
        return h + entry;
    }
    // Reads the block from the page file named by the current row, bypassing the row's own
    // Annotations column. `held` owns the returned string and releases it after the bytes are
    // copied out.
    std::string pageFileBlock() {
        const QString path =
            shell::Get_ImagePath(archive_.folder, store::longOf(rows_.Value("ImageFile")));
        BStrPtr held(KVGetImageAnnoData(path.toStdString().c_str()));
        return bstrBytes(held.get());
    }
    demo::DemoResult archive_;
    dao::Recordset rows_;
    std::int16_t slot_ = 0;
    shell::AnnotationViews views_;
    bool changed_ = true;
    QStringList marks_;
};

TEST_F(AnnotationsTest, SavedAnnotationsGoToTheRowThenThePageFile) {
    const std::string b = block();
    ASSERT_EQ(KVSetAnnotations(slot_, b.data()), 1);
    // The marker file's name before the save; a successful save must change it.
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    shell::programState().ThumbnailsShown = true;
    ASSERT_TRUE(shell::Save_Annotations(slot_, rows_, views_));
    EXPECT_FALSE(changed_);
    EXPECT_EQ(marks_, QStringList{"0:1"});
    EXPECT_NE(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
    // Read as hex because the block contains zero bytes, which plain text output would not carry.
    const std::string stored =
        sqlite(archive_.folder + "/QBXDATA.mdb",
               "SELECT hex(Annotations) FROM Images WHERE Connect = 1 AND Number = 1")
            .toStdString();
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(stored)).toStdString(), b);
    EXPECT_EQ(pageFileBlock(), b);

    // Shown again: the slot gets the row's block.
    KVSetAnnotations(slot_, nullptr);
    // Reads the rows again, so the block comes from the database and not from values held since
    // SetUp. The slot was emptied just before for the same reason.
    rows_.Requery();
    shell::Set_Annotations(slot_, rows_);
    BStrPtr back(KVGetAnnotations(slot_));
    EXPECT_EQ(bstrBytes(back.get()), b);

    // The last annotation deleted: the column empties, the mark goes.
    KVSetAnnotations(slot_, nullptr);
    changed_ = true;
    ASSERT_TRUE(shell::Save_Annotations(slot_, rows_, views_));
    EXPECT_EQ(marks_.last(), "0:0");
    rows_.Requery();
    shell::Set_Annotations(slot_, rows_);
    // Asked without a buffer, the call gives 0 when the slot has no annotations.
    EXPECT_EQ(KVGetAnnotations2(slot_, nullptr, 0), 0);
    EXPECT_NE(pageFileBlock(), b); // the page file no longer shows the old block
}

TEST_F(AnnotationsTest, AReadOnlyArchiveKeepsTheChangeFlagAndWritesNothing) {
    const std::string b = block();
    KVSetAnnotations(slot_, b.data());
    // The page file's state is noted first, so the check holds whatever the demo page contains.
    const std::string before = pageFileBlock();
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    store::archiveStore().ReadOnlyArchive = true;
    EXPECT_FALSE(shell::Save_Annotations(slot_, rows_, views_));
    EXPECT_EQ(messagesWith(12953), 1);
    // Still set, so the unsaved edit is not taken for a saved one.
    EXPECT_TRUE(changed_);
    EXPECT_EQ(pageFileBlock(), before);
    EXPECT_EQ(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
}

TEST_F(AnnotationsTest, ARowThatCannotBeSavedIsReportedAndThePageFileIsLeftAlone) {
    const std::string b = block();
    KVSetAnnotations(slot_, b.data());
    const std::string before = pageFileBlock();
    // Keeps the wait for the lock short, so the blocked save fails quickly.
    store::archiveStore().ArchiveDatabase.SetBusyTimeout(10);
    // Another workstation holds the table while the row is written.
    dao::Database second = dao::Database::Open(store::archiveStore().ArchiveDatabase.Name());
    second.BeginTrans();
    // Writes a column back to itself: no data changes, but the open transaction now holds the
    // write lock. That it touches record 2 makes no difference, since the lock also stops the save
    // to record 1.
    second.Execute("UPDATE Images SET ImageFile = ImageFile WHERE Connect = 2");
    EXPECT_FALSE(shell::Save_Annotations(slot_, rows_, views_));
    // Released only after the save has failed; the checks below then read the database without the
    // lock.
    second.Rollback();
    EXPECT_EQ(messages_.filter("Error: ").size(), 1);
    EXPECT_TRUE(changed_);
    EXPECT_EQ(pageFileBlock(), before);
    // The length of NULL prints as nothing, whereas an empty block would print 0. The column was
    // never written.
    EXPECT_EQ(sqlite(archive_.folder + "/QBXDATA.mdb",
                     "SELECT length(Annotations) FROM Images WHERE Connect = 1 AND Number = 1"),
              "");
}

} // namespace
} // namespace tvx::test
