// The viewer shows, fits, zooms and scrolls pages; what it paints is
// checked pixel by pixel against what the page itself says.

#include "ViewerFixture.h"

#include "imaging/core/common/LastResult.h"
#include "imaging/core/save/SaveImage.h"
#include "testsupport/TempDir.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <fstream>

namespace tvx::kvscan::test {
namespace {

// Cells of 7 by 5 pixels whose edges fall on changing bit positions within a byte, plus the main
// diagonal, which breaks the 14 by 10 repeat. A picture that is shifted or misaligned therefore
// differs from the page.
bool checker(int x, int y) {
    return ((x / 7) + (y / 5)) % 2 == 0 || x == y;
}

// The action codes of the recorded Changed signals, in the order they were emitted, so a test can
// compare a whole sequence at once.
std::vector<int> actions(const QSignalSpy& spy) {
    std::vector<int> out;
    for (const auto& args : spy) {
        out.push_back(args.at(0).toInt());
    }
    return out;
}

TEST_F(ViewerTest, ShowsASlotAtOneToOneAsThePageSays) {
    const int16_t slot = bilevelPage(300, 200, checker);
    view->sethBmp(slot);
    QApplication::processEvents();
    EXPECT_EQ(view->hBmp(), slot);
    EXPECT_EQ(view->BitmapWidth(), 300);
    EXPECT_EQ(view->BitmapHeight(), 200);
    EXPECT_EQ(view->ImageWidth(), 300); // the page fits: whole page is 1:1
    EXPECT_EQ(view->DPIHorizontal(), 300);
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-one-to-one.png");
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            // ASSERT rather than EXPECT: the first wrong pixel ends the test instead of reporting
            // up to 60,000 of them.
            ASSERT_EQ(shot.pixel(x, y), expectedBilevel(slot, 300, 200, x, y)) << x << "," << y;
        }
    }
    // Outside the page the view is black.
    EXPECT_EQ(shot.pixel(350, 250), 0xFF000000u);
}

// At 50 percent each screen pixel stands for a cell of 2 by 2 page pixels, so the bilevel page has
// to show intermediate gray levels and not just black and white.
TEST_F(ViewerTest, HalfSizeShowsTheGrayLevelOfEachTwoByTwoCell) {
    const int16_t slot = bilevelPage(600, 400, checker);
    view->sethBmp(slot);
    view->setFitImage(50);
    QApplication::processEvents();
    EXPECT_EQ(view->ImageWidth(), 300);
    EXPECT_EQ(view->ImageHeight(), 200);
    const QImage shot = picture();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(shot.pixel(x, y), expectedBilevel(slot, 300, 200, x, y)) << x << "," << y;
        }
    }
}

TEST_F(ViewerTest, ColourPagesArePaintedAsStored) {
    // The formulas stay within a byte (red up to 238, green up to 237), and the three channels
    // differ, so a swapped channel order shows up as a wrong colour.
    const int16_t slot = colourPage(120, 80, [](int x, int y) { return qRgb(x * 2, y * 3, 77); });
    view->sethBmp(slot);
    QApplication::processEvents();
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-colour.png");
    // Area average over each cell of the scaler's stepping.
    const auto cols = columnCells(120, 120);
    for (int x : {0, 10, 100}) {
        const auto [first, width] = cols[static_cast<std::size_t>(x)];
        int red = 0;
        for (int c = first; c < first + width; ++c) {
            // Red is 2 * c in page column c, so the sum over the cell can be built without reading
            // the page.
            red += 2 * c;
        }
        // Adding width / 2 rounds the average to nearest. Row 20 has green 20 * 3 = 60, and blue
        // is 77 everywhere.
        EXPECT_EQ(shot.pixel(x, 20), qRgb((red + width / 2) / width, 60, 77)) << x;
    }
}

// The width is the limit here: 2000 columns shrink to 400, a fifth, so 1000 rows become 200.
// Fitting to the page width then gives the same 400.
TEST_F(ViewerTest, WholePageFitsTheWindowKeepingTheAspect) {
    const int16_t slot = bilevelPage(2000, 1000, checker);
    view->sethBmp(slot);
    QApplication::processEvents();
    EXPECT_EQ(view->FitImage(), -2);
    EXPECT_EQ(view->ImageWidth(), 400);
    EXPECT_EQ(view->ImageHeight(), 200);
    view->setFitImage(-1); // page width
    EXPECT_EQ(view->ImageWidth(), 400);
}

