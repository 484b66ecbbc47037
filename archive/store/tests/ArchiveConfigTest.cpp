// The archive INI: field definitions, per-user fallbacks, the field-row
// layout, library options, and the per-user view settings.

#include "archive/config/ViewSettings.h"
#include "testsupport/StoreTest.h"

#include "archive/config/LibraryConfig.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

namespace tvx::test {
namespace {

// Checks what the store takes from an archive's INI into its configuration, and what goes back
// when settings are saved. SetUp builds a demo archive and opens it; a test then changes keys
// through write(), reads them with Get_ArchivConfig and looks at store_->config(). Each change of
// keys needs a new reading before the expectations that rest on it.
class ArchiveConfigTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        ASSERT_EQ(open(archive_.archivePath), 1);
    }
    // The INI path is asked of the store at each call, so the same helper serves the library that
    // a test opens in place of the demo archive.
    void write(const QString& section, const QString& key, const QString& value) {
        services::iniAccess().WriteValue(section, key, value, store_->iniFile());
    }
    demo::DemoResult archive_;
};

TEST_F(ArchiveConfigTest, TheDemoFieldDefinitionsAreRead) {
    EXPECT_FALSE(store_->Get_ArchivConfig());
    const auto& f = store_->config().fields;
    EXPECT_EQ(f[0].name, "Customer");
    EXPECT_EQ(f[0].mustExist, 1);
    EXPECT_EQ(f[0].mask, QString(40, '*')); // no mask: one "*" per character
    EXPECT_EQ(f[1].verifyDate, 1);
    EXPECT_EQ(f[1].mask, "##.##.####");
    EXPECT_EQ(f[2].attribute, 5);
    EXPECT_EQ(f[3].attribute, 9);
    EXPECT_EQ(store_->size().MaximumSize, 681574400);
    EXPECT_EQ(store_->size().UsedSize, archive_.usedBytes);
    EXPECT_EQ(store_->config().ImportDefinitionFile, archive_.folder + "/QBXDATA.imp");
    EXPECT_EQ(store_->config().ImportPath, services::programState().ProgramDir);
}

TEST_F(ArchiveConfigTest, AnUnnamedFieldKeepsItsEarlierDefinition) {
    store_->Get_ArchivConfig();
    // An empty name ends the reading of this field's definition: the length stays at the earlier
    // 12 and the new 3 is passed over. Only the layout reacts, giving the field a box of width 0.
    write(archive::kArchiveSettings, "Name Field4", "");
    write(archive::kArchiveSettings, "Length Field4", "3");
    store_->Get_ArchivConfig();
    EXPECT_EQ(store_->config().fields[4].name, "");
    EXPECT_EQ(store_->config().fields[4].length, 12);
    EXPECT_EQ(store_->config().layout.boxWidth[4], 0);
}

TEST_F(ArchiveConfigTest, PerUserGroupsFallBackWhenTheirLeadingKeyIsEmpty) {
    write(archive::kArchiveSettings, "Barcode Checksum", "FALSE");
    write(archive::kArchiveSettings, "Barcode", "128");
    write("Guest/Barcode", "Barcode Checksum", "true");
    write("Guest/Barcode", "Barcode", "codabar");
    write("Guest/Imagefilter", "Use Filter", "TRUE");
    write("Imagefilter", "Threshold", "9");
    write("Guest/Export", "Delimiter", ";"); // without Exportpath the group is not used
    store_->Get_ArchivConfig();
    // A reference, not a copy: the expectations after the second reading use it to see the new
    // values.
    const archive::ArchiveConfiguration& c = store_->config();
    EXPECT_TRUE(c.BarcodeChecksum);
    EXPECT_EQ(c.BarcodeType, 3);
    EXPECT_TRUE(c.ImageFilterUse);
    EXPECT_EQ(c.ImageFilterThreshold, 9);
    EXPECT_EQ(c.ImageFilterWeights[4], 3);
    EXPECT_EQ(c.ExportDelimiter, ",");
    // Ten groups of four digits: the first nine are the weights, so weight 8 becomes 9, and the
    // tenth is the threshold, 10. Until this key is set, the threshold comes from the shared
    // group, 9.
    write("Guest/Imagefilter", "ParameterX", "0001000200030004000500060007000800090010");
    write("Guest/Export", "Exportpath", "/srv/export");
    store_->Get_ArchivConfig();
    EXPECT_EQ(c.ImageFilterWeights[8], 9);
    EXPECT_EQ(c.ImageFilterThreshold, 10);
    EXPECT_EQ(c.ExportDelimiter, ";");
    EXPECT_EQ(c.ExportPath, "/srv/export");
}

TEST_F(ArchiveConfigTest, LibraryOptionsAndMembers) {
    store_->Close_DB();
    demo::DemoOptions o = smallOptions();
    o.name = "LIBSRC";
    o.library = true;
    demo::DemoResult lib = makeArchive(o);
    services::programState().LibraryMode = true;
    ASSERT_EQ(open(lib.libraryPath), 1);
    write("Guest/Library Window Settings", "LastFolder", "12");
    write("Guest/Library Window Settings", "Searchmode", "ONE");
    bool clicked = false;
    QObject::connect(store_.get(), &archive::ArchiveStore::folderListRead, [&] { clicked = true; });
    // With true the reading does not emit folderListRead; the later reading with false does.
    store_->Get_ArchivConfig(true);
    EXPECT_FALSE(clicked);
    const archive::LibraryWindowOptions& l = store_->config().library;
    EXPECT_EQ(l.FolderCount, 1);
    // The stored 12 lies beyond the library's single folder, so the index becomes 0.
    EXPECT_EQ(l.LastFolderIndex, 0);
    EXPECT_FALSE(l.SearchAllFolders);
    EXPECT_FALSE(l.FolderListShown); // the opposite of "Show Folderlist"
    EXPECT_EQ(archive::LibraryMembers()[0].memberId, "DEMO0001");
    EXPECT_EQ(archive::LibraryMembers()[0].displayName, "Demo invoices");
    EXPECT_EQ(archive::LibraryFieldCount(), 5);
    store_->Get_ArchivConfig(false);
    EXPECT_TRUE(clicked);
    // A copy, so the changed index reaches the INI through Save_Config without touching the
    // store's own configuration.
    archive::ArchiveConfiguration saved = store_->config();
    saved.library.LastFolderIndex = 3;
    archive::Save_Config(store_->iniFile(), archive::ViewSettings{}, saved);
    // The key held 12 before, and -1 would mean it is missing, so 3 can only come from the save.
    EXPECT_EQ(services::iniAccess().ReadInteger("Guest/Library Window Settings", "LastFolder", -1,
                                                store_->iniFile()),
              3);
}

} // namespace
} // namespace tvx::test
