/*
 * Checks typed reading from INI files and the writing of single values through the shared
 * iniAccess() object. Reads fall back to the caller's default when a key is missing or its text
 * does not fit the type. Writes create the file if needed and store one byte per character in code
 * page 1252. Text that cannot be stored faithfully is refused with a RuntimeError, and the file
 * keeps its contents.
 */
#include "testsupport/ProgramTest.h"

#include "services/components/IniAccess.h"

#include "platform/vbrt/RuntimeError.h"

using namespace tvx;
using tvx::test::TempDir;
using tvx::vbrt::RuntimeError;

namespace {

class IniAccessTest : public tvx::test::ProgramTest {};

} // namespace

TEST_F(IniAccessTest, TypedReadsAndTheirDefaults) {
    // T and t are the same key to a reader that ignores case, so the first one counts: "x" is no
    // Boolean and would have given the default false.
    dir_.write("p.ini",
               "[S]\nT=TRUE\nt=x\nF=false\nOne=1\nZero=0\nWord=maybe\nEmpty=\nN= 42 \nNeg=-7\n"
               "Frac=2.5\nHex=&H10\nHuge=99999999999999\nText=  K\xE4ufer  \n");
    QString f = file("p.ini");
    services::IniAccess& ini = services::iniAccess();
    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    } bools[] = {{"T", false, true},    {"F", true, false},     {"One", false, true},
                 {"Zero", true, false}, {"Word", true, true},   {"Word", false, false},
                 {"Empty", true, true}, {"Missing", true, true}};
    for (const auto& c : bools) {
        // "maybe" is asked for with both defaults, which shows that the default decides and not a
        // fixed value.
        EXPECT_EQ(ini.ReadBool("s", c.key, c.def, f), c.expected) << c.key;
    }
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {{"N", 42},    {"Neg", -7},   {"Frac", 2},     {"Hex", 16},
                {"Word", -1}, {"Empty", -1}, {"Missing", -1}, {"Huge", -1}};
    for (const auto& c : ints) {
        // A fraction loses its decimals (2.5 gives 2), &H10 is read as hexadecimal 16, and a
        // number too large for the type gives the default instead of a wrapped value.
        EXPECT_EQ(ini.ReadInteger("S", c.key, -1, f), c.expected) << c.key;
    }
    EXPECT_EQ(ini.ReadText("S", "Text", "-1", f), QStringLiteral("Käufer"));
    // For text, an empty entry is a value of its own; only a missing key gives the default. The
    // Boolean and integer reads above treat both alike.
    EXPECT_EQ(ini.ReadText("S", "Empty", "-1", f), "");
    EXPECT_EQ(ini.ReadText("S", "Missing", "-1", f), "-1");
    EXPECT_EQ(ini.ReadValue("S", "Missing", QVariant(), 2, file("nofile.ini")), QVariant());
    // Type code 4 is refused, although the key exists.
    EXPECT_THROW(ini.ReadValue("S", "T", 0, 4, f), RuntimeError);
}

TEST_F(IniAccessTest, WritesCodePage1252BytesAndCreatesWhatIsMissing) {
    QString f = file("sub.ini");
    services::iniAccess().WriteValue("Guest/Settings", "Background Image",
                                     QStringLiteral("/home/ä.png"), f, 150);
    EXPECT_EQ(TempDir::read(dir_ / "sub.ini"),
              "[Guest/Settings]\r\nBackground Image=/home/\xE4.png\r\n");
    EXPECT_EQ(services::iniAccess().ReadText("GUEST/SETTINGS", "background image", "", f),
              QStringLiteral("/home/ä.png"));
}

TEST_F(IniAccessTest, RefusesWhatWouldPlantSettingsOrLoseCharacters) {
    dir_.write("a.ini", "[A]\nk=v\n");
    QString f = file("a.ini");
    // A line break in the section, key or value would start a new line in the file, and the next
    // read would take that line for a heading or an entry.
    for (auto [section, key, value] :
         {std::tuple{"A\r\n[Diverses]", "k", "v"}, std::tuple{"A", "k\nReDirect", "v"},
          std::tuple{"A", "k", "v\r\nReDirect=/tmp"}}) {
        try {
            services::iniAccess().WriteValue(section, key, value, f);
            FAIL() << key;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    EXPECT_THROW(services::iniAccess().WriteValue("A", "k", QStringLiteral("日本"), f),
                 RuntimeError);
    // All four refused writes must leave the file byte for byte as it was.
    EXPECT_EQ(TempDir::read(dir_ / "a.ini"), "[A]\nk=v\n");
}

TEST_F(IniAccessTest, UnwritableFileIsARunTimeError) {
    dir_.write("plain", "x");
    try {
        // "plain" is a file, so nothing can be created below it. This fails for any user, whereas
        // a write-protected folder would not stop root.
        services::iniAccess().WriteValue("A", "k", "v", file("plain/x.ini"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
    }
}
