#include "platform/ini/IniFile.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tvx::ini;
using tvx::test::TempDir;

namespace {

// Everything in the folder but the INI itself: a write must leave nothing.
std::vector<std::string> strayFiles(const fs::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename() != keep) {
            names.push_back(e.path().filename().string());
        }
    }
    return names;
}

} // namespace

TEST(IniFile, MissingFileReadsNothingAndIsCreatedOnWrite) {
    TempDir dir;
    fs::path ini = dir / "Torvanex2000.INI";
    EXPECT_FALSE(readIniValue(ini, "Diverses", "Language"));
    EXPECT_FALSE(fs::exists(ini));
    writeIniValue(ini, "Diverses", "Language", "2");
    EXPECT_EQ(TempDir::read(ini), "[Diverses]\r\nLanguage=2\r\n");
    EXPECT_EQ(readIniValue(ini, "DIVERSES", "LANGUAGE"), "2");
    EXPECT_TRUE(strayFiles(dir.path(), "Torvanex2000.INI").empty());
}

TEST(IniFile, WriteKeepsTheRestOfTheFileAndItsPermissions) {
    TempDir dir;
    fs::path ini =
        dir.write("QBXDATA.INI", "; archive\n[Archive Settings]\nName Field0=K\xE4ufer\n");
    ::chmod(ini.c_str(), 0640);
    writeIniValue(ini, "archive settings", "Used Size", "12345");
    EXPECT_EQ(TempDir::read(ini),
              "; archive\n[Archive Settings]\nName Field0=K\xE4ufer\nUsed Size=12345\n");
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(strayFiles(dir.path(), "QBXDATA.INI").empty());
}

TEST(IniFile, RefusedEntryLeavesTheFileUntouched) {
    TempDir dir;
    fs::path ini = dir.write("a.ini", "[A]\nk=v\n");
    EXPECT_THROW(writeIniValue(ini, "A", "k", "x\nReDirect=/tmp"), InvalidEntry);
    EXPECT_THROW(writeIniValue(dir / "new.ini", "A\n", "k", "v"), InvalidEntry);
    EXPECT_EQ(TempDir::read(ini), "[A]\nk=v\n");
    EXPECT_FALSE(fs::exists(dir / "new.ini"));
}

TEST(IniFile, WriteThroughALinkKeepsTheLink) {
    TempDir dir;
    fs::path real = dir.write("real.ini", "[A]\nk=1\n");
    fs::create_symlink("real.ini", dir / "link.ini");
    writeIniValue(dir / "link.ini", "A", "k", "2");
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(TempDir::read(real), "[A]\nk=2\n");
}

// A link planted in a shared folder never makes a write land outside it:
// neither a link to a file elsewhere nor one that climbs out with "..", nor
// a chain of links that ends outside. The file it points to is unchanged.
TEST(IniFile, AWriteNeverFollowsALinkOutOfTheFolder) {
    TempDir dir;
    fs::create_directory(dir / "archive");
    fs::create_directory(dir / "archive" / "sub");
    fs::path victim = dir.write("victim.ini", "[Archive Settings]\nUsed Size=1\n");
    fs::create_symlink(victim, dir / "archive" / "absolute.ini");
    fs::create_symlink("../victim.ini", dir / "archive" / "relative.ini");
    fs::create_symlink("absolute.ini", dir / "archive" / "chain.ini");
    for (const char* name : {"absolute.ini", "relative.ini", "chain.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(writeIniValue(dir / "archive" / name, "Archive Settings", "Used Size", "999"),
                     IniFileError);
        EXPECT_TRUE(fs::is_symlink(dir / "archive" / name));
    }
    EXPECT_EQ(TempDir::read(victim), "[Archive Settings]\nUsed Size=1\n");
    // Inside the folder a link is still written through.
    fs::path inner = dir.write("archive/sub/real.ini", "[A]\nk=1\n");
    fs::create_symlink("sub/real.ini", dir / "archive" / "inner.ini");
    writeIniValue(dir / "archive" / "inner.ini", "A", "k", "2");
    EXPECT_EQ(TempDir::read(inner), "[A]\nk=2\n");
}

TEST(IniFile, UnreadableOrUnwritablePlacesRaise) {
    TempDir dir;
    fs::create_directory(dir / "folder.ini");
    EXPECT_THROW(loadIni(dir / "folder.ini"), IniFileError);
    fs::path file = dir.write("plain", "x");
    // A path below a plain file reads as missing but cannot be written.
    EXPECT_FALSE(readIniValue(file / "x.ini", "A", "k"));
    EXPECT_THROW(writeIniValue(file / "x.ini", "A", "k", "v"), IniFileError);
}
