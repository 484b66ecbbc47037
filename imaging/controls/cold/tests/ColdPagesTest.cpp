/*
 * Checks text pages from layout to pixels: a Layout is packed into parameter bytes and handed to
 * KVSetCOLD, and the later render and load calls work from what was set there. The fixture sets a
 * default layout before each test, so a test that needs forms or another size must call set again
 * before it renders. Rendering answers a slot number above zero or an error code, and the pages
 * are then judged by reading the slot's rows and pixels directly. The last test uses the same
 * fixture for a picture imported from a device context.
 */
#include "imaging/core/cold/ColdPages.h"
#include "imaging/controls/cold/ColdTextDrawer.h"
#include "imaging/controls/handles/HandleRegistry.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QPainter>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

struct Layout {
    uint16_t width = 2100; // A4 in tenths of a millimetre
    uint16_t height = 2970;
    uint16_t x = 50;
    uint16_t y = 60;
    uint16_t lineOffset = 0;
    std::string form1;
    std::string form2;
    int fontPixels = 24;

    // Packs the fields at fixed offsets: five 16-bit numbers, the resolution, two form paths of
    // 128 bytes each (12 and 140), then the font description at 268. The array starts zeroed, so a
    // path shorter than 128 bytes ends in a zero and an empty one means no form.
    std::array<uint8_t, cold::kParameterBytes> bytes() const {
        std::array<uint8_t, cold::kParameterBytes> p{};
        tvx::le::put16(p.data(), width);
        tvx::le::put16(p.data() + 2, height);
        tvx::le::put16(p.data() + 4, x);
        tvx::le::put16(p.data() + 6, y);
        tvx::le::put16(p.data() + 8, lineOffset);
        tvx::le::put16(p.data() + 10, 96); // set to 200 by KVSetCOLD
        std::memcpy(p.data() + 12, form1.data(), form1.size());
        std::memcpy(p.data() + 140, form2.data(), form2.size());
        // A negative height asks for the character height in pixels; a positive one would be taken
        // as the cell height and give smaller letters.
        tvx::le::put32(p.data() + 268, static_cast<uint32_t>(-fontPixels));
        tvx::le::put32(p.data() + 268 + 16, 400);
        std::memcpy(p.data() + 268 + 28, "DejaVu Sans Mono", 16);
        return p;
    }
};

