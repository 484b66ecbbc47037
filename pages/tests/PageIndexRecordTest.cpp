// The page index record: its byte layout, day numbers, and the round trip
// through a real page file.

#include "pages/PageIndexRecord.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/QtPath.h"
#include "testsupport/TempDir.h"
#include "tools/demo-archive/DemoArchive.h"

#include "platform/vbrt/OleDate.h"

#include <gtest/gtest.h>

namespace tvx::test {
namespace {

using pages::ImageIndexData;

// Puts n bytes together with the lowest first, independently of the code under test: 04 03 02 01
// gives 0x01020304. n may be at most 4, the width of the result.
std::uint32_t le(const std::array<std::uint8_t, pages::kIndexRecordSize>& b, std::size_t at,
                 int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
    }
    return v;
}

// Pins the record's layout by absolute offsets. The fields take 256 bytes each from offset 256, so
// field 0 starts at 256 and field 4 at 256 + 4 * 256 = 1280. A shifted or resized member breaks
// the expectations after it.
TEST(PageIndexRecordTest, FieldsLieAtTheirOffsetsLittleEndianAndBlankPadded) {
    pages::ImageIndexData r;
    r.setIdentification("Torvanex2000 v5.0.265 _KV-IMAGE_");
    r.setField(0, "Müller");
    r.setField(4, QString(300, 'x'));
    r.Connect = 0x01020304;
    r.ScanDay = 45000;
    r.setUser("Guest");
    r.ChangeDay = -2;
    r.setChanger("AVeryLongUserNameOver16");
    r.Changes = 7;
    r.Number = 3;
    r.ImageFile = 123456;
    r.Side = 2;
    const auto b = r.toBytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 32),
              "Torvanex2000 v5.0.265 _KV-IMAGE_");
    // The identification fills exactly 32 bytes, so the first byte after it is already padding.
    EXPECT_EQ(b[32], ' ');
    EXPECT_EQ(b[256 + 1], 0xFC); // "ü" in code page 1252
    // "Müller" takes six bytes in code page 1252, 256 to 261, so padding starts at 262. In UTF-8
    // it would take seven.
    EXPECT_EQ(b[256 + 6], ' ');
    // Byte 1535 is the last of field 4; the check of Connect at 1536 shows that the long text did
    // not run over into it.
    EXPECT_EQ(b[1280 + 255], 'x'); // 300 characters keep their first 256
    EXPECT_EQ(le(b, 1536, 4), 0x01020304u);
    EXPECT_EQ(le(b, 1540, 4), 45000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 1544), 16), "Guest           ");
    // `le` returns the unsigned pattern 0xFFFFFFFE, which the cast turns back into -2.
    EXPECT_EQ(static_cast<std::int32_t>(le(b, 1560, 4)), -2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 1564), 16), "AVeryLongUserNam");
    EXPECT_EQ(le(b, 1580, 2), 7u);
    EXPECT_EQ(le(b, 1582, 2), 3u);
    EXPECT_EQ(le(b, 1584, 4), 123456u);
    EXPECT_EQ(le(b, 1588, 2), 2u);

    pages::ImageIndexData back = pages::ImageIndexData::fromBytes(b.data(), b.size());
    // Comparing the bytes again covers every member at once, while the getters below show that the
    // blank padding is not part of the text they return.
    EXPECT_EQ(back.toBytes(), b);
    EXPECT_EQ(back.field(0), "Müller");
    EXPECT_EQ(back.user(), "Guest");
    EXPECT_EQ(back.field(1), "");
}

TEST(PageIndexRecordTest, DayNumbersNameTheDayItIsAtAnyTimeOfDay) {
    const QDate day(2024, 3, 15);
    const std::int32_t number = vbrt::OleDayNumber(day);
    // The times lie on both sides of noon because an OLE date holds the time as a fraction of a
    // day: rounding instead of cutting it off would move 12:00 and later to the next day.
    for (QTime t : {QTime(0, 0), QTime(9, 30), QTime(11, 59, 59), QTime(12, 0), QTime(15, 45),
                    QTime(23, 59, 59)}) {
        EXPECT_EQ(pages::indexDayNumber(QDateTime(day, t)), number) << t.toString().toStdString();
    }
    // Day 0 of OLE dates is 30 December 1899.
    EXPECT_EQ(vbrt::OleDayNumber(QDate(1899, 12, 30)), 0);
}

TEST(PageFileRecordTest, ARecordRoundTripsThroughADemoPageFile) {
    ensureOffscreenApp(); // the page renderer sets text with Qt's fonts
    TempDir dir("tvx-pages");
    demo::DemoOptions o;
    o.root = qpath(dir.path());
    o.records = 2;
    o.maxPages = 2;
    o.page = demo::PageGeometry{240, 320, 72};
    o.postIndexPages = 0;
    o.library = false;
    const demo::DemoResult a = demo::buildDemoArchive(o);
    const QString page = a.folder + "/00/00/00/00000001.TIF"; // page file 1
    pages::ImageIndexData r;
    ASSERT_EQ(pages::readPageIndex(page, r), 1);
    EXPECT_EQ(r.Connect, 1);
    EXPECT_EQ(r.Number, 1);
    EXPECT_EQ(r.ImageFile, 1);
    EXPECT_TRUE(r.identification().contains("_KV-IMAGE_"));
    const QString customer = r.field(0);
    EXPECT_FALSE(customer.isEmpty());
    // Two limits apply in turn: the record cuts 300 characters to 256, and the page file then
    // keeps 255 of them.
    r.setField(1, QString(300, 'y'));
    // A null string clears the field and reads back as an empty text.
    r.setField(2, QString());
    ASSERT_EQ(pages::writePageIndex(page, r), 1);
    pages::ImageIndexData back;
    ASSERT_EQ(pages::readPageIndex(page, back), 1);
    EXPECT_EQ(back.field(0), customer);
    EXPECT_EQ(back.field(1), QString(255, 'y')); // the page file keeps 255 characters
    EXPECT_EQ(back.field(2), "");
    // -100 is the result that pageLoadFailure, too, takes for a file that would not open.
    EXPECT_EQ(pages::readPageIndex(a.folder + "/missing.TIF", back), -100);
}

} // namespace
} // namespace tvx::test