TEST_F(ViewerTest, ZoomBeyondSixteenBitsIsClampedAndTheDisplayStaysAtOneToOne) {
    const int16_t slot = bilevelPage(2000, 1000, checker);
    view->sethBmp(slot);
    view->setFitImage(3000); // 60,000 pixels wide
    EXPECT_EQ(view->ImageWidth(), 32767);
    // The size members are 16 bits wide and signed, so an unclamped large value could come back
    // negative.
    EXPECT_GT(view->ImageHeight(), 0);
    const ImageSlot* page = usedSlot(slot);
    // The zoom asked for is kept in the view's own numbers, while the rendered copy is no wider
    // than the page's 2000 columns.
    EXPECT_EQ(usedSlot(page->DisplaySlot)->ZoomedWidth, 2000);
}

// The setter does not compare old and new values: setting 150 a second time fires the same pair
// again.
TEST_F(ViewerTest, FitImageFiresViewMovedThenZoomChanged) {
    const int16_t slot = bilevelPage(800, 600, checker);
    view->sethBmp(slot);
    QSignalSpy changed(view.get(), &KVView::Changed);
    view->setFitImage(150);
    view->setFitImage(150);
    EXPECT_EQ(actions(changed), (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(ViewerTest, ScrollBarMovesAreMergedAndThePictureFollows) {
    const int16_t slot = bilevelPage(1000, 1000, checker);
    view->sethBmp(slot);
    view->setFitImage(100);
    QApplication::processEvents();
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : view->findChildren<QScrollBar*>()) {
        // The bars are children of the view without a public accessor here, so the test finds the
        // one it needs by orientation and visibility.
        if (b->orientation() == Qt::Horizontal && b->isVisible()) {
            bar = b;
        }
    }
    ASSERT_NE(bar, nullptr);
    QSignalSpy changed(view.get(), &KVView::Changed);
    // Three moves without a return to the event loop; after processEvents only the last position,
    // 40, may count.
    bar->setValue(5);
    bar->setValue(17);
    bar->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(view->ImageLeft(), 40);
    const int top = view->ImageTop(); // the zoom kept the page's centre in place
    EXPECT_GT(top, 0);
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-scrolled.png");
    // Every third pixel is enough, in an area that stops short of the right and bottom edges where
    // the scroll bars lie.
    for (int y = 0; y < 250; y += 3) {
        for (int x = 0; x < 350; x += 3) {
            // Screen pixel (x, y) shows page pixel (x + 40, y + top): the left screen column is
            // page column 40.
            ASSERT_EQ(shot.pixel(x, y), expectedBilevel(slot, 1000, 1000, x + 40, y + top))
                << x << "," << y;
        }
    }
    // A small scroll moved the rendered pixels: the display slot now shows
    // the page from column 40 on.
    const ImageSlot* page = usedSlot(slot);
    EXPECT_EQ(usedSlot(page->DisplaySlot)->RenderedPaintX, 40);
}

// Viewer tests that go through files on disk rather than through slots filled in memory.
class FileViewerTest : public ViewerTest {
  protected:
    std::string savedPage(const char* name, int width, int height) {
        const int16_t slot = bilevelPage(width, height, checker);
        const std::string path = (dir / name).string();
        EXPECT_EQ(save::saveImage(path.c_str(), slot, 4), 1);
        // The slot is released once the file is written, so whatever is later found in the slot
        // table comes from the viewer.
        FreeImageSlot(slot, false);
        return path;
    }
    tvx::test::TempDir dir{"kvview"};
};

TEST_F(FileViewerTest, FilenameShowsAPageAndAnEmptyNameClearsTheView) {
    const std::string first = savedPage("first.tif", 320, 240);
    const std::string second = savedPage("second.tif", 200, 100);
    QSignalSpy changed(view.get(), &KVView::Changed);
    view->setFilename(QString::fromStdString(first));
    EXPECT_EQ(view->InternalErrorNr(), 1);
    EXPECT_GT(view->hBmp(), 0);
    EXPECT_EQ(view->BitmapWidth(), 320);
    EXPECT_EQ(view->Filename(), QString::fromStdString(first));
    view->setFilename(QString::fromStdString(second)); // one page replaces another: no 4
    EXPECT_EQ(view->BitmapWidth(), 200);
    view->setFilename(QString());
    QApplication::processEvents();
    EXPECT_EQ(view->hBmp(), 0);
    EXPECT_TRUE(view->Filename().isEmpty());
    std::vector<int> got;
    for (int a : actions(changed)) {
        // Action 9 is not what this test is about; leaving it out compares only the loading and
        // clearing codes.
        if (a != 9) {
            got.push_back(a);
        }
    }
    // The first load gives 4, the replacement gives nothing, and the empty name gives 6.
    EXPECT_EQ(got, (std::vector<int>{4, 6}));
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-cleared.png");
    EXPECT_EQ(shot.pixel(100, 100), 0xFF000000u);
    // Nothing is left in the slot table.
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(usedSlot(i), nullptr) << i;
    }
}

TEST_F(FileViewerTest, FilenameFailuresReportTheLoadersCode) {
    struct Case {
        std::string name;
        int16_t code;
    };
    {
        // The inner scope closes the stream, so the text is on disk before the viewer opens the
        // file.
        std::ofstream junk(dir / "junk.dat", std::ios::binary);
        junk << "this is no image file at all";
    }
    const std::vector<Case> cases = {
        {(dir / "missing.tif").string(), -100},
        // An unknown format is an error, not an embedded document.
        {(dir / "junk.dat").string(), -501},
    };
    for (const Case& c : cases) {
        // A new spy for each case, so signals of the case before are not counted.
        QSignalSpy changed(view.get(), &KVView::Changed);
        view->setFilename(QString::fromStdString(c.name));
        EXPECT_EQ(view->InternalErrorNr(), c.code) << c.name;
        EXPECT_EQ(view->hBmp(), 0) << c.name;
        EXPECT_TRUE(view->Filename().isEmpty());
        EXPECT_EQ(actions(changed), std::vector<int>{5}) << c.name;
    }
    // One character over the limit of 127. The name is refused before the loader is called.
    view->setFilename(QString(128, QLatin1Char('a')));
    EXPECT_EQ(view->InternalErrorNr(), -3);
}

// A page file whose first directory is one ImageDescription entry: the
// marker of an embedded document ("KV_EDOC") or some other text.
std::string markerFile(const tvx::test::TempDir& dir, const std::string& name, const char* text) {
    // Layout of the 40 bytes: header at 0, entry count at 8, the single 12-byte entry at 10,
    // offset of the next directory at 22, text at 26 to 33.
    std::string f(40, '\0');
    // Low byte first, to match the "II" byte order mark written below.
    const auto put16 = [&](std::size_t at, unsigned v) {
        f[at] = static_cast<char>(v & 0xFF);
        f[at + 1] = static_cast<char>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    f[0] = f[1] = 'I';
    put16(2, 42);
    put32(4, 8);
    put16(8, 1);
    // Tag 270 of type 2 (ASCII) with 8 characters. They do not fit the entry's 4-byte value field,
    // so the field holds their offset, 26.
    put16(10, 270);
    put16(12, 2);
    put32(14, 8);
    put32(18, 26);
    put32(22, 0);
    // Exactly 8 bytes are read from the text, its terminating zero included, so the caller must
    // pass at least that many.
    f.replace(26, 8, std::string(text, 8));
    return dir.write(name, f).string();
}

TEST_F(FileViewerTest, OnlyTheEmbeddedDocumentMarkerCountsAsOne) {
    const std::string page = savedPage("page.tif", 120, 80);
    view->setFilename(QString::fromStdString(page));
    QApplication::processEvents();
    // Made after the page is shown, so the 4 of that first load is not recorded.
    QSignalSpy changed(view.get(), &KVView::Changed);
    view->setFilename(QString::fromStdString(markerFile(dir, "edoc.tif", "KV_EDOC\0")));
    EXPECT_EQ(view->hBmp(), 32000);
    EXPECT_EQ(view->InternalErrorNr(), 1);
    // A page was showing before, yet 4 is fired because the new value is 32000 and not a slot.
    EXPECT_EQ(actions(changed), std::vector<int>{4});
    // Nothing is drawn: the window keeps its last picture.
    EXPECT_EQ(picture().pixel(10, 2), 0xFFFFFFFFu);
    view->setFilename(QString::fromStdString(markerFile(dir, "other.tif", "KV_XXXX\0")));
    EXPECT_EQ(view->hBmp(), 0);
    EXPECT_EQ(view->InternalErrorNr(), -503);
}

TEST_F(ViewerTest, HbmpAboveThirtyTwoIsRefusedAndTheViewStays) {
    const int16_t slot = bilevelPage(100, 100, checker);
    view->sethBmp(slot);
    // 40 lies above the last slot number, 32, and is refused before the shown page is unloaded.
    view->sethBmp(40);
    EXPECT_EQ(view->InternalErrorNr(), -11);
    EXPECT_EQ(view->hBmp(), slot);
}

} // namespace
} // namespace tvx::kvscan::test