class ColdTest : public SlotTest {
  protected:
    void SetUp() override {
        SlotTest::SetUp();
        // The application must exist before any text is drawn, because the drawer answers with its
        // font error when there is none.
        tvx::test::ensureOffscreenApp();
        cold::registerColdTextDrawer();
        set(Layout{});
    }
    static void set(const Layout& l) {
        auto p = l.bytes();
        // A fatal assertion leaves only this helper, so a test body that called it carries on with
        // the layout set before.
        ASSERT_EQ(KVSetCOLD(p.data()), 1);
    }
    // The length is passed along with the text, and a kind of 1 selects the first form.
    static int16_t render(const std::string& text, int kind = 1) {
        return KVRenderCOLDText(nullptr, text.data(), static_cast<int32_t>(text.size()),
                                static_cast<int16_t>(kind));
    }
    // Rows (from the top) that hold a black pixel.
    static std::vector<int> inkedRows(int16_t slot) {
        std::vector<int> rows;
        const ImageSlot& s = *usedSlot(slot);
        for (int y = 0; y < s.Height; ++y) {
            const uint8_t* r = slotRowFromTop(s, y);
            // Looks at whole packed bytes, without the stride's padding. At 1654 pixels the last
            // of the 207 bytes has two spare bits, which would count as ink if they were set.
            for (int i = 0; i < s.PackedRowBytes; ++i) {
                if (r[i] != 0) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }
    TempDir dir;
};

// Whether two slots hold the same page.
bool samePixels(int16_t a, int16_t b) {
    const ImageSlot& sa = *usedSlot(a);
    const ImageSlot& sb = *usedSlot(b);
    // Sizes and depth must agree first, since the row length of the first slot is used to read
    // both.
    if (sa.Width != sb.Width || sa.Height != sb.Height || sa.BitsPerPixel != sb.BitsPerPixel) {
        return false;
    }
    for (int y = 0; y < sa.Height; ++y) {
        if (std::memcmp(slotRowFromTop(sa, y), slotRowFromTop(sb, y), sa.PackedRowBytes) != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(ColdTest, NothingIsDrawnBeforeTheLayoutIsSet) {
    Layout unset;
    // A width of zero is accepted by KVSetCOLD and counts as no layout; it has to replace the
    // default one from SetUp.
    unset.width = 0;
    set(unset);
    EXPECT_EQ(render("text"), rc::NotSet);
}

TEST_F(ColdTest, BlankA4PageWithLinesFortyPixelsApart) {
    const int16_t page = render("XXXX\r\nXXXX");
    ASSERT_GT(page, 0);
    const ImageSlot& s = *usedSlot(page);
    // 2100 tenths of a millimetre at 200 dpi are 2100 * 200 / 254 = 1653.5, rounded to 1654; the
    // height of 2970 gives 2338.6, so 2339.
    EXPECT_EQ(s.Width, 1654);
    EXPECT_EQ(s.Height, 2339);
    EXPECT_EQ(s.BitsPerPixel, 1);
    EXPECT_EQ(s.DpiX, 200);
    std::vector<int> rows = inkedRows(page);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 60);
    // The second line is the first moved down by 40 rows.
    const int first = rows.front();
    // The search starts 38 rows down to pass over the ink of the first line, whose letters are
    // only 24 pixels high, and still catches a second line that comes up to two rows early.
    const auto second =
        std::find_if(rows.begin(), rows.end(), [&](int r) { return r >= first + 38; });
    ASSERT_NE(second, rows.end());
    EXPECT_EQ(*second, first + 40);
    for (int x = 0; x < s.Width; ++x) {
        // Both lines hold the same letters, so a row five below the top of each must match pixel
        // for pixel.
        EXPECT_EQ(bilevelPixel(page, x, first + 5), bilevelPixel(page, x, first + 45)) << x;
    }
    // The text starts at x 50: nothing to its left.
    for (int y : rows) {
        // Stops two columns short of x 50, which leaves room for a letter's edge to reach slightly
        // left of its origin.
        for (int x = 0; x < 48; ++x) {
            ASSERT_FALSE(bilevelPixel(page, x, y));
        }
    }
    // Saved for a look.
    QImage image(s.Width, s.Height, QImage::Format_Mono);
    // Slot bits use 1 for black, so the colour table has to say the same or the saved picture
    // would be inverted.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < s.Height; ++y) {
        std::memcpy(image.scanLine(y), slotRowFromTop(s, y), s.PackedRowBytes);
    }
    image.save(QStringLiteral(TVX_BINARY_DIR "/tests/cold_page.png"));

    // No carriage return: one line; kind 2 without a form: a blank page.
    Layout wide;
    wide.lineOffset = 10;
    set(wide);
    const int16_t one = render("single line without end", 2);
    ASSERT_GT(one, 0);
    rows = inkedRows(one);
    // Less than one line distance between the first and last inked row shows that the text was not
    // broken.
    EXPECT_LT(rows.back() - rows.front(), 40);
    EXPECT_EQ(usedSlot(one)->Width, 1654);
}

TEST_F(ColdTest, FormsKeepTheirPixelsAndTheText) {
    // A bilevel form with a frame line, and a colour form in pale blue.
    const int16_t bw = makeBilevel(800, 600, 200, 200);
    for (int x = 0; x < 800; ++x) {
        setBilevelPixel(bw, x, 300, true);
    }
    // The pixels were written straight into the slot, so the count of appended rows is set by hand
    // before saving.
    usedSlot(bw)->RowsAppended = 600;
    const std::string bwForm = (dir / "form1.tif").string();
    ASSERT_EQ(KVSaveImage(nullptr, bwForm.c_str(), bw, 4), 1);
    const int16_t colour = makeColour(800, 600, 200, 200);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // Bytes run blue, green, red: 240, 192, 160.
            std::memcpy(colourPixel(colour, x, y), "\xF0\xC0\xA0", 3);
        }
    }
    usedSlot(colour)->RowsAppended = 600;
    const std::string colourForm = (dir / "form2.tif").string();
    ASSERT_EQ(KVSaveImage(nullptr, colourForm.c_str(), colour, 1), 1);
    // Both slots are gone before rendering, so the forms can only come from their files.
    KVUnloadImage(bw);
    KVUnloadImage(colour);

    Layout l;
    l.form1 = bwForm;
    l.form2 = colourForm;
    set(l);
    const int16_t onBw = render("MMMM", 1);
    ASSERT_GT(onBw, 0);
    // The page takes the form's size, not the 1654 pixels of the layout.
    EXPECT_EQ(usedSlot(onBw)->Width, 800);
    EXPECT_TRUE(bilevelPixel(onBw, 10, 300)); // the form's line
    EXPECT_FALSE(inkedRows(onBw).empty());
    // The form's own line is at row 300, so ink above row 100 can only be text.
    EXPECT_LT(inkedRows(onBw).front(), 100); // and the text

    const int16_t onColour = render("MMMM", 2);
    ASSERT_GT(onColour, 0);
    ASSERT_EQ(usedSlot(onColour)->BitsPerPixel, 24);
    int black = 0;
    for (int y = 60; y < 100; ++y) {
        for (int x = 50; x < 200; ++x) {
            // The form's blue byte is 0xF0 everywhere, so a zero here is ink from the text.
            black += colourPixel(onColour, x, y)[0] == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 50); // the text survives the colour form
    EXPECT_EQ(std::memcmp(colourPixel(onColour, 700, 500), "\xF0\xC0\xA0", 3), 0);
    const int slotsBefore = usedSlotCount();
    // Only form 1 is missing, and kind 1 asks for it. The failed call must also give back every
    // slot it took, which the count checks.
    l.form1 = (dir / "missing.tif").string();
    set(l);
    EXPECT_EQ(render("x", 1), rc::OpenFailed);
    EXPECT_EQ(usedSlotCount(), slotsBefore);
}

TEST_F(ColdTest, ColdPageFilesStoreTheirTextAndLoadDrawn) {
    const std::string file = (dir / "00000001.TIF").string();
    const std::string text = "Statement 4711\r\nTotal 12.50";
    ASSERT_EQ(KVCreateColdImage(file.c_str(), text.c_str(), 2), 1);
    std::array<char, 200> back{};
    // The answer is the number of text bytes, here 14 + 2 + 11 = 27 with the line break counted.
    EXPECT_EQ(KVGetImageCOLDData(file.c_str(), back.data(), static_cast<int32_t>(back.size())),
              static_cast<int16_t>(text.size()));
    EXPECT_EQ(std::string(back.data(), text.size()), text);
    const int16_t loaded = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(usedSlot(loaded)->Width, 1654);
    EXPECT_FALSE(inkedRows(loaded).empty());
    const int16_t rendered = render(text, 2);
    ASSERT_GT(rendered, 0);
    // Loading draws the stored text with the current layout, so it must equal a direct rendering
    // of the same text and kind.
    EXPECT_TRUE(samePixels(loaded, rendered));
    EXPECT_EQ(KVCreateColdImage((dir / "no/such/dir/x.tif").string().c_str(), "x", 1),
              rc::CreateFailed);
}

TEST_F(ColdTest, ColdPageFilesLoadAsTheirTextIsRenderedOnTheirForm) {
    // Form 2 is an 800 x 600 page with a frame line; form 1 is none.
    const int16_t bw = makeBilevel(800, 600, 200, 200);
    for (int x = 0; x < 800; ++x) {
        setBilevelPixel(bw, x, 300, true);
    }
    usedSlot(bw)->RowsAppended = 600;
    const std::string form = (dir / "form2.tif").string();
    ASSERT_EQ(KVSaveImage(nullptr, form.c_str(), bw, 4), 1);
    KVUnloadImage(bw);
    Layout l;
    l.form2 = form;
    set(l);
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const std::string text = "Total 12.50\r\nDue 2.1.";
        const std::string file = (dir / ("cold" + std::to_string(kind) + ".tif")).string();
        ASSERT_EQ(KVCreateColdImage(file.c_str(), text.c_str(), kind), 1);
        const int16_t loaded = KVLoadImage(nullptr, file.c_str(), 1);
        ASSERT_GT(loaded, 0);
        const int16_t rendered = render(text, kind);
        ASSERT_GT(rendered, 0);
        // Kind 1 finds no form and falls back to the blank A4 page; kind 2 takes the size of its
        // form.
        EXPECT_EQ(usedSlot(loaded)->Width, kind == 2 ? 800 : 1654);
        EXPECT_TRUE(samePixels(loaded, rendered));
        // The text starts at x 50: nothing drawn left of it (above the
        // form's line).
        const std::vector<int> rows = inkedRows(loaded);
        ASSERT_FALSE(rows.empty());
        EXPECT_LT(rows.front(), 100);
        for (int y : rows) {
            // The frame line crosses the left margin as well, and the rows come in ascending
            // order, so the check ends there.
            if (y >= 300) {
                break;
            }
            for (int x = 0; x < 48; ++x) {
                ASSERT_FALSE(bilevelPixel(loaded, x, y)) << x << "," << y;
            }
        }
        KVUnloadImage(loaded);
        KVUnloadImage(rendered);
    }
}

TEST_F(ColdTest, KindsOtherThanOneAndTwoDrawOnBlankPaper) {
    const int16_t bw = makeBilevel(800, 600, 200, 200);
    usedSlot(bw)->RowsAppended = 600;
    const std::string form = (dir / "form1.tif").string();
    ASSERT_EQ(KVSaveImage(nullptr, form.c_str(), bw, 4), 1);
    KVUnloadImage(bw);
    Layout l;
    l.form1 = form;
    set(l);
    // Shows first that the form is usable, so the blank pages below result from the kind alone.
    EXPECT_EQ(usedSlot(render("x", 1))->Width, 800);
    for (int kind : {0, 3, 7}) {
        const int16_t page = render("x", kind);
        ASSERT_GT(page, 0);
        EXPECT_EQ(usedSlot(page)->Width, 1654) << kind;
        EXPECT_EQ(usedSlot(page)->Height, 2339) << kind;
    }
}

TEST_F(ColdTest, TheLargestLayoutIsDrawnBilevel) {
    // 65,535 tenths of a millimetre a side: 51,602 pixels at 200 dpi. The
    // page and its canvas are bilevel (333 MB each); drawing it takes no
    // more than they do, so it fits a gigabyte beyond what the process
    // holds.
    Layout huge;
    huge.width = 65535;
    huge.height = 65535;
    // Leaves 102 rows under the text's top, so the ink has to land at the far end of the canvas.
    huge.y = 51500;
    set(huge);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    rlimit bounded = before;
    // The first number in statm is the process's address space in pages. One gigabyte on top holds
    // two bilevel pages of 333 MB, but not a single 8-bit one of about 2.7 GB.
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1ull << 30);
    bounded.rlim_cur = std::min(before.rlim_cur, limit);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &bounded), 0);
    const int16_t page = render("MMMM", 3);
    // Restored before any result is checked, so that a failing assertion cannot leave the limit in
    // force for later tests.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    ASSERT_GT(page, 0);
    EXPECT_EQ(usedSlot(page)->Width, 51602);
    EXPECT_EQ(usedSlot(page)->Height, 51602);
    EXPECT_EQ(usedSlot(page)->BitsPerPixel, 1);
    const std::vector<int> rows = inkedRows(page);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 51500);
}

} // namespace

