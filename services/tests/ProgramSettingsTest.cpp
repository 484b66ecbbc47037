/*
 * Checks how the program settings are read from the INI file, given defaults and saved again.
 * Tests write the file, call Init_Settings or Read_Settings, and then look at the shared
 * programState(), where the values end up. Defaults such as the archive drive come from that same
 * state, so they must be set before the read. Saving goes the other way: the test changes the
 * state, calls Save_Settings and inspects the text of the file.
 */
#include "testsupport/ProgramTest.h"

#include "services/components/IniAccess.h"
#include "services/settings/ProgramSettings.h"

using namespace tvx;
using tvx::test::TempDir;

namespace {

class ProgramSettingsTest : public tvx::test::ProgramTest {
  protected:
    // The lines passed in land under [Settings], each needing its own line end. The file has no
    // other section, so no Language entry is read either.
    void readWith(const std::string& settings) {
        dir_.write("Torvanex2000.INI", "[Settings]\n" + settings);
        services::Init_Settings();
    }
    // A reference into the shared state, so each call sees the latest read, and assigning through
    // it changes what Save_Settings writes.
    services::ProgramSettings& p() { return services::programState().Settings; }
};

} // namespace

TEST_F(ProgramSettingsTest, EmptySectionGivesTheDefaults) {
    // Values unlike the usual ones prove that the drive is taken from DefaultArchivDrive and that
    // the language is left alone.
    services::programState().DefaultArchivDrive = "/media";
    services::programState().CurrentLanguage = 3;
    readWith("");
    EXPECT_EQ(p().DisplayMode, 0);
    EXPECT_EQ(p().CellsSearch, 1);
    EXPECT_EQ(p().ArchivDrive, "/media");
    EXPECT_EQ(services::programState().CurrentLanguage, 3); // no Language key: unchanged
    EXPECT_TRUE(p().ShowInactiveButtons && p().ShowBrightness && p().ShowRownumbers &&
                p().ShowNotes && p().SaveColumnsettings && p().ExactPrint && p().IgnoreFrontBack &&
                p().CheckNumberOfBarcodes && p().StampPages && p().PrintIndexinfo &&
                p().PrintTextAnnotations && p().ClearKeywords && p().ShowFolderSize);
    EXPECT_FALSE(p().SkipBackside || p().RotateBackside || p().HideCells || p().Cells5x5 ||
                 p().HideTooltips || p().HideAnnotations);
    // Six wildcards are also what Get_DateMask gives for format 0 with no separator.
    EXPECT_EQ(p().LibraryDateMask, "%%%%%%");
}

TEST_F(ProgramSettingsTest, StoredTextDecidesTheBooleansOfTheSecondPass) {
    struct Case {
        const char* stored;
        bool expected;
    } cases[] = {{"false", false}, {"False", false}, {"true", true},
                 {"TRUE", true},   {"1", false},     {"", false}};
    // Only the word true, in any case, switches Show Notes on. "1" and an empty entry give false,
    // although a missing key gives true and ReadBool by itself would accept 1.
    for (const auto& c : cases) {
        readWith(std::string("Show Notes=") + c.stored + "\n");
        EXPECT_EQ(p().ShowNotes, c.expected) << '"' << c.stored << '"';
    }
    // Keys without a second pass go by the component's Boolean read.
    readWith("Stamp Pages=FALSE\nShow FolderSize=0\nHide Annotations=true\n");
    EXPECT_FALSE(p().StampPages);
    EXPECT_FALSE(p().ShowFolderSize);
    EXPECT_TRUE(p().HideAnnotations);
}

