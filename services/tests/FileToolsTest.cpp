/*
 * Checks pattern matching, the counting and listing of files and folders, sizes, free space, and
 * the search for the mount point that holds a path. The tests create real files in the test's
 * folder and question the shared fileTools() object about them. Searches that find nothing answer
 * with 0 or an empty text, while a size or free space that cannot be determined raises a
 * RuntimeError.
 */
#include "testsupport/ProgramTest.h"

#include "services/components/FileTools.h"

#include "platform/vbrt/RuntimeError.h"

#include <filesystem>

using namespace tvx;
using tvx::vbrt::RuntimeError;

namespace {

class FileToolsTest : public tvx::test::ProgramTest {};

} // namespace

// "*.*" also matches a name without a dot, as "noext" and "~QBA12" show. A question mark stands
// for exactly one character, and signs such as + and parentheses are taken literally.
TEST_F(FileToolsTest, PatternsMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"ABCD1234.ver", "*.ver", true}, {"abcd.VER", "*.ver", true},
        {"x.verx", "*.ver", false},      {"~QBA12.tif", "~QB*.*", true},
        {"~QBA12", "~QB*.*", true},      {"QBA12", "~QB*.*", false},
        {"a.cnf", "?.cnf", true},        {"ab.cnf", "?.cnf", false},
        {"a+b(1).x", "a+b(1).x", true},  {"noext", "*.*", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(services::matchesFilePattern(c.name, c.pattern), c.match)
            << c.name << " " << c.pattern;
    }
}

TEST_F(FileToolsTest, CountsAndNamesFilesAndFolders) {
    dir_.write("A.QBX/QBXDATA.mdb", "");
    dir_.write("b.qbx/QBXDATA.mdb", "");
    dir_.write("c.qbx.txt", "");
    dir_.write("k1.ver", "");
    dir_.write("K2.VER", "");
    services::FileTools& ft = services::fileTools();
    // The answer is a count, not a yes or no. Both folders match despite the different case, while
    // "c.qbx.txt" fails because the pattern has to cover the whole name.
    EXPECT_EQ(ft.FolderExists(file("*.qbx")), 2);
    EXPECT_EQ(ft.FolderExists(file("A.QBX")), 1);
    EXPECT_EQ(ft.FolderExists(file("k1.ver")), 0); // a file is no folder
    QStringList names;
    EXPECT_EQ(ft.FindFirst(file("*.ver"), &names), 2);
    // The order goes by character code, where K comes before k; sorting without regard to case
    // would put k1.ver first.
    EXPECT_EQ(names, (QStringList{"K2.VER", "k1.ver"}));
    EXPECT_EQ(ft.FindFirst(file("*.qbx")), 0); // folders are no files
    // The list still holds two names here, so a search without a hit has to clear it.
    EXPECT_EQ(ft.FindFirst(file("missing/*.*"), &names), 0);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(ft.FileExists(file("k1.ver")));
    EXPECT_FALSE(ft.FileExists(file("A.QBX")));
}

TEST_F(FileToolsTest, SizesAndFreeSpace) {
    dir_.write("five", "12345");
    EXPECT_EQ(services::fileTools().FileSize(file("five")), 5);
    EXPECT_THROW(services::fileTools().FileSize(file("none")), RuntimeError);
    EXPECT_GT(services::fileTools().DriveFreeSpace(folder()), 0);
    EXPECT_THROW(services::fileTools().DriveFreeSpace(file("none")), RuntimeError);
    EXPECT_TRUE(services::fileTools().IsWritable(file("five")));
    // A file that does not exist yet counts as writable in a folder where it can be created.
    EXPECT_TRUE(services::fileTools().IsWritable(file("new.mdb")));
}

TEST_F(FileToolsTest, DriveIsTheMountPointHoldingThePath) {
    // Neither the file nor its folders exist, so the answer has to come from the nearest part of
    // the path that does.
    QString drive = services::fileTools().GetDrive(file("not/yet/there.mdb"));
    ASSERT_FALSE(drive.isEmpty());
    QString canonical = QString::fromStdString(std::filesystem::canonical(dir_.path()).string());
    // The comparison uses the canonical path because the temporary folder may be reached through a
    // link. "/" needs its own case, since adding a slash to it would give "//", which no path here
    // starts with.
    EXPECT_TRUE(drive == "/" || canonical.startsWith(drive + "/") || canonical == drive)
        << drive.toStdString();
    EXPECT_EQ(services::fileTools().GetDrive("/"), "/");
    // A share that is not mounted has no drive.
    EXPECT_EQ(services::fileTools().GetDrive("\\\\no-such-server\\share\\docs"), "");
    // An empty path (no archive open yet) is answered, not walked for ever.
    EXPECT_EQ(services::fileTools().GetDrive(""), "/");
    EXPECT_FALSE(services::fileTools().GetDrive("relative/not/there").isEmpty());
}
