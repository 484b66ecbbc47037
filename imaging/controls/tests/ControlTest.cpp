// The viewer as a control: deferred refreshes and scrolls, the dispatch
// table, the command properties, bitmaps and clipboard copies, the debug
// dump, the exported paint functions.

#include "ViewerFixture.h"

#include "imaging/controls/annotations/AnnotationEdit.h"
#include "imaging/controls/view/ViewerPrinting.h"
#include "imaging/include/kvscan_display.h"
#include "platform/errors/NumberedError.h"
#include "testsupport/TempDir.h"

#include <QClipboard>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tvx::kvscan::test {
namespace {

// Black at x = 0, 4, 8 and so on, the same in each row, so a test that uses it can tell columns
// apart but not rows.
bool stripes(int x, int) {
    return x % 4 == 0;
}

// Counts the recorded signals whose first argument equals the action number; signals with other
// numbers do not disturb the count.
int countOf(const QSignalSpy& spy, int action) {
    int n = 0;
    for (const auto& a : spy) {
        n += a.at(0).toInt() == action;
    }
    return n;
}

// Hidden bars are passed over, so null means that no bar of this orientation is showing, even if
// the view has one.
QScrollBar* visibleBar(KVView& v, Qt::Orientation o) {
    for (QScrollBar* b : v.findChildren<QScrollBar*>()) {
        if (b->orientation() == o && b->isVisible()) {
            return b;
        }
    }
    return nullptr;
}

TEST_F(ViewerTest, PagesTurnedBeforeAPaintAreRenderedOnceAtThePaint) {
    // Setting a page only marks the display; the window's paint renders it,
    // so pages turned faster than the window paints cost no rendering.
    const int16_t first = bilevelPage(800, 600, stripes);
    view->sethBmp(first);
    // The second pattern differs from the stripes of the first page, so a picture still showing
    // the first page would fail the comparison below.
    const int16_t second =
        bilevelPage(800, 600, [](int x, int y) { return (x / 3 + y / 5) % 2 == 0; });
    view->sethBmp(second);
    // The mark has to be still set here: had setting the page rendered it at once, it would
    // already be zero before any event was processed.
    EXPECT_NE(usedSlot(second)->DisplayDirty, 0);
    QApplication::processEvents();
    EXPECT_EQ(usedSlot(second)->DisplayDirty, 0);
    const QImage shot = picture();
    const int zw = view->ImageWidth();
    const int zh = view->ImageHeight();
    // Every seventh pixel in both directions is compared, which keeps the test quick and still
    // covers the whole zoomed page.
    for (int y = 0; y < zh; y += 7) {
        for (int x = 0; x < zw; x += 7) {
            ASSERT_EQ(shot.pixel(x, y), expectedBilevel(second, zw, zh, x, y)) << x << "," << y;
        }
    }
}

// A frame made anew (the first paint, a resize) shows what a paint into the
// frame already made shows: the page, and black where the page does not
// reach.
TEST_F(ViewerTest, ANewFrameShowsThePageAndBlackBesideIt) {
    const int16_t slot = bilevelPage(800, 600, stripes);
    view->sethBmp(slot);
    // The two sizes differ in width and height, so the second pass needs a new frame rather than
    // the one from the first.
    for (const QSize size : {QSize(400, 300), QSize(520, 260)}) {
        SCOPED_TRACE(size.width());
        view->resize(size);
        QApplication::processEvents();
        const QImage fresh = picture();
        const int zw = view->ImageWidth();
        const int zh = view->ImageHeight();
        for (int y = 0; y < size.height(); y += 5) {
            for (int x = 0; x < size.width(); x += 5) {
                const QRgb expected =
                    x < zw && y < zh ? expectedBilevel(slot, zw, zh, x, y) : qRgb(0, 0, 0);
                ASSERT_EQ(fresh.pixel(x, y), expected) << x << "," << y;
            }
        }
        // A second paint at the same size goes into the frame that already exists and has to give
        // the same picture, pixel for pixel.
        view->update();
        QApplication::processEvents();
        EXPECT_EQ(picture(), fresh);
    }
}

TEST_F(ViewerTest, TenQuickResizesRefreshOnce) {
    view->sethBmp(bilevelPage(800, 600, stripes));
    QApplication::processEvents();
    // The spies start after the first paint, so the notices from loading the page are not counted.
    QSignalSpy changed(view.get(), &KVView::Changed);
    QSignalSpy widthChanged(view.get(), &KVView::ResizeHorizontal);
    for (int i = 0; i < 10; ++i) {
        view->resize(300 + 10 * i, 250);
    }
    QApplication::processEvents();
    QApplication::processEvents(); // the refresh's own paint notice
    // The ten resizes are handled together in one refresh notice, number 9, while ResizeHorizontal
    // is sent for each of them.
    EXPECT_EQ(countOf(changed, 9), 1);
    EXPECT_EQ(widthChanged.count(), 10);
    // The display slot was made anew for the last size.
    const ImageSlot* page = usedSlot(view->hBmp());
    const ImageSlot* display = usedSlot(page->DisplaySlot);
    QScrollBar* vertical = visibleBar(*view, Qt::Vertical);
    // The last width is 300 + 10 * 9 = 390; a vertical bar, when one shows, takes its own width
    // away from the display slot.
    EXPECT_EQ(display->Width, 390 - (vertical != nullptr ? vertical->width() : 0));
}

TEST_F(ViewerTest, APageStepIsOneThirtySecondOfTheRangeAndEndsWithViewMoved) {
    view->sethBmp(bilevelPage(1000 + 400, 2000, stripes));
    // The page has to be wider than the view at this zoom, or there would be no horizontal bar to
    // step.
    view->setFitImage(100);
    view->setImageLeft(0);
    QApplication::processEvents();
    QScrollBar* bar = visibleBar(*view, Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    const int range = bar->maximum();
    QSignalSpy changed(view.get(), &KVView::Changed);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    // The step is rounded up: a range of 1000 gives 1031 / 32 = 32, where plain division would
    // give 31. The start at 0 makes the new position equal to the step.
    EXPECT_EQ(view->ImageLeft(), (range + 31) / 32);
    EXPECT_EQ(countOf(changed, 1), 1);
}

TEST_F(ViewerTest, DoubleSizeShowsThePageAtOneToOne) {
    const int16_t slot = bilevelPage(1000, 800, stripes);
    view->sethBmp(slot);
    view->setFitImage(200);
    // The reported width doubles to 2000, but the display slot checked below is zoomed only to the
    // page's own 1000 pixels.
    EXPECT_EQ(view->ImageWidth(), 2000);
    // The display slot takes the view area's size when the window paints.
    QApplication::processEvents();
    const ImageSlot* display = usedSlot(usedSlot(slot)->DisplaySlot);
    EXPECT_EQ(display->ZoomedWidth, 1000);
    QScrollBar* bar = visibleBar(*view, Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    // The scroll range follows the display slot's zoomed width, not ImageWidth: a display 380 wide
    // leaves 620 positions to scroll.
    EXPECT_EQ(bar->maximum(), 1000 - display->Width);
}

TEST_F(ViewerTest, ImageLeftIsClampedOnlyWhileAutoPaintIsOn) {
    view->sethBmp(bilevelPage(1000, 1000, stripes));
    view->setFitImage(100);
    QScrollBar* bar = visibleBar(*view, Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    view->setImageLeft(5000);
    // With automatic painting on, 5000 is cut to the last position the bar allows.
    EXPECT_EQ(view->ImageLeft(), bar->maximum());
    view->setAutoPaint(0);
    view->setImageLeft(5000);
    // With automatic painting off the value is kept as given, even though it lies beyond the end
    // of the bar.
    EXPECT_EQ(view->ImageLeft(), 5000);
}

TEST_F(ViewerTest, OrientationTurnsThePageAndOddAnglesAreIgnored) {
    view->sethBmp(bilevelPage(300, 100, stripes));
    QSignalSpy changed(view.get(), &KVView::Changed);
    view->setOrientation(45);
    // An angle of 45 is refused without an error and leaves the orientation at 0.
    EXPECT_EQ(view->Orientation(), 0);
    view->setOrientation(90);
    // A quarter turn swaps the page's sides, 300 x 100 becoming 100 x 300, so the bitmap itself is
    // turned and not just its view.
    EXPECT_EQ(view->BitmapWidth(), 100);
    EXPECT_EQ(view->BitmapHeight(), 300);
    // One notice for two calls: the refused angle sends none with this number.
    EXPECT_EQ(countOf(changed, 3), 1);
}

// Turned while it fits the view's width, the page shows from its top left
// corner, whichever way it turns and wherever the user had scrolled.
TEST_F(ViewerTest, TurnedInFitWidthThePageShowsFromItsTop) {
    for (const short angle : {90, 270, 180}) {
        SCOPED_TRACE(angle);
        // The angle is set back before a new page is loaded, so each pass turns from an upright
        // start.
        view->setOrientation(0);
        // Taller than the view at its width, either way round.
        view->sethBmp(bilevelPage(2000, 2400, stripes));
        view->setFitImage(-1);
        QApplication::processEvents();
        view->setImageTop(400);
        QApplication::processEvents();
        // The page must really be scrolled before the turn, or the checks for 0 below would pass
        // without proving anything.
        ASSERT_GT(view->ImageTop(), 0);
        view->setOrientation(angle);
        QApplication::processEvents();
        EXPECT_EQ(view->ImageTop(), 0);
        EXPECT_EQ(view->ImageLeft(), 0);
        // The bar is checked as well as the property, since the two could disagree; without a
        // visible bar there is nothing to compare.
        if (QScrollBar* bar = visibleBar(*view, Qt::Vertical)) {
            EXPECT_EQ(bar->value(), 0);
        }
    }
}

TEST_F(ViewerTest, ImageFormatKeepsTheJpegQualityAsSaveFormat) {
    view->setImageFormat(450);
    // The value read is not the value written: 450 comes back as 10, and 260 below as 4.
    EXPECT_EQ(view->ImageFormat(), 10);
    view->setImageFormat(260);
    EXPECT_EQ(view->ImageFormat(), 4);
    EXPECT_EQ(view->Revisions(), -1);
}

TEST_F(ViewerTest, DispatchNumbersReachTheMembersAndRefuseTheWrongAccess) {
    const int16_t slot = bilevelPage(200, 100, stripes);
    // Numbers stand for members here: 1 sets the page as sethBmp does, 4 reads the bitmap width
    // and 16 is the image format, with the same conversion from 450 to 10.
    view->setPropertyByDispid(1, slot);
    EXPECT_EQ(view->propertyByDispid(4).toInt(), 200);
    EXPECT_EQ(view->propertyByDispid(1).toInt(), slot);
    view->setPropertyByDispid(16, 450);
    EXPECT_EQ(view->propertyByDispid(16).toInt(), 10);
    EXPECT_EQ(view->propertyByDispid(56, 3).toInt(), 0); // ValueList(3)
    QSignalSpy changed(view.get(), &KVView::Changed);
    // Writing to this number sends Changed with the written value as its argument. The spy is made
    // just before, so the earlier property writes are not counted.
    view->setPropertyByDispid(46, 42); // FireChangeEvent
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 42);
    // Gives the number of the error the call raised, or 0 when it raised none. An exception of
    // another type is not caught and fails the test.
    const auto errorOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const tvx::errors::NumberedError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf([&] { view->propertyByDispid(22); }), 394);      // StartDoc is write-only
    EXPECT_EQ(errorOf([&] { view->setPropertyByDispid(4, 1); }), 383); // BitmapWidth read-only
    // The cast makes the code negative, -2147352573, which is how a signed 32-bit error number
    // holds it.
    EXPECT_EQ(errorOf([&] { view->propertyByDispid(99); }), int32_t(0x80020003u));
    EXPECT_EQ(view->eventByDispid(7).name(), QByteArray("Changed"));
    EXPECT_EQ(view->eventByDispid(-607).name(), QByteArray("MouseUp"));
    // The default value is Filename.
    EXPECT_TRUE(view->propertyByDispid(0).toString().isEmpty());
}

TEST_F(ViewerTest, PrintCommandsWithoutAPrintEngineReportNoJob) {
    // The library installs its print engine; this is the viewer without one.
    tvx::kvscan::view::ViewerPrintBackend* engine = tvx::kvscan::view::viewerPrintBackend();
    // The engine is shared by the whole process, so the old one is put back at the end. The checks
    // between are EXPECT and not ASSERT, because a failing ASSERT would return before that.
    tvx::kvscan::view::setViewerPrintBackend(nullptr);
    view->setStartDoc(0);
    EXPECT_EQ(view->InternalErrorNr(), -303);
    view->setPrintImage(40);
    EXPECT_EQ(view->InternalErrorNr(), -11);
    tvx::kvscan::view::setViewerPrintBackend(engine);
}

TEST_F(ViewerTest, ImportedBitmapGetsItsWhiteBorderRows) {
    QImage bitmap(100, 50, QImage::Format_Mono);
    // The fill uses index 1, and the colour table set next makes that index white and index 0
    // black.
    bitmap.fill(1);
    bitmap.setColor(0, qRgb(0, 0, 0));
    bitmap.setColor(1, qRgb(255, 255, 255));
    bitmap.setPixel(7, 0, 0); // black
    const int handle = KVView::createBitmapHandle(bitmap);
    view->setBorderSize(10);
    view->sethBitmapImport(handle);
    // The handle is deleted before the page is examined, so the slot must hold its own copy of the
    // pixels.
    KVView::deleteBitmapHandle(handle);
    const int slot = view->hBmp();
    ASSERT_GT(slot, 0);
    const ImageSlot* s = usedSlot(slot);
    EXPECT_EQ(s->Width, 100);
    // The 50 bitmap rows and 10 border rows make 60. The border comes first, so the black pixel of
    // bitmap row 0 is found in row 10.
    EXPECT_EQ(s->Height, 60);
    EXPECT_EQ(s->BorderRows, 10);
    // The import uses the border size up: it reads 0 afterwards.
    EXPECT_EQ(view->BorderSize(), 0);
    EXPECT_EQ(view->DPIHorizontal(), 90);
    EXPECT_TRUE(pageBit(slot, 7, 10));
    EXPECT_FALSE(pageBit(slot, 7, 9));
    // Pixels 7 and 8 lie on either side of a byte boundary, so a bit order or offset that is wrong
    // would show here.
    EXPECT_FALSE(pageBit(slot, 8, 10));
    // A handle that names no bitmap changes nothing.
    view->sethBitmapImport(12345);
    EXPECT_EQ(view->hBmp(), slot);
}

TEST_F(ViewerTest, CopiedAreaStartsAtTheByteBoundary) {
    const int16_t slot = bilevelPage(300, 200, stripes);
    view->sethBmp(slot);
    QApplication::processEvents();
    view->setMouseMode(2);
    short asked = 0;
    // The action is passed by reference: the handler notes what the view asks, then answers
    // through the same variable.
    QObject::connect(view.get(), &KVView::PrintNotify, [&](short& action) {
        asked = action;
        action = 1; // copy
    });
    QApplication::clipboard()->clear();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(3, 10));
    QTest::mouseMove(view.get(), QPoint(8, 15));
    QTest::mouseMove(view.get(), QPoint(12, 20));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(12, 20));
    EXPECT_EQ(asked, 10);
    const QImage copy = QApplication::clipboard()->image();
    ASSERT_FALSE(copy.isNull());
    // The drag covers x 3 to 12; the left edge goes down to 0 and the right edge up to 16, both
    // multiples of 8. The height stays at the 10 rows dragged.
    EXPECT_EQ(copy.size(), QSize(16, 10));
    for (int x = 0; x < 16; ++x) {
        // Stripes look the same in each row, so this comparison checks the columns, starting from
        // page column 0.
        EXPECT_EQ(copy.pixel(x, 0) == qRgb(0, 0, 0), pageBit(slot, x, 11)) << x;
    }
    EXPECT_EQ(view->MouseMode(), 2);
}

