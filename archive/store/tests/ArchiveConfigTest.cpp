// The archive INI: field definitions, per-user fallbacks, the field-row
// layout, library options, and the per-user view settings.

#include "testsupport/StoreTest.h"

#include "archive/config/LibraryConfig.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

namespace tvx::test {
namespace {

class ArchiveConfigTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        ASSERT_EQ(open(archive_.archivePath), 1);
    }
    void write(const QString& section, const QString& key, const QString& value) {
        services::iniAccess().WriteValue(section, key, value, store_->m_IniFile);
    }
    demo::DemoResult archive_;
};

TEST_F(ArchiveConfigTest, TheDemoFieldDefinitionsAreRead) {
    EXPECT_FALSE(store_->Get_ArchivConfig());
    const auto& f = store_->Config.fields;
    EXPECT_EQ(f[0].name, "Customer");
    EXPECT_EQ(f[0].mustExist, 1);
    EXPECT_EQ(f[0].mask, QString(40, '*')); // no mask: one "*" per character
    EXPECT_EQ(f[1].verifyDate, 1);
    EXPECT_EQ(f[1].mask, "##.##.####");
    EXPECT_EQ(f[2].attribute, 5);
    EXPECT_EQ(f[3].attribute, 9);
    EXPECT_EQ(store_->MaximumSize, 681574400);
    EXPECT_EQ(store_->UsedSize, archive_.usedBytes);
    EXPECT_EQ(store_->Config.ImportDefinitionFile, archive_.folder + "/QBXDATA.imp");
    EXPECT_EQ(store_->Config.ImportPath, services::programState().ProgramDir);
}

TEST_F(ArchiveConfigTest, AnUnnamedFieldKeepsItsEarlierDefinition) {
    store_->Get_ArchivConfig();
    write(archive::kArchiveSettings, "Name Field4", "");
    write(archive::kArchiveSettings, "Length Field4", "3");
    store_->Get_ArchivConfig();
    EXPECT_EQ(store_->Config.fields[4].name, "");
    EXPECT_EQ(store_->Config.fields[4].length, 12);
    EXPECT_EQ(store_->Config.layout.boxWidth[4], 0);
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
    const archive::ArchiveConfiguration& c = store_->Config;
    EXPECT_TRUE(c.BarcodeChecksum);
    EXPECT_EQ(c.BarcodeType, 3);
    EXPECT_TRUE(c.ImageFilterUse);
    EXPECT_EQ(c.ImageFilterThreshold, 9);
    EXPECT_EQ(c.ImageFilterWeights[4], 3);
    EXPECT_EQ(c.ExportDelimiter, ",");
    write("Guest/Imagefilter", "ParameterX", "0001000200030004000500060007000800090010");
    write("Guest/Export", "Exportpath", "/srv/export");
    store_->Get_ArchivConfig();
    EXPECT_EQ(c.ImageFilterWeights[8], 9);
    EXPECT_EQ(c.ImageFilterThreshold, 10);
    EXPECT_EQ(c.ExportDelimiter, ";");
    EXPECT_EQ(c.ExportPath, "/srv/export");
}

TEST_F(ArchiveConfigTest, ViewSettingsComeBackFromTheArchiveIni) {
    archive::ViewSettings& v = store_->View;
    v.Left = 1440;
    v.Top = -60;
    v.Width = 123456;
    v.Height = 2000;
    v.WindowState = 2;
    v.ScannerModel = 4;
    v.DetailedHitlist = false;
    v.PhoneticSearch = true;
    for (std::size_t k = 0; k < 5; ++k) {
        v.EditImageAreas[k] = QString(36, QChar('0' + int(k)));
        v.PostImageAreas[k] = QString(36, QChar('5' + int(k)));
    }
    store_->Save_Config();
    store_->View = archive::ViewSettings{};
    EXPECT_EQ(store_->Get_Config(), 1);
    EXPECT_EQ(v.Left, 1440);
    EXPECT_EQ(v.Top, 0); // "00-60" reads as 0
    EXPECT_EQ(v.Width, 23456);
    EXPECT_EQ(v.WindowState, 2);
    EXPECT_EQ(v.ScannerModel, 4);
    EXPECT_FALSE(v.DetailedHitlist);
    EXPECT_TRUE(v.PhoneticSearch);
    EXPECT_EQ(v.EditImageAreas[3], QString(36, '3'));
    EXPECT_EQ(v.PostImageAreas[1], QString(36, '6'));
    EXPECT_EQ(v.BrightnessLevels, (std::array<std::int32_t, 5>{15, 60, 128, 195, 240}));
    // Edit areas without post-index areas: the post-index areas are empty.
    write("Guest/Post Imagearea", "FieldX", "");
    store_->Get_Config();
    EXPECT_EQ(v.PostImageAreas[0], "");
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
    store_->Hooks.showFolderClick = [&] { clicked = true; };
    store_->Get_ArchivConfig(true);
    EXPECT_FALSE(clicked);
    const archive::LibraryWindowOptions& l = store_->Config.library;
    EXPECT_EQ(l.FolderCount, 1);
    EXPECT_EQ(l.LastFolderIndex, 0);
    EXPECT_FALSE(l.SearchAllFolders);
    EXPECT_FALSE(l.FolderListShown); // the opposite of "Show Folderlist"
    EXPECT_EQ(archive::LibraryMembers()[0].memberId, "DEMO0001");
    EXPECT_EQ(archive::LibraryMembers()[0].displayName, "Demo invoices");
    EXPECT_EQ(archive::LibraryFieldCount(), 5);
    store_->Get_ArchivConfig(false);
    EXPECT_TRUE(clicked);
    store_->Config.library.LastFolderIndex = 3;
    store_->Save_Config();
    EXPECT_EQ(services::iniAccess().ReadInteger("Guest/Library Window Settings", "LastFolder", -1,
                                                store_->m_IniFile),
              3);
}

} // namespace
} // namespace tvx::test
