// The archive window's view settings in the archive INI.

#include "archive/config/ViewSettings.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "testsupport/ProgramTest.h"

namespace tvx::test {
namespace {

class ViewSettingsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Section names begin with this prefix, as in "Guest/Post Imagearea" below, so it has to
        // be set before the INI is used.
        services::programState().UserSectionPrefix = "Guest/";
        services::programState().ArchiveUserPrefix = "HOST/Guest/";
        ini_ = file("QBXDATA.INI");
    }
    void write(const QString& section, const QString& key, const QString& value) {
        services::iniAccess().WriteValue(section, key, value, ini_);
    }
    QString ini_;
    archive::ArchiveConfiguration config_;
};

// Saves unusual values and reads them back; Top and Width are chosen so that they do not survive
// the five-character number fields unchanged.
TEST_F(ViewSettingsTest, ViewSettingsComeBackFromTheArchiveIni) {
    archive::ViewSettings v;
    v.Left = 1440;
    v.Top = -60;
    v.Width = 123456;
    v.Height = 2000;
    v.WindowState = 2;
    v.ScannerModel = 4;
    v.DetailedHitlist = false;
    v.PhoneticSearch = true;
    for (std::size_t k = 0; k < 5; ++k) {
        // Ten different digits, 0 to 4 here and 5 to 9 for the post-index areas, so a swapped slot
        // or group would show.
        v.EditImageAreas[k] = QString(36, QChar('0' + int(k)));
        v.PostImageAreas[k] = QString(36, QChar('5' + int(k)));
    }
    archive::Save_Config(ini_, v, config_);
    // Back to the defaults, so the changed values checked below must come from the INI.
    v = archive::ViewSettings{};
    EXPECT_EQ(archive::Get_Config(ini_, v), 1);
    EXPECT_EQ(v.Left, 1440);
    EXPECT_EQ(v.Top, 0); // "00-60" reads as 0
    // Five digits are kept from the right: 123456 loses its leading 1.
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
    // v still holds the areas read before, so the empty result shows that they are cleared, not
    // left standing.
    archive::Get_Config(ini_, v);
    EXPECT_EQ(v.PostImageAreas[0], "");
}

} // namespace
} // namespace tvx::test