TEST_F(ViewerTest, PixelEditRegionsShowTheUnchangedPageWhereverTheyAreMoved) {
    const int16_t slot = bilevelPage(300, 200, [](int x, int y) { return (x + y) % 3 == 0; });
    view->sethBmp(slot);
    QApplication::processEvents();
    view->setMouseMode(17);
    // This drag makes a region from (40, 40) to (80, 70); the page then has a PixelEditSource,
    // which the check below requires before the move.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(view.get(), QPoint(60, 60));
    QTest::mouseMove(view.get(), QPoint(80, 70));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(80, 70));
    ASSERT_NE(usedSlot(slot)->PixelEditSource, 0);
    view->setMouseMode(8);
    QSignalSpy changed(view.get(), &KVView::Changed);
    // The press is inside the region, and the drag goes 20 pixels right, so the region's left edge
    // moves from 40 to 60.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(60, 55));
    QTest::mouseMove(view.get(), QPoint(70, 55));
    QTest::mouseMove(view.get(), QPoint(80, 55));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(80, 55));
    EXPECT_EQ(countOf(changed, 10), 1);
    annotations::EntryHeader h;
    ASSERT_TRUE(annotations::readAnnotationHeader(slot, 10, h));
    EXPECT_EQ(h.left, 60);
    // Moving changes where the region lies, not where its pixels come from: the source stays at
    // 40.
    EXPECT_EQ(h.sourceX, 40);
    // Outside the region the page is white; inside it shows the source area.
    EXPECT_FALSE(pageBit(slot, 10, 10));
    for (int x = 0; x < 40; ++x) {
        // Page column 60 shows source column 40: (40 + 50) % 3 is 0, so it is black. Unmoved
        // pixels would differ, as (60 + 50) % 3 is 2.
        EXPECT_EQ(pageBit(slot, 60 + x, 50), (40 + x + 50) % 3 == 0) << x;
    }
    QApplication::processEvents();
    keepScreenshot(picture(), "viewer-pixel-edit.png");
}

