// Library member configurations: one INI file per member archive.

#include "archive/config/LibraryConfig.h"
#include "services/components/IniAccess.h"
#include "testsupport/ProgramTest.h"

#include <QDir>

namespace tvx::test {
namespace {

class LibraryConfigTest : public ProgramTest {};

// Of the four files two count as members: "Yes" and "YES" are both accepted, while "no" and a
// missing Imported key leave a file out.
TEST_F(LibraryConfigTest, LibraryMembersAreReadFromImportedConfigurations) {
    const QString lib = folder() + "/LIB";
    QDir().mkpath(lib + ".QBL");
    services::IniAccess& ini = services::iniAccess();
    auto member = [&](const QString& file, const QString& imported) {
        const QString path = lib + ".QBL/" + file;
        // An empty argument writes no key at all, which is how the NOKEY case differs from "no".
        if (!imported.isEmpty()) {
            ini.WriteValue("Settings", "Imported", imported, path);
        }
        return path;
    };
    const QString ab = member("AB.cnf", "Yes");
    ini.WriteValue("Archive Settings", "Name Field0", "Name", ab);
    ini.WriteValue("Archive Settings", "Name Field3", "Date", ab);
    ini.WriteValue("Archive Settings", "Attribut Field2", "5", ab);
    ini.WriteValue("Archive Settings", "VerifyDate Field2", "TRUE", ab);
    const QString longId = member("LONGNAME12.cnf", "YES");
    ini.WriteValue("Archive Settings", "Longname", "Second", longId);
    member("SKIPPED.cnf", "no");
    ini.WriteValue("Archive Settings", "Longname", "never", member("NOKEY.cnf", ""));

    EXPECT_EQ(archive::Read_LibraryConfig(lib), 2);
    const archive::LibraryMemberConfig& a = archive::LibraryMembers()[0];
    // Member ids are eight characters wide: "AB" is padded with six blanks, and "LONGNAME12"
    // further down is cut to "LONGNAME".
    EXPECT_EQ(a.memberId, "AB      ");
    EXPECT_EQ(a.displayName, "??? Longname not found ???");
    // This field has both attribute 5 and VerifyDate TRUE in the file, and the value expected is
    // 3, not the stored 5.
    EXPECT_EQ(a.fields[2].attribute, 3);
    EXPECT_EQ(a.coldWidth, 2100);
    EXPECT_EQ(a.coldHeight, 2969);
    EXPECT_EQ(a.coldFontName, "Courier New");
    EXPECT_EQ(a.coldCharSize, 10.0f);
    EXPECT_EQ(archive::LibraryMembers()[1].memberId, "LONGNAME");
    EXPECT_EQ(archive::LibraryMembers()[1].displayName, "Second");
    // AB names Field0 and Field3, so the named fields are counted and the gap between them is not.
    EXPECT_EQ(archive::LibraryFieldCount(), 2);
    // A path without a library must also clear the previous result: the field count falls from 2
    // to 0.
    EXPECT_EQ(archive::Read_LibraryConfig(folder() + "/NONE"), 0);
    EXPECT_EQ(archive::LibraryFieldCount(), 0);
}

} // namespace
} // namespace tvx::test
