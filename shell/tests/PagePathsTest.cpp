/*
 * Checks the shell's helpers for page paths, version markers, short text edits, size display and
 * INI values. Most are plain input and result pairs. The cases that need a disk build their
 * folders inside the fixture's temporary folder, and Update_VersionFile finds its archive through
 * the program state, which the test sets before each change of folder.
 */
#include "shell/tests/ShellTestSupport.h"

#include "shell/components/FileTools.h"
#include "shell/files/FormatSize.h"
#include "shell/files/KeyValue.h"
#include "shell/files/PagePaths.h"
#include "shell/files/TextEdits.h"
#include "shell/files/VersionFile.h"

#include "platform/vbrt/RuntimeError.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace tvx::shell;
namespace fs = std::filesystem;

namespace {

class PagePathsTest : public tvx::test::ShellTest {};

} // namespace

TEST_F(PagePathsTest, PagePathFromTheNumber) {
    EXPECT_EQ(Get_ImagePath("/d/ARCH.QBX", 7), "/d/ARCH.QBX/00/00/00/00000007.TIF");
    // The number is filled up to eight digits. Its first three pairs name the folders and all
    // eight digits the file, so 12345678 lies in 12/34/56.
    EXPECT_EQ(Get_ImagePath("/d/ARCH.QBX", 12345678), "/d/ARCH.QBX/12/34/56/12345678.TIF");
    EXPECT_EQ(Get_ImagePath("/d/ARCH.QBX", 99999999), "/d/ARCH.QBX/99/99/99/99999999.TIF");
    EXPECT_EQ(Get_ImagePath("base/", 1), "base//00/00/00/00000001.TIF"); // base used as given
    // Cutting to eight digits would name another page's file.
    EXPECT_THROW(Get_ImagePath("/d", 100000001), tvx::vbrt::RuntimeError);
    EXPECT_THROW(Get_ImagePath("/d", -1), tvx::vbrt::RuntimeError);
}

// Unlike Get_ImagePath, this one works on the disk: it adds a missing .QBX, creates the three
// folder levels and answers "" where no path can be made.
TEST_F(PagePathsTest, ContainerPathCreatesTheMissingLevels) {
    QString archive = file("ARCH");
    fs::create_directory(dir_ / "ARCH.QBX");
    QString expected = archive + ".QBX/00/01/02/00010203.TIF";
    EXPECT_EQ(Get_ContainerImagePath(archive, 10203), expected);
    EXPECT_TRUE(QFileInfo(archive + ".QBX/00/01/02").isDir());
    EXPECT_FALSE(QFileInfo::exists(expected)); // the page file itself is not made
    EXPECT_EQ(Get_ContainerImagePath(archive + ".QBX", 10203), expected);
    // The extension is recognised in any case; the folder keeps its own spelling.
    fs::create_directory(dir_ / "LOWER.qbx");
    EXPECT_EQ(Get_ContainerImagePath(file("LOWER.qbx"), 10204),
              file("LOWER.qbx/00/01/02/00010204.TIF"));
    // Number 0 stands for no page and gives the temporary file directly in the archive folder. An
    // extension already present, such as .QBF, is kept.
    EXPECT_EQ(Get_ContainerImagePath(archive, 0), archive + ".QBX/tempimage.$$$");
    EXPECT_EQ(Get_ContainerImagePath(archive + ".QBF", 0), archive + ".QBF/tempimage.$$$");
    // Nine digits do not fit the scheme; here that gives an empty path, not the error
    // Get_ImagePath raises.
    EXPECT_EQ(Get_ContainerImagePath(archive, 100000000), "");
    // Page 11000000 needs a folder named 11, and a file of that name is in the way.
    dir_.write("ARCH.QBX/11", "a file where a folder must go");
    EXPECT_EQ(Get_ContainerImagePath(archive, 11000000), "");
    // An archive path without extension finds a folder spelt ".qbx" on disk.
    EXPECT_EQ(Get_ContainerImagePath(file("LOWER"), 10205),
              file("LOWER.qbx/00/01/02/00010205.TIF"));
}

TEST_F(PagePathsTest, VersionMarkerIsCreatedThenRenamed) {
    programState().ArchivePath = file("ARCH");
    fs::create_directory(dir_ / "ARCH.QBX");
    QStringList markers;
    Update_VersionFile();
    ASSERT_EQ(fileTools().FindFirst(file("ARCH.QBX/*.ver"), &markers), 1);
    QString first = markers[0];
    // Eight characters from 0-8 and A-Y; 9 and Z do not occur in a new marker.
    EXPECT_TRUE(QRegularExpression("^[0-8A-Y]{8}\\.ver$").match(first).hasMatch());
    // There is still one marker afterwards, under another name: the old file is renamed and no
    // second one is added.
    Update_VersionFile();
    ASSERT_EQ(fileTools().FindFirst(file("ARCH.QBX/*.ver"), &markers), 1);
    EXPECT_NE(markers[0], first);
    programState().LibraryMode = true;
    Update_VersionFile();
    EXPECT_EQ(fileTools().FindFirst(file("ARCH.QBX/*.ver"), &markers), 1);
    programState().LibraryMode = false;
    // The marker of an archive whose folder is spelt ".qbx" lands in that folder.
    fs::create_directory(dir_ / "small.qbx");
    programState().ArchivePath = file("small");
    Update_VersionFile();
    EXPECT_EQ(fileTools().FindFirst(file("small.qbx/*.ver"), &markers), 1);
    programState().ArchivePath = file("MISSING");
    // A missing archive folder is an error and is not created.
    EXPECT_THROW(Update_VersionFile(), tvx::vbrt::RuntimeError);
}