TEST_F(ViewerTest, HiddenAnnotationsStillShowThePencil) {
    const int16_t slot = bilevelPage(300, 200, [](int, int) { return false; });
    annotations::addAnnotation(slot, 3, 100, 100, 150, 150, {});
    view->sethBmp(slot);
    view->setHideAnnotations(true);
    QApplication::processEvents();
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-hidden-annotations.png");
    // The point lies inside the box, so white here means that the box was not drawn.
    EXPECT_EQ(shot.pixel(120, 120), 0xFFFFFFFFu);
    EXPECT_NE(shot.pixel(15, 15), 0xFFFFFFFFu); // the pencil
}

TEST_F(ViewerTest, HighlighterTurnsWhiteYellowAndLeavesBlackBlack) {
    const int16_t slot = bilevelPage(300, 200, [](int x, int) { return x >= 150; });
    annotations::addAnnotation(slot, 5, 100, 50, 200, 100, {});
    view->sethBmp(slot);
    QApplication::processEvents();
    const QImage shot = picture();
    // The highlighter spans x 100 to 200 while the page turns black at 150, so one annotation
    // covers both cases: 120 is on white and 170 on black.
    EXPECT_EQ(shot.pixel(120, 70), qRgb(255, 255, 0));
    EXPECT_EQ(shot.pixel(170, 70), qRgb(0, 0, 0));
}