namespace {

TEST_F(ColdTest, DeviceContextPicturesBecomeBilevelSlots) {
    QImage white(120, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    const int32_t dc = handles::openContext(white);
    ASSERT_NE(dc, 0);
    QPainter* painter = handles::contextPainter(dc);
    painter->fillRect(10, 10, 20, 5, Qt::black);
    painter->fillRect(50, 30, 10, 10, QColor(200, 200, 200)); // light grey: white
    // Takes a 100 x 50 part of the 120 x 60 picture. The black box keeps its place at 10 to 29,
    // where scaling would have moved it to about 8 to 24.
    const int16_t slot = HDCImport(nullptr, dc, 100, 50, 200, 200);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    EXPECT_EQ(s.Width, 100);
    EXPECT_EQ(s.Height, 50);
    EXPECT_EQ(s.BitsPerPixel, 1);
    EXPECT_TRUE(bilevelPixel(slot, 10, 10));
    EXPECT_TRUE(bilevelPixel(slot, 29, 14));
    EXPECT_FALSE(bilevelPixel(slot, 30, 14));
    EXPECT_FALSE(bilevelPixel(slot, 55, 35));
    int black = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            black += bilevelPixel(slot, x, y) ? 1 : 0;
        }
    }
    // Exactly the 20 x 5 box; the grey square would have added another 100 had it turned black.
    EXPECT_EQ(black, 100);
    handles::closeContext(dc);
    // A closed context is refused just like a number that was not opened here.
    EXPECT_EQ(HDCImport(nullptr, dc, 100, 50, 200, 200), rc::Refused);
    EXPECT_EQ(HDCImport(nullptr, 0x7777, 100, 50, 200, 200), rc::Refused);
}

} // namespace
