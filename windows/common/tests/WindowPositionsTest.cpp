// Window positions: the five fields of key "Pos", a window stored and put
// back, the fallback keys, and the reset marker.

#include "testsupport/ProgramTest.h"

#include "services/components/IniAccess.h"
#include "windows/common/WindowPositions.h"

#include "testsupport/OffscreenApp.h"

#include <QWidget>

namespace tvx::test {
namespace {

// The helpers read and write the same ini file as the tested functions, so a test can plant an
// entry or look at what was stored. A missing "Pos" reads as an empty text.
class WindowPositionsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ensureOffscreenApp();
        ProgramTest::SetUp();
    }
    QString pos(const QString& section) {
        return services::iniAccess().ReadText(section, "Pos", "", iniPath());
    }
    void write(const QString& section, const QString& key, const QString& value) {
        services::iniAccess().WriteValue(section, key, value, iniPath());
    }
};

// A field is padded with zeros on the left or cut to its last five characters: -60 becomes
// "00-60", and 123456 loses its first digit to become "23456".
TEST(PosField, FiveCharactersOfTheShortestDecimalText) {
    const std::pair<double, const char*> cases[] = {
        {1440, "01440"},  {0, "00000"},   {2, "00002"},      {12345, "12345"},
        {-1234, "-1234"}, {-60, "00-60"}, {123456, "23456"}, {12.5, "012.5"}};
    for (const auto& [value, field] : cases) {
        EXPECT_EQ(windows::PosField(value), field) << value;
    }
    // Reading stops at the first character that does not fit a number, so "00-60" gives 0 and not
    // -60, while "-1234" fills its field and comes back whole.
    const std::pair<const char*, double> read[] = {{"00-60", 0}, {"-1234", -1234}, {"01440", 1440},
                                                   {"", 0},      {"012.5", 12.5},  {"12a45", 12}};
    for (const auto& [field, value] : read) {
        EXPECT_EQ(windows::PosFieldValue(field), value) << field;
    }
}

TEST_F(WindowPositionsTest, AWindowIsStoredAndPutBack) {
    QWidget window;
    const double tpp = windows::twipsPerPixel(window);
    // A failed check ends the test here, since the stored numbers below rest on this factor: 1440
    // twips per inch / 96 dots = 15.
    ASSERT_EQ(tpp, 15.0); // the offscreen screen has 96 dots per inch
    window.setGeometry(96, 48, 600, 400);
    windows::Save_WindowPos("ImageWindow FINANCE", window);
    // The fields are left, top, width, height and state: 96 * 15 = 1440, 48 * 15 = 720, 600 * 15 =
    // 9000, 400 * 15 = 6000, and 0 for a normal window.
    EXPECT_EQ(pos("ImageWindow FINANCE"), "01440007200900006000"
                                          "00000");

    QWidget restored;
    restored.setGeometry(0, 0, 100, 100);
    windows::Get_WindowPos("ImageWindow FINANCE", restored, true);
    EXPECT_EQ(restored.geometry(), QRect(96, 48, 600, 400));

    // Without the size only the place changes.
    QWidget placed;
    placed.setGeometry(0, 0, 100, 80);
    windows::Get_WindowPos("ImageWindow FINANCE", placed, false);
    EXPECT_EQ(placed.geometry(), QRect(96, 48, 100, 80));

    // A maximised window stores state 2, and is put back maximised.
    write("HitlistWindow FINANCE", "Pos",
          "01440007200900006000"
          "00002");
    QWidget maximised;
    windows::Get_WindowPos("HitlistWindow FINANCE", maximised, true);
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
    // ... and a window that is maximised already is not moved.
    const QRect before = maximised.geometry();
    // This entry holds state 0 and another place, yet neither is applied to the maximised window.
    windows::Get_WindowPos("ImageWindow FINANCE", maximised, true);
    EXPECT_EQ(maximised.geometry(), before);
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowPositionsTest, NegativePlacesAndShortTexts) {
    // The text splits into 00-60, -1234, 09000, 06000 and 00000. The left edge reads as 0, and the
    // top is -1234 / 15 = -82.27, which gives -82.
    write("A", "Pos", "00-60-1234090000600000000");
    QWidget window;
    windows::Get_WindowPos("A", window, true);
    EXPECT_EQ(window.geometry(), QRect(0, -82, 600, 400));
    // A short text: the missing fields read 0, the state its last five characters.
    write("B", "Pos", "0144000720");
    // Ten characters hold only left and top. The last five, "00720", are also read as the state;
    // 720 is not 2, so the window is placed and not maximised.
    QWidget shortOne;
    shortOne.setGeometry(1, 1, 300, 200);
    windows::Get_WindowPos("B", shortOne, false);
    EXPECT_EQ(shortOne.pos(), QPoint(96, 48));
}

TEST_F(WindowPositionsTest, WithoutPosTheSingleKeysAreUsed) {
    QWidget window;
    window.setGeometry(30, 30, 300, 200);
    // With neither "Pos" nor single keys the window goes to 0, 0 but keeps its size, even though
    // the size was asked for.
    windows::Get_WindowPos("Empty", window, true);
    EXPECT_EQ(window.geometry(), QRect(0, 0, 300, 200));

    write("Keys", "Left", "1440");
    write("Keys", "Top", "720");
    write("Keys", "Width", "9000");
    // A height of 0 counts as not stored: the window keeps its 200, while the width becomes 9000 /
    // 15 = 600.
    write("Keys", "Height", "0");
    windows::Get_WindowPos("Keys", window, false);
    EXPECT_EQ(window.geometry(), QRect(96, 48, 300, 200));
    windows::Get_WindowPos("Keys", window, true);
    EXPECT_EQ(window.geometry(), QRect(96, 48, 600, 200));
}

TEST_F(WindowPositionsTest, TheResetMarkerStandsForNoStoredPlace) {
    // A missing entry is answered with the marker and not with an empty text; a stored one comes
    // back character for character.
    EXPECT_EQ(windows::storedWindowPos("SearchWindow FINANCE"), windows::kResetPosition);
    write("SearchWindow FINANCE", "Pos", "0144000720090000600000000");
    EXPECT_EQ(windows::storedWindowPos("SearchWindow FINANCE"), "0144000720090000600000000");
}

} // namespace
} // namespace tvx::test