TEST_F(ViewerTest, PaintExportsCheckTheirSlotAndWindow) {
    const int16_t slot = bilevelPage(100, 100, stripes);
    EXPECT_EQ(KVPaintImage(31, view.get()), -11); // a slot not in use
    EXPECT_EQ(KVPaintImage(0, view.get()), 1);
    // Any address will do for a pointer that is not a registered window; it is refused with -3.
    int stranger = 0;
    EXPECT_EQ(KVPaintBlack(&stranger), -3);
    view->sethBmp(slot);
    // The same slot and window succeed once both are known, so the refusals above come from the
    // arguments.
    EXPECT_EQ(KVPaintImage(slot, view.get()), 1);
}

TEST_F(ViewerTest, TestDumpWritesAPrivateFileAndFollowsNoLink) {
    tvx::test::TempDir tmp("kvview-dump");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The temporary folder is redirected for this test, so the dump lands under a directory of its
    // own.
    qputenv("TMPDIR", QByteArray::fromStdString(tmp.path().string()));
    const std::filesystem::path folder = tmp / ("kvscan-" + std::to_string(getuid()));
    std::filesystem::create_directory(folder);
    // The dump's folder is made beforehand with access for its owner alone, and its name holds the
    // user's id.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::filesystem::path victim = tmp / "victim.txt";
    { std::ofstream(victim) << "keep me"; }
    // A link with the dump's file name points to another file. Writing through it would replace
    // that file's text.
    std::filesystem::create_symlink(victim, folder / "KVSCAN_DUMP.DAT");
    view->setTestDump(0);
    // The variable is restored before the first ASSERT, which could otherwise leave the function
    // with the redirected value. A null array means it was not set at all, unlike one set to an
    // empty text.
    if (oldTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTmp);
    }
    EXPECT_EQ(tvx::test::TempDir::read(victim), "keep me");
    const std::filesystem::path dump = folder / "KVSCAN_DUMP.DAT";
    // The link has to be gone, with an ordinary file in its place.
    ASSERT_FALSE(std::filesystem::is_symlink(dump));
    EXPECT_EQ(std::filesystem::file_size(dump), 65536u + 4u);
    struct stat st {};
    ASSERT_EQ(::stat(dump.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
} // namespace tvx::kvscan::test

#include "imaging/controls/transfer/PageTransfer.h"

namespace tvx::kvscan::test {
namespace {

TEST_F(ViewerTest, ColourBitmapsKeepTheirColoursInA24BitSlot) {
    struct Case {
        uint16_t pixel555;
        QRgb expected;
    };
    // Each primary in the 15-bit pixel takes five bits, so 0x7C00 is full red and 0x001F full
    // blue; a full 31 has to become 255.
    const Case cases[] = {{0x7FFF, qRgb(255, 255, 255)},
                          {0x001F, qRgb(0, 0, 255)},
                          {0x7C00, qRgb(255, 0, 0)},
                          {0x0000, qRgb(0, 0, 0)}};
    for (const Case& c : cases) {
        QImage bitmap(3, 2, QImage::Format_RGB555);
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(bitmap.scanLine(y));
            for (int x = 0; x < 3; ++x) {
                row[x] = c.pixel555;
            }
        }
        const int16_t slot = transfer::bitmapToImageSlot(bitmap, -1, false);
        ASSERT_GT(slot, 0);
        const ImageSlot* s = usedSlot(slot);
        // Two bitmap rows give three slot rows: row 1 still holds the colour and row 2 is a white
        // border row.
        EXPECT_EQ(s->Height, 3);
        // Three bytes per pixel, so this is the second pixel of the row. The bytes run blue,
        // green, red, hence the reversed order in qRgb.
        const uint8_t* p = slotRowFromTop(*s, 1) + 3;
        EXPECT_EQ(qRgb(p[2], p[1], p[0]), c.expected) << std::hex << c.pixel555;
        const uint8_t* border = slotRowFromTop(*s, 2);
        EXPECT_EQ(qRgb(border[2], border[1], border[0]), qRgb(255, 255, 255));
        FreeImageSlot(slot, false);
    }
}

TEST_F(ViewerTest, PastingIsCutToThePagesLastRow) {
    const int16_t target = bilevelPage(100, 100, [](int, int) { return false; });
    const int16_t source = bilevelPage(20, 20, [](int, int y) { return y >= 16; });
    EXPECT_EQ(transfer::pasteImageSlot(target, source, 0, 95), 1);
    for (int y : {95, 96, 99}) {
        // Only rows 95 to 99 exist from the paste position down. They match the source's last five
        // rows, 15 to 19: row 95 is white, and row 96 starts the black that begins at source row
        // 16.
        EXPECT_EQ(pageBit(target, 3, y), y >= 96) << y;
    }
    const int16_t colour = colourPage(10, 10, [](int, int) { return qRgb(1, 2, 3); });
    EXPECT_EQ(transfer::pasteImageSlot(colour, source, 0, 0), -3); // depths differ
}

} // namespace
} // namespace tvx::kvscan::test