TEST_F(ProgramSettingsTest, CellsSearchDriveAndDisplayMode) {
    services::programState().DefaultArchivDrive = "/";
    // -1 means different things here: for the drive it stands for no entry and brings in the
    // default, while for the display mode it is a value that is kept.
    readWith("Cells Search=or\nArchivDrive=-1\nDisplaymode=-1\n");
    EXPECT_EQ(p().CellsSearch, 1);
    EXPECT_EQ(p().ArchivDrive, "/");
    EXPECT_EQ(p().DisplayMode, -1);
    readWith("Cells Search=AND\nArchivDrive=/srv/archives\nDisplaymode=2\n");
    EXPECT_EQ(p().CellsSearch, 2);
    EXPECT_EQ(p().ArchivDrive, "/srv/archives");
    EXPECT_EQ(p().DisplayMode, 2);
    // Unknown text ends up as 2, like AND, and not as the 1 that a missing key gives.
    readWith("Cells Search=anything\n");
    EXPECT_EQ(p().CellsSearch, 2);
}

TEST_F(ProgramSettingsTest, StoredLanguageComesBackUnmappedButInRange) {
    struct Case {
        const char* stored;
        int expected;
    } cases[] = {{"5", 5}, {"9", 9}, {"1", 1}, {"10", 2}, {"0", 2}, {"-3", 2}, {"abc", 7}};
    for (const auto& c : cases) {
        // Set anew for each case, because the read before may have changed it. The 7 shows the
        // difference between "abc", which leaves the language as it was, and a number outside 1 to
        // 9, which gives 2.
        services::programState().CurrentLanguage = 7;
        dir_.write("Torvanex2000.INI", std::string("[Diverses]\nLanguage=") + c.stored + "\n");
        services::Read_Settings();
        EXPECT_EQ(services::programState().CurrentLanguage, c.expected) << c.stored;
    }
}

TEST_F(ProgramSettingsTest, SaveWritesAllKeysInOrderAndTheNextReadResetsTheVolatileOnes) {
    dir_.write("Torvanex2000.INI", "; mine\n[Diverses]\nLanguage=2\n");
    p().Autoindex = true;
    p().SaveImagearea = true;
    p().CellsSearch = 2;
    p().DisplayMode = 1;
    p().ShowNotes = false;
    services::Save_Settings();
    std::string text = TempDir::read(dir_ / "Torvanex2000.INI");
    // rfind with position 0 can only match at the very start, so this tests a prefix: the user's
    // comment and the other section stay in front, and [Settings] is added after them.
    EXPECT_EQ(
        text.rfind("; mine\n[Diverses]\nLanguage=2\n\n[Settings]\nAutoindex=TRUE\nDisplaymode=1\n",
                   0),
        0u);
    EXPECT_NE(text.find("\nCells Search=AND\nCells 5x5=FALSE\n"), std::string::npos);
    EXPECT_NE(
        text.find("\nCustomized Postindex Path=\nLibrary Date Format=0\nLibrary Date Separator=\n"),
        std::string::npos);
    // Counting equal signs counts the entries, since neither the comment line nor the headings
    // contain one.
    int keys = 0;
    for (char c : text) {
        keys += c == '=';
    }
    EXPECT_EQ(keys, 35); // 34 settings and the language
    services::Read_Settings();
    // Autoindex was written as TRUE, yet it reads back as false, and so does SaveImagearea.
    // CellsSearch and ShowNotes keep what was saved.
    EXPECT_FALSE(p().Autoindex);
    EXPECT_FALSE(p().SaveImagearea);
    EXPECT_EQ(p().CellsSearch, 2);
    EXPECT_FALSE(p().ShowNotes);
}

// The separator goes between the groups of wildcards, and an empty one joins them: format 3
// without a separator gives eight in a row. Formats 6 and -1, on either side of the known range,
// give an empty mask.
TEST_F(ProgramSettingsTest, DateMaskByFormat) {
    struct Case {
        int format;
        const char* separator;
        const char* mask;
    } cases[] = {{1, ".", "%%.%%.%%%%"}, {5, "-", "%%%%-%%-%%"}, {0, "", "%%%%%%"},
                 {2, "/", "%%/%%/%%"},   {3, "", "%%%%%%%%"},    {6, ".", ""},
                 {-1, ".", ""}};
    for (const auto& c : cases) {
        p().LibraryDateFormat = static_cast<std::int16_t>(c.format);
        p().LibraryDateSeparator = c.separator;
        EXPECT_EQ(services::Get_DateMask(), c.mask) << c.format;
    }
}
