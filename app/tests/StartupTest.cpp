/*
 * Runs app::Init_Program against a temporary program folder and checks what it leaves in the
 * shared services::programState(). The tests prepare INI files or the text library path, call
 * start(), then compare the state, the files on disk or the error thrown. Because that state is
 * one object for the whole process, loops reset the fields they are about to judge. A start also
 * changes the current folder of the process, which the fixture puts back afterwards.
 */
#include "testsupport/ProgramTest.h"

#include "app/Startup.h"
#include "services/text/TextLookup.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFileInfo>

using namespace tvx;
using tvx::test::TempDir;

namespace {

class StartupTest : public tvx::test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Taken before any start, since Init_Program makes the program folder the current one.
        savedDir_ = QDir::currentPath();
    }
    void TearDown() override {
        QDir::setCurrent(savedDir_);
        ProgramTest::TearDown();
    }
    // Takes the list by value, so prepending the program path (first, as in argv) leaves the
    // caller's list alone. False is the result these tests expect of an ordinary start, not a sign
    // of failure: the state is filled all the same.
    bool start(QStringList args = {}) {
        args.prepend(folder() + "/Torvanex2000");
        return app::Init_Program(app::StartupEnvironment{folder(), args});
    }
    QString savedDir_;
};

} // namespace

TEST_F(StartupTest, MissingProgramIniIsCreatedWithEnglish) {
    EXPECT_FALSE(start());
    // Compared byte for byte: the created file has CRLF line ends and names language 2.
    EXPECT_EQ(TempDir::read(dir_ / "Torvanex2000.INI"), "[Diverses]\r\nLanguage=2\r\n");
    services::ProgramState& s = services::programState();
    EXPECT_EQ(s.ProgramDir, folder());
    EXPECT_EQ(s.ProgramIniPath, iniPath());
    // currentPath() comes back with symbolic links resolved, so the expected folder has to be
    // resolved too.
    EXPECT_EQ(QDir::currentPath(), QDir(folder()).canonicalPath());
    EXPECT_EQ(s.CurrentLanguage, 2);
    EXPECT_EQ(s.VersionText, "v5.0");
    EXPECT_EQ(s.LongVersionText, "v5.0.265");
    EXPECT_EQ(s.ExeNameText, "Torvanex2000 ");
    EXPECT_EQ(s.UserName, "Admin");
    EXPECT_EQ(s.UserLevel, 99);
    // The computer name differs between machines, so the prefix is checked against the name the
    // start found.
    EXPECT_EQ(s.ArchiveUserPrefix, s.ComputerName + "/Admin/");
    EXPECT_FALSE(s.DefaultArchivDrive.isEmpty());
    EXPECT_EQ(s.VendorINet, "INet: www.quillbox.example");
    // The common texts, from the language library (rows of the stand-in table).
    EXPECT_EQ(s.RecordText, "r776c1: ");
    EXPECT_EQ(s.OfText, " r191c1 ");
    EXPECT_EQ(s.SelectedText, "   r770c1 ");
    EXPECT_EQ(s.FrontText, "r1012c1");
    EXPECT_EQ(s.BackText, "r1013c1");
    EXPECT_FALSE(s.ShowTextNumbers);
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(StartupTest, NumsSwitchAnywhereInAnyCase) {
    for (const QStringList& args :
         {QStringList{"/nums"}, QStringList{"x", "a/NUMSb"}, QStringList{"/Nums"}}) {
        // Without this reset the flag set in the first round would let the later rounds pass by
        // themselves.
        services::programState().ShowTextNumbers = false;
        EXPECT_FALSE(start(args));
        EXPECT_TRUE(services::programState().ShowTextNumbers) << args.join(' ').toStdString();
        // With the switch on, the number takes the place of the looked-up text, while the blanks
        // and the colon around it stay.
        EXPECT_EQ(services::programState().RecordText, " 12236: ");
    }
    services::programState().ShowTextNumbers = false;
    // Joined without a gap the two arguments would read /NUMS; they must not count as the switch.
    EXPECT_FALSE(start({"/NUM", "S"}));
    EXPECT_FALSE(services::programState().ShowTextNumbers);
}

TEST_F(StartupTest, StoredLanguageOutsideTheStartSetIsEnglish) {
    // 1, 3, 7 and 9 are kept. 4, 5 and 6 fall back to 2, although Set_ImagingLanguage accepts 4
    // and 5; so do 0, 10, -1 and a value that is no number.
    struct Case {
        const char* stored;
        int language;
    } cases[] = {{"1", 1}, {"3", 3}, {"7", 7},  {"9", 9},  {"4", 2}, {"5", 2},
                 {"6", 2}, {"0", 2}, {"10", 2}, {"-1", 2}, {"x", 2}};
    for (const auto& c : cases) {
        dir_.write("Torvanex2000.INI", std::string("[Diverses]\nLanguage=") + c.stored + "\n");
        services::programState().LanguageFontName1.clear();
        EXPECT_FALSE(start());
        EXPECT_EQ(services::programState().CurrentLanguage, c.language) << c.stored;
        EXPECT_TRUE(services::programState()
                        .LanguageFontName1.isEmpty()); // the Asian fonts are not set at start
        EXPECT_EQ(services::programState().LanguageCharSet, 0);
    }
}

TEST_F(StartupTest, ReDirectNamesTheIniOfTheRun) {
    dir_.write("cfg/Torvanex2000.INI",
               "[Diverses]\nLanguage=3\n[Vendor Specific]\nVendorINet=INet: here\n");
    // Both files name a language, so the 3 expected below proves that the redirected file is read
    // and not this one.
    dir_.write("Torvanex2000.INI",
               "[Diverses]\nLanguage=1\nReDirect=" + (dir_ / "cfg").string() + "\n");
    EXPECT_FALSE(start());
    EXPECT_EQ(services::programState().ProgramIniPath, file("cfg/Torvanex2000.INI"));
    EXPECT_EQ(services::programState().CurrentLanguage, 3);
    EXPECT_EQ(services::programState().VendorINet, "INet: here");

    // A relative folder counts from the program folder; one that has no INI
    // gives the defaults and is not created.
    dir_.write("Torvanex2000.INI", "[Diverses]\nLanguage=1\nReDirect=other/\n");
    EXPECT_FALSE(start());
    EXPECT_EQ(services::programState().ProgramIniPath, file("other/Torvanex2000.INI"));
    // Neither file's language is used: the 1 beside ReDirect is passed over, and the missing INI
    // gives the default 2.
    EXPECT_EQ(services::programState().CurrentLanguage, 2);
    EXPECT_FALSE(QFileInfo::exists(file("other")));
}

TEST_F(StartupTest, MissingLanguageLibraryEndsTheStartWithItsRunTimeError) {
    // Must come before start(), which looks up the common texts in this library.
    services::setTextLibraryPath(file("nowhere/libkvlang32.so").toStdString());
    try {
        start();
        FAIL() << "the start went on";
    } catch (const tvx::vbrt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 48);
        // Only the beginning is compared; the description after the number is left open.
        EXPECT_TRUE(app::Runtime_ErrorText(e.number(), QString::fromStdString(e.description()))
                        .startsWith("Run-time error '48':"));
    }
}

TEST_F(StartupTest, AsianLanguagesSetTheirFontsForTheImagingLibrary) {
    EXPECT_FALSE(start());
    app::Set_ImagingLanguage(5);
    EXPECT_EQ(services::programState().LanguageFontName1, QStringLiteral("新細明體"));
    EXPECT_EQ(services::programState().LanguageFontName2, QStringLiteral("新細明體"));
    EXPECT_EQ(services::programState().LanguageCharSet, 136);
    EXPECT_EQ(services::programState().LanguageFontSize, 9);
    // Follows language 5 on purpose: the 136 still found afterwards shows that the call changed
    // nothing.
    app::Set_ImagingLanguage(2); // other languages leave the fonts as they are
    EXPECT_EQ(services::programState().LanguageCharSet, 136);
    app::Set_ImagingLanguage(4);
    EXPECT_EQ(services::programState().LanguageFontName1, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(services::programState().LanguageCharSet, 128);
}