#include "imaging/controls/annotations/AnnotationDrawing.h"

namespace tvx::kvscan::test {
namespace {

TEST_F(ViewerTest, PrintedAnnotationsNeedNoPageInTheViewer) {
    const int16_t slot = bilevelPage(200, 100, [](int, int) { return false; });
    annotations::addAnnotation(slot, 3, 10, 10, 50, 50, {});   // black box
    annotations::addAnnotation(slot, 16, 60, 10, 90, 50, {});  // zone: screen only
    annotations::addAnnotation(slot, 7, 100, 20, 180, 20, {}); // line: black on paper
    // A default state with no page loaded: the slot to draw is handed over as an argument instead.
    const view::ViewerState nothingShown;
    QImage paper(200, 100, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        annotations::drawAnnotations(nothingShown, p, slot, 200, 100, 0, 0, true);
    }
    EXPECT_EQ(paper.pixel(30, 30), qRgb(0, 0, 0));
    // The point is on the left edge of the zone's box, where a frame would be drawn.
    EXPECT_EQ(paper.pixel(60, 30), qRgb(255, 255, 255)); // no zone frame
    EXPECT_EQ(paper.pixel(140, 20), qRgb(0, 0, 0));
    EXPECT_EQ(paper.pixel(5, 5), qRgb(255, 255, 255)); // no pencil on paper
}

TEST_F(ViewerTest, NoteTextsAreDrawnFromCodePage1252) {
    // A text entry (font height 40) holding the euro sign and S with caron
    // as stored, drawn as Qt draws the same characters itself.
    const int16_t slot = bilevelPage(200, 100, [](int, int) { return false; });
    // Two bytes come before the text, 40 and then zero. In code page 1252 the text bytes 0x80 and
    // 0x8A are U+20AC and U+0160.
    QByteArray data(2, '\0');
    data[0] = 40;
    data.append("\x80\x8A");
    annotations::addAnnotation(slot, 18, 10, 10, 190, 90, data);
    const view::ViewerState nothingShown;
    QImage drawn(200, 100, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        annotations::drawAnnotations(nothingShown, p, slot, 200, 100, 0, 0, true);
    }
    QImage expected(200, 100, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        // A QRect made from two points includes both corners, so this box is 181 x 81 pixels.
        p.setClipRect(QRect(QPoint(10, 10), QPoint(190, 90))); // a note keeps to its box
        p.setFont(annotations::annotationFont(40));
        p.setPen(QColor(0, 0, 127));
        p.drawText(QRect(QPoint(10, 10), QPoint(190, 90)),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QStringLiteral("\u20AC\u0160"));
    }
    // Whole pictures are compared, so font, colour, position and clipping must all agree, not just
    // the characters.
    EXPECT_TRUE(drawn == expected);
}

} // namespace
} // namespace tvx::kvscan::test

namespace tvx::kvscan::test {
namespace {

TEST_F(ViewerTest, ANoteRunsAlongATurnedPage) {
    const int16_t slot = bilevelPage(300, 200, [](int, int) { return false; });
    view->sethBmp(slot);
    // The note's box lies across the page as loaded: wide and low.
    annotations::addAnnotation(slot, 6, 10, 10, 290, 90, QByteArray("WIDE NOTE"));
    view->setOrientation(90);
    QApplication::processEvents();
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-turned-note.png");
    // The rectangle starts empty and grows by each pixel in the text's exact colour, ending as the
    // bounds of the ink. Blended edge pixels are not counted.
    QRect ink;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 40; x < shot.width(); ++x) { // past the pencil mark
            if (shot.pixel(x, y) == qRgb(0, 0, 127)) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width()); // the line of text runs down the turned page
}

} // namespace
} // namespace tvx::kvscan::test
