// COLD settings: the archive INI's keys and a library member's values turned
// into the 388-byte layout the imaging library keeps.

#include "archive/config/ColdSettings.h"
#include "services/components/IniAccess.h"
#include "testsupport/ProgramTest.h"

#include "platform/bytes/LittleEndian.h"

#include <QDir>
#include <QFile>

namespace tvx::test {
namespace {

// Each test gets its own archive path with a ".QBX" folder and compares the finished record at
// fixed byte offsets, so a field that moves or changes its padding fails here.
class ColdSettingsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        archive_ = folder() + "/COLD";
        // touch() relies on this folder: opening a file for writing creates the file but not a
        // missing folder.
        QDir().mkpath(archive_ + ".QBX");
        ini_ = archive_ + ".QBX/QBXDATA.INI";
    }
    void set(const char* key, const QString& value) {
        services::iniAccess().WriteValue("Archive Settings", QLatin1String(key), value, ini_);
    }
    // Loads the INI again on every call and converts the settings that coldSettings() then
    // returns, so a test can change a key or a file and call it again to see the effect.
    std::array<std::uint8_t, pages::kColdLayoutBytes> layout() {
        archive::Load_ColdSettings(ini_, archive_);
        return pages::coldLayoutBytes(archive::coldLayoutOf(archive::coldSettings()));
    }
    // Takes the width from the caller instead of stopping at a NUL, so closing NULs and padding
    // are compared too.
    static std::string text(const std::array<std::uint8_t, pages::kColdLayoutBytes>& r,
                            std::size_t at, std::size_t width) {
        return std::string(reinterpret_cast<const char*>(r.data() + at), width);
    }
    void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString archive_;
    QString ini_;
};

// No key is written before layout(), so the values checked are defaults; 2100 by 2970 is A4 in
// tenths of a millimetre.
TEST_F(ColdSettingsTest, AMissingIniGivesAnA4PageInCourierNewWithoutForms) {
    const auto r = layout();
    EXPECT_EQ(le::u16(r.data() + 0), 2100);
    EXPECT_EQ(le::u16(r.data() + 2), 2970);
    EXPECT_EQ(le::u16(r.data() + 4), 0);
    EXPECT_EQ(text(r, 12, 128), std::string(128, ' '));
    EXPECT_EQ(text(r, 140, 128), std::string(128, ' '));
    EXPECT_EQ(le::u32(r.data() + 268), 30u); // size 10 + 20
    EXPECT_EQ(le::u32(r.data() + 268 + 16), 500u);
    EXPECT_EQ(r[268 + 23], 1);
    EXPECT_EQ(r[268 + 24], 4);
    EXPECT_EQ(r[268 + 25], 0x20);
    EXPECT_EQ(r[268 + 26], 2);
    // The explicit length 12 keeps the NUL after the 11 letters; 20 blanks then fill the 32-byte
    // field.
    EXPECT_EQ(text(r, 296, 32), std::string("Courier New\0", 12) + std::string(20, ' '));
    EXPECT_EQ(text(r, 328, 60), std::string(60, '\0'));
}

TEST_F(ColdSettingsTest, KeysSizesAndFormImagesAsTheArchiveNamesThem) {
    set("Cold Width", "-5");
    set("Cold Height", "1400");
    set("Cold CharSize", "12");
    set("Cold CharSet", "Arial");
    set("Cold XOffset", "40000"); // beyond the record's field: held at its limit
    set("Cold YOffset", "15");
    set("Cold Lineoffset", "3");
    const QString form = archive_ + ".QBX/form1.tif";
    touch(form);
    set("Cold Overlay1", form);
    set("Cold OverlayX", "");
    auto r = layout();
    // A width of -5 is not taken over and the default 2100 stands, while the height 1400 is used
    // as given.
    EXPECT_EQ(le::u16(r.data() + 0), 2100);
    EXPECT_EQ(le::u16(r.data() + 2), 1400);
    // 40000 would fit an unsigned 16-bit field; the limit applied is the signed one.
    EXPECT_EQ(le::u16(r.data() + 4), 32767);
    EXPECT_EQ(le::u16(r.data() + 6), 15);
    EXPECT_EQ(le::u16(r.data() + 8), 3);
    EXPECT_EQ(le::u32(r.data() + 268), 32u);
    EXPECT_EQ(text(r, 296, 6), std::string("Arial\0", 6));
    // Compares the path and its NUL, not the padding behind them. The length counts QString
    // characters, so it matches the bytes as long as the test folder's path is plain ASCII.
    EXPECT_EQ(text(r, 12, form.size() + 1), form.toStdString() + std::string(1, '\0'));
    EXPECT_EQ(text(r, 140, 128), std::string(128, ' '));

    // A missing form image: the archive's own, else none.
    set("Cold Overlay1", archive_ + ".QBX/missing.tif");
    const QString own = archive_ + ".QBX/qbxdata.ov1";
    touch(own);
    r = layout();
    EXPECT_EQ(text(r, 12, own.size() + 1), own.toStdString() + std::string(1, '\0'));
    // With the named image and the archive's own both gone, the next load must also drop the path
    // that the previous load found.
    QFile::remove(own);
    r = layout();
    EXPECT_EQ(text(r, 12, 128), std::string(128, ' '));

    // A face name too long keeps its closing NUL; a form path too long is
    // left out.
    set("Cold CharSet", QString(40, u'F'));
    r = layout();
    EXPECT_EQ(text(r, 296, 32), std::string(31, 'F') + std::string(1, '\0'));
    // Fills the layout directly, without the INI: 200 letters and a NUL do not fit 128 bytes, and
    // the field stays blank instead of holding a cut path.
    pages::ColdLayout l;
    l.overlay1 = QString(200, u'p') + QChar(u'\0');
    EXPECT_EQ(text(pages::coldLayoutBytes(l), 12, 128), std::string(128, ' '));
}

TEST_F(ColdSettingsTest, ALibraryMemberGivesSizesOffsetsAndFontButNoFirstForm) {
    archive::LibraryMemberConfig m;
    m.coldWidth = 2000;
    m.coldHeight = 2800;
    m.coldXOffset = 7;
    m.coldYOffset = 8;
    m.coldLineOffset = 9;
    m.coldCharSize = 10.5f; // halves go to the even neighbour
    m.coldFontName = "Mono";
    // Set before the member is read, to show that Read_ColdSettings clears the first form but
    // leaves this one alone.
    archive::coldSettings().overlayX = QStringLiteral("x.tif") + QChar(u'\0');
    archive::Read_ColdSettings(m);
    // layout() would load the INI over the member's values, so the conversion is called directly.
    const auto r = pages::coldLayoutBytes(archive::coldLayoutOf(archive::coldSettings()));
    EXPECT_EQ(le::u16(r.data() + 0), 2000);
    EXPECT_EQ(le::u16(r.data() + 8), 9);
    // 10.5 becomes 10, and 10 + 20 gives 30; rounding halves up would give 31.
    EXPECT_EQ(le::u32(r.data() + 268), 30u);
    EXPECT_EQ(text(r, 296, 5), std::string("Mono\0", 5));
    EXPECT_EQ(r[12], 0); // a single NUL: no form for page kind 1
    EXPECT_EQ(text(r, 140, 6), std::string("x.tif\0", 6));
}

} // namespace
} // namespace tvx::test