TEST_F(PagePathsTest, FileExtension) {
    EXPECT_EQ(Get_FileExtension("page.TIF"), "TIF");
    // A dot in a folder name does not count; only the part after the last slash or backslash is
    // searched, and there the last dot decides.
    EXPECT_EQ(Get_FileExtension("/dir.x/file"), "");
    EXPECT_EQ(Get_FileExtension("C:\\dir.x\\file"), "");
    EXPECT_EQ(Get_FileExtension("noext"), "");
    EXPECT_EQ(Get_FileExtension("a.tar.gz"), "gz");
    EXPECT_EQ(Get_FileExtension("trailing."), "");
}

TEST_F(PagePathsTest, IncrementAndReplace) {
    // Counting runs from the right and carries within each kind: in "AZ9" the 9 becomes 0, Z
    // becomes A and A becomes B, giving "BA0". Other characters are skipped, so "1-9" carries over
    // the dash to "2-0". A carry out of the first character is lost: "99" becomes "00", and the
    // length stays the same.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {{"A09", "A10"}, {"AZ9", "BA0"}, {"99", "00"}, {"1-9", "2-0"},
                 {"Az", "Ba"},   {"", ""},       {"x-", "y-"}, {"--", "--"}};
    for (const auto& c : cases) {
        QString v = c.before;
        Inc_AlnumValue(v);
        EXPECT_EQ(v, c.after) << c.before;
    }
    QString t = "1,5,6";
    // One call replaces one character, so the second comma stays.
    Replace_Chars(t, ",", ".");
    EXPECT_EQ(t, "1.5,6");
    Replace_Chars(t, ",.", "x"); // sets of different length: nothing
    EXPECT_EQ(t, "1.5,6");
    // The dot comes before the 5 in the text, so it is the one replaced, by the character at its
    // own place in the second set: b.
    Replace_Chars(t, "5.", "ab"); // the first character of Text that is in the set
    EXPECT_EQ(t, "1b5,6");
}

// Local paths, incomplete share names and shares of an unknown server all come back unchanged, in
// either slash style.
TEST_F(PagePathsTest, NetworkPathsWithoutAMountStayAsTheyAre) {
    for (const char* path : {"/data", "C:\\data", "\\\\server", "\\\\server\\share",
                             "\\\\no-such-server\\s\\docs\\in", "//no-such-server/s/docs"}) {
        EXPECT_EQ(Map_UncPath(path), path);
    }
}

TEST_F(PagePathsTest, SizeForDisplay) {
    // A fixed locale, so the separators do not depend on the machine running the test.
    QLocale english(QLocale::English, QLocale::UnitedStates);
    // Below 1024 bytes the result is 0 KB. 1048575 is one byte short of a megabyte, so it stays in
    // KB and rounds to 1,024. 5.5 MB rounds to 6. The last case would read "118 MB", of which a
    // width of 4 leaves "8 MB".
    struct Case {
        std::int64_t size;
        int width;
        const char* text;
    } cases[] = {
        {0, 8, "    0 KB"},
        {1023, 8, "    0 KB"},
        {1024, 8, "    1 KB"},
        {1048576, 8, "    1 MB"},
        {5 * 1048576 + 524288, 8, "    6 MB"},
        {1073741824LL, 10, "   1.00 GB"},
        {1610612736LL, 10, "   1.50 GB"},
        {1099511627776LL * 2, 10, "   2.00 TB"},
        {1048575, 8, "1,024 KB"},
        {123456789, 4, "8 MB"}, // cut to its last characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format_Size(c.size, static_cast<std::int16_t>(c.width), english), c.text)
            << c.size;
    }
}

TEST_F(PagePathsTest, KeyValuesComeFromTheProgramIni) {
    // The name matches the fixture's iniPath(), which is where the program state points.
    dir_.write("Torvanex2000.INI", "[Software\\Reader]\nDefault=/usr/bin/reader\nPath=/usr/bin\n");
    QString value = "old";
    // An empty value name reads the key "Default". The next lookup shows that the section is found
    // in any case.
    EXPECT_TRUE(Get_KeyValue(0x80000002u, "Software\\Reader", "", value));
    EXPECT_EQ(value, "/usr/bin/reader");
    EXPECT_TRUE(Get_KeyValue(0x80000002u, "software\\reader", "Path", value));
    EXPECT_EQ(value, "/usr/bin");
    // A missing key also empties `value`, so the earlier result cannot be mistaken for the answer.
    EXPECT_FALSE(Get_KeyValue(0x80000002u, "Software\\Reader", "Missing", value));
    EXPECT_EQ(value, "");
}
