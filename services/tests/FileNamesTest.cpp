/*
 * Checks the helpers that take apart, change or format file names, paths, sizes and stored key
 * values. Most tests walk a table of inputs and expected results. Inc_AlnumValue, Replace_Chars
 * and Get_KeyValue write into the caller's string, so those tests hand over a local QString and
 * look at it afterwards. The last test first writes an INI file into the test's folder, which
 * Get_KeyValue then reads.
 */
#include "testsupport/ProgramTest.h"

#include "services/components/FileTools.h"
#include "services/files/FormatSize.h"
#include "services/files/KeyValue.h"
#include "services/files/PathNames.h"
#include "services/files/TextEdits.h"

#include "platform/vbrt/RuntimeError.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace tvx;
namespace fs = std::filesystem;

namespace {

class FileNamesTest : public tvx::test::ProgramTest {};

} // namespace

TEST_F(FileNamesTest, FileExtension) {
    EXPECT_EQ(services::Get_FileExtension("page.TIF"), "TIF");
    // A dot in a folder name must not count as the start of an extension, whichever slash
    // separates the parts.
    EXPECT_EQ(services::Get_FileExtension("/dir.x/file"), "");
    EXPECT_EQ(services::Get_FileExtension("C:\\dir.x\\file"), "");
    EXPECT_EQ(services::Get_FileExtension("noext"), "");
    EXPECT_EQ(services::Get_FileExtension("a.tar.gz"), "gz");
    EXPECT_EQ(services::Get_FileExtension("trailing."), "");
}

TEST_F(FileNamesTest, IncrementAndReplace) {
    struct Case {
        const char* before;
        // The last place counts up and carries to the left: in "AZ9" the 9 turns to 0, Z to A and
        // A to B. A carry out of the first place is dropped, so "99" gives "00". Other characters
        // are stepped over, as in "1-9" to "2-0".
        const char* after;
    } cases[] = {{"A09", "A10"}, {"AZ9", "BA0"}, {"99", "00"}, {"1-9", "2-0"},
                 {"Az", "Ba"},   {"", ""},       {"x-", "y-"}, {"--", "--"}};
    for (const auto& c : cases) {
        QString v = c.before;
        services::Inc_AlnumValue(v);
        EXPECT_EQ(v, c.after) << c.before;
    }
    QString t = "1,5,6";
    services::Replace_Chars(t, ",", ".");
    EXPECT_EQ(t, "1.5,6");
    services::Replace_Chars(t, ",.", "x"); // sets of different length: nothing
    EXPECT_EQ(t, "1.5,6");
    // The two sets pair by position, 5 with a and the point with b. The point comes first in
    // "1.5,6", so it is the one replaced, and a call replaces only one character.
    services::Replace_Chars(t, "5.", "ab"); // the first character of Text that is in the set
    EXPECT_EQ(t, "1b5,6");
}

TEST_F(FileNamesTest, NetworkPathsWithoutAMountStayAsTheyAre) {
    for (const char* path : {"/data", "C:\\data", "\\\\server", "\\\\server\\share",
                             "\\\\no-such-server\\s\\docs\\in", "//no-such-server/s/docs"}) {
        EXPECT_EQ(services::Map_UncPath(path), path);
    }
}

TEST_F(FileNamesTest, SizeForDisplay) {
    QLocale english(QLocale::English, QLocale::UnitedStates);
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
        // The width pads on the left and also cuts there: 123456789 bytes are about 118 MB, of
        // which four characters leave "8 MB". The unit follows the byte count before rounding, so
        // 1048575 shows as 1,024 KB and not 1 MB.
        EXPECT_EQ(services::Format_Size(c.size, static_cast<std::int16_t>(c.width), english),
                  c.text)
            << c.size;
    }
}

TEST_F(FileNamesTest, KeyValuesComeFromTheProgramIni) {
    dir_.write("Torvanex2000.INI", "[Software\\Reader]\nDefault=/usr/bin/reader\nPath=/usr/bin\n");
    QString value = "old";
    // The registry path serves as the section name, and an empty value name reads the entry called
    // Default.
    EXPECT_TRUE(services::Get_KeyValue(0x80000002u, "Software\\Reader", "", value));
    EXPECT_EQ(value, "/usr/bin/reader");
    EXPECT_TRUE(services::Get_KeyValue(0x80000002u, "software\\reader", "Path", value));
    EXPECT_EQ(value, "/usr/bin");
    EXPECT_FALSE(services::Get_KeyValue(0x80000002u, "Software\\Reader", "Missing", value));
    // A failed lookup empties the variable; the earlier "/usr/bin" must not survive it.
    EXPECT_EQ(value, "");
}
