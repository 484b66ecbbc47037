// The mouse modes driven as a user does: drags that add, move and delete
// annotations, measure, erase and crop, with the events they fire.

#include "ViewerFixture.h"

#include "imaging/controls/annotations/AnnotationEdit.h"
#include "imaging/core/annotations/AnnotationBlock.h"
#include "platform/bytes/LittleEndian.h"

#include <QPainter>
#include <QSignalSpy>

namespace tvx::kvscan::test {
namespace {

// Pixel rule for bilevelPage in which true stands for black, so false at each point gives a white
// page.
bool blank(int, int) {
    return false;
}

// Sends one press, two moves and one release, so the view sees the band pass its midpoint before
// the end point: from (40, 30) to (100, 80) the first move is at (70, 55).
void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// The block starts with a 10-byte header, with a 16-bit length at offset 0 and the 16-bit entry
// count read here at offset 8. The first entry therefore begins at offset 10, the value the tests
// hand to readAnnotationHeader and noteText. The slot must be in use.
int entryCount(int slot) {
    const ImageSlot* s = usedSlot(slot);
    // A page without annotations may have no block at all, which counts as 0 entries.
    if (s->AnnotationBlock == nullptr) {
        return 0;
    }
    return le::i16(globalLock(s->AnnotationBlock) + 8);
}

// A test loads a page, sets a mouse mode by its number, sends mouse events to the view and then
// looks at the signals fired, the slot's annotation block or its pixels.
class MouseModeTest : public ViewerTest {
  protected:
    // A 300 x 200 white page shown at 1:1, so client and page points agree.
    int16_t showBlankPage() {
        const int16_t slot = bilevelPage(300, 200, blank);
        view->sethBmp(slot);
        // Runs the events already posted, so that work left to the event loop is done before a
        // test starts to drag.
        QApplication::processEvents();
        EXPECT_EQ(view->ImageWidth(), 300);
        return slot;
    }
};

// Mode 3 stores an entry of kind 3 spanning the press and release points; a plain click or a band
// without width must leave the block as it was.
TEST_F(MouseModeTest, BlackBoxDragAddsAnEntryAndPaintsIt) {
    const int16_t slot = showBlankPage();
    view->setMouseMode(3);
    QSignalSpy annotationsChanged(view.get(), &KVView::AnnotationsChanged);
    QSignalSpy mouseUp(view.get(), &KVView::MouseUp);
    // A click without a move adds nothing.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(entryCount(slot), 0);
    drag(view.get(), QPoint(40, 30), QPoint(100, 80));
    EXPECT_EQ(entryCount(slot), 1);
    EXPECT_EQ(view->AnnotationsChangedFlag(), 1);
    EXPECT_EQ(annotationsChanged.count(), 1);
    // The click counts too: MouseUp fires for it although it added no entry, while
    // AnnotationsChanged fired for the drag alone.
    EXPECT_EQ(mouseUp.count(), 2);
    annotations::EntryHeader h;
    ASSERT_TRUE(annotations::readAnnotationHeader(slot, 10, h));
    EXPECT_EQ(h.kind, 3);
    EXPECT_EQ(QRect(QPoint(h.left, h.top), QPoint(h.right, h.bottom)),
              QRect(QPoint(40, 30), QPoint(100, 80)));
    QApplication::processEvents();
    const QImage shot = picture();
    keepScreenshot(shot, "viewer-black-box.png");
    // (70, 55) is the middle of the box, (40 + 100) / 2 and (30 + 80) / 2; (150, 150) lies outside
    // it and must still show the white page.
    EXPECT_EQ(shot.pixel(70, 55), 0xFF000000u);
    EXPECT_EQ(shot.pixel(150, 150), 0xFFFFFFFFu);
    // A band that shares its x adds nothing.
    drag(view.get(), QPoint(120, 30), QPoint(120, 90));
    EXPECT_EQ(entryCount(slot), 1);
}

// Zone numbers follow the order in the block, so removing the first zone turns number 2 into
// number 1. The event has to carry the number the deleted zone had before that.
TEST_F(MouseModeTest, DeletingTheFirstZoneReportsItAndRenumbersTheRest) {
    const int16_t slot = showBlankPage();
    view->setMouseMode(16);
    QSignalSpy zones(view.get(), &KVView::ZoneChanged);
    drag(view.get(), QPoint(10, 10), QPoint(60, 40));
    drag(view.get(), QPoint(150, 100), QPoint(220, 160));
    ASSERT_EQ(zones.count(), 2);
    EXPECT_EQ(zones.at(1).at(0).toInt(), 1); // created
    EXPECT_EQ(zones.at(1).at(1).toInt(), 2); // the second zone
    // Argument 4 is the zone's width, 220 - 150 = 70.
    EXPECT_EQ(zones.at(1).at(4).toInt(), 70);
    view->setMouseMode(9);
    // (30, 20) lies in the first zone, 10 to 60 by 10 to 40, and well away from the second.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_EQ(zones.count(), 3);
    const QList<QVariant> deleted = zones.at(2);
    // Argument 0 tells what happened, 1 for created and 2 for deleted; argument 1 is the zone
    // number.
    EXPECT_EQ(deleted.at(0).toInt(), 2);
    EXPECT_EQ(deleted.at(1).toInt(), 1);
    EXPECT_EQ(entryCount(slot), 1);
    EXPECT_EQ(annotations::zoneNumberOf(slot, 10), 1); // the former second zone
}

// The drag spans 3 pixels across and 4 down, so the distance is the root of 9 + 16, which is 5.
// The mode drops back to 0 after one measurement.
TEST_F(MouseModeTest, MeasuringReportsThePageDistance) {
    showBlankPage();
    view->setMouseMode(14);
    // Starts at -1, so an event that does not come cannot pass for a distance.
    int got = -1;
    QObject::connect(view.get(), &KVView::EditDistance, [&](int& d) { got = d; });
    drag(view.get(), QPoint(10, 10), QPoint(13, 14));
    EXPECT_EQ(got, 5);
    EXPECT_EQ(view->MouseMode(), 0);
}

// Columns run from the left edge up to but not including the right one, 16 to 39. Rows are shifted
// by one: the top row 10 stays black and the bottom row 20 is whitened, so rows 11 to 20 go.
TEST_F(MouseModeTest, EraseWhitensTheRowsBelowTheBandsTopEdge) {
    const int16_t slot = bilevelPage(300, 200, [](int, int) { return true; });
    view->sethBmp(slot);
    view->setMouseMode(13);
    QSignalSpy changed(view.get(), &KVView::Changed);
    drag(view.get(), QPoint(16, 10), QPoint(40, 20));
    for (int y : {10, 11, 20, 21}) {
        EXPECT_EQ(pageBit(slot, 20, y), y == 10 || y == 21) << y;
    }
    EXPECT_TRUE(pageBit(slot, 15, 15));
    EXPECT_FALSE(pageBit(slot, 16, 15));
    EXPECT_FALSE(pageBit(slot, 39, 15));
    EXPECT_TRUE(pageBit(slot, 40, 15));
    // Changed also fires with other codes, so the loop accepts code 10 at any position in the
    // list.
    bool ten = false;
    for (const auto& a : changed) {
        ten |= a.at(0).toInt() == 10;
    }
    EXPECT_TRUE(ten);
}

// Crop keeps the band and whitens what lies outside it. The probes are one pixel inside, one to
// the left, one above and the page's last pixel at the bottom right.
TEST_F(MouseModeTest, CropOnAColourPageWhitensPixelsInsteadOfBits) {
    const int16_t slot = colourPage(200, 100, [](int, int) { return qRgb(10, 20, 30); });
    view->sethBmp(slot);
    view->setMouseMode(12);
    drag(view.get(), QPoint(20, 20), QPoint(60, 50));
    const ImageSlot* s = usedSlot(slot);
    const auto px = [&](int x, int y) {
        // A pixel takes 3 bytes stored blue first, hence the factor 3 and the reversed order
        // handed to qRgb.
        const uint8_t* p = slotRowFromTop(*s, y) + 3 * x;
        return qRgb(p[2], p[1], p[0]);
    };
    EXPECT_EQ(px(30, 30), qRgb(10, 20, 30));
    EXPECT_EQ(px(10, 30), qRgb(255, 255, 255));
    EXPECT_EQ(px(199, 99), qRgb(255, 255, 255));
    EXPECT_EQ(px(30, 5), qRgb(255, 255, 255));
    EXPECT_EQ(view->MouseMode(), 0);
}

// The block's length is an unsigned 16-bit field, so an edit that would take it past 65,535 must
// be refused whole: addAnnotation returns 0, replaceNoteText returns false, and count and length
// stay.
TEST_F(MouseModeTest, ABlockNeverGrowsPastItsLengthField) {
    const int16_t slot = showBlankPage();
    QByteArray text(60000, 'x');
    ASSERT_NE(annotations::addAnnotation(slot, 6, 1, 1, 50, 50, text), 0u);
    // 60,022 bytes now; another 6,000-byte note would pass 65,535.
    EXPECT_EQ(annotations::addAnnotation(slot, 6, 1, 1, 50, 50, QByteArray(6000, 'y')), 0u);
    EXPECT_EQ(entryCount(slot), 1);
    // Replacing the text would need 10 + 12 + 65,530 = 65,552 bytes, again too many.
    EXPECT_FALSE(annotations::replaceNoteText(slot, 10, QByteArray(65530, 'z')));
    // Block header, entry header and the first text: 60,022, unchanged by both refusals.
    EXPECT_EQ(le::u16(globalLock(usedSlot(slot)->AnnotationBlock)), 10 + 12 + 60000);
}

// The page follows the mouse, so the offsets move the opposite way: 50 pixels to the left take
// ImageLeft from 300 to 350, 40 upwards take ImageTop from 300 to 340.
TEST_F(MouseModeTest, RightButtonPansThePage) {
    const int16_t slot = bilevelPage(1000, 1000, blank);
    view->sethBmp(slot);
    view->setFitImage(100);
    view->setImageLeft(300);
    view->setImageTop(300);
    QSignalSpy changed(view.get(), &KVView::Changed);
    QTest::mousePress(view.get(), Qt::RightButton, {}, QPoint(200, 150));
    // In a move event the held button belongs in the buttons state, while the event's own button
    // is NoButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 110), QPointF(150, 110), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::RightButton, {}, QPoint(150, 110));
    EXPECT_EQ(view->ImageLeft(), 350);
    EXPECT_EQ(view->ImageTop(), 340);
    bool moved = false;
    for (const auto& a : changed) {
        moved |= a.at(0).toInt() == 1;
    }
    EXPECT_TRUE(moved);
}

// The border size sets the height of a band at the page's top, and hDC gives a painter for it.
// Setting hDC back to 0 puts the drawing into the page, here over the top rows, and clears the
// border size.
TEST_F(ViewerTest, DrawingIntoAColourBandKeepsItsColours) {
    const int16_t slot = colourPage(100, 60, [](int, int) { return qRgb(0, 128, 0); });
    view->sethBmp(slot);
    view->setBorderSize(10);
    view->sethDC(1);
    // The painter is reached through the handle and must not be used after sethDC(0).
    QPainter* p = KVView::painterForHandle(view->hDC());
    ASSERT_NE(p, nullptr);
    p->fillRect(0, 0, 20, 5, QColor(200, 0, 0));
    view->sethDC(0);
    EXPECT_EQ(view->BorderSize(), 0);
    EXPECT_EQ(view->hDC(), 0);
    const ImageSlot* s = usedSlot(slot);
    // Pixel (5, 2) is in the red rectangle. Pixel (50, 8) below is in the 10-row band but not
    // drawn on, so it is white, and row 30 keeps the page's green.
    const uint8_t* red = slotRowFromTop(*s, 2) + 3 * 5;
    EXPECT_EQ(qRgb(red[2], red[1], red[0]), qRgb(200, 0, 0));
    const uint8_t* band = slotRowFromTop(*s, 8) + 3 * 50;
    EXPECT_EQ(qRgb(band[2], band[1], band[0]), qRgb(255, 255, 255));
    const uint8_t* below = slotRowFromTop(*s, 30);
    EXPECT_EQ(qRgb(below[2], below[1], below[0]), qRgb(0, 128, 0));
}

} // namespace
} // namespace tvx::kvscan::test

namespace tvx::kvscan::test {
namespace {

// The drag makes a zone 40 wide and 60 high on the turned page. The events give it as on the
// unturned page, 60 by 40, while the block keeps the turned coordinates.
TEST_F(MouseModeTest, ZonesOnATurnedPageAreReportedUnturned) {
    const int16_t slot = bilevelPage(300, 200, blank);
    view->sethBmp(slot);
    view->setOrientation(90);
    QApplication::processEvents();
    ASSERT_EQ(view->BitmapWidth(), 200);
    view->setMouseMode(16);
    QSignalSpy zones(view.get(), &KVView::ZoneChanged);
    drag(view.get(), QPoint(20, 30), QPoint(60, 90));
    ASSERT_EQ(zones.count(), 1);
    const QList<QVariant> created = zones.at(0);
    // Turned back to the page as loaded, the zone is 60 wide and 40 high.
    EXPECT_EQ(created.at(4).toInt(), 60);
    EXPECT_EQ(created.at(5).toInt(), 40);
    view->setMouseMode(8);
    // (40, 60) is the centre of the zone; in mode 8 a double click on it reports the zone with
    // code 4.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(40, 60));
    QApplication::processEvents();
    ASSERT_EQ(zones.count(), 2);
    const QList<QVariant> reported = zones.at(1);
    EXPECT_EQ(reported.at(0).toInt(), 4);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(reported.at(i).toInt(), created.at(i).toInt()) << i;
    }
    // The slot's block is back in the turned page's coordinates.
    annotations::EntryHeader h;
    ASSERT_TRUE(annotations::readAnnotationHeader(slot, 10, h));
    EXPECT_EQ(h.right - h.left, 40);
    EXPECT_EQ(h.bottom - h.top, 60);
}

TEST_F(MouseModeTest, NotesTakeTheirTextFromTheHostAndKeepAnEmptyEdit) {
    const int16_t slot = showBlankPage();
    QString answer = QStringLiteral("Checked 12.3.");
    QStringList offered;
    // The handler answers through the reference argument. It reads answer at the time of the
    // event, so changing that variable later changes the next reply.
    QObject::connect(view.get(), &KVView::EditAnnotation, [&](QString& text) {
        offered << text;
        text = answer;
    });
    view->setMouseMode(6);
    drag(view.get(), QPoint(30, 30), QPoint(200, 120));
    ASSERT_EQ(entryCount(slot), 1);
    EXPECT_EQ(annotations::noteText(slot, 10), QByteArray("Checked 12.3."));
    QApplication::processEvents();
    keepScreenshot(picture(), "viewer-note.png");
    answer.clear();
    view->setMouseMode(8);
    QSignalSpy changed(view.get(), &KVView::AnnotationsChanged);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(100, 60));
    QApplication::processEvents();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(1), QStringLiteral("Checked 12.3."));
    // An edit answered with empty text keeps the entry and stores the empty text; only a newly
    // drawn note is dropped for it.
    EXPECT_EQ(entryCount(slot), 1);
    EXPECT_TRUE(annotations::noteText(slot, 10).isEmpty());
    EXPECT_GE(changed.count(), 1);
    // An empty answer when the note is drawn adds none.
    view->setMouseMode(6);
    drag(view.get(), QPoint(30, 150), QPoint(200, 190));
    EXPECT_EQ(entryCount(slot), 1);
}

TEST_F(MouseModeTest, NoteTextsAreStoredInTheArchiveCodePage) {
    // The euro sign and S with caron lie in code page 1252's range 0x80-0x9F,
    // which Latin-1 does not hold.
    const int16_t slot = showBlankPage();
    QString answer = QStringLiteral("5 \u20AC \u0160");
    QStringList offered;
    QObject::connect(view.get(), &KVView::EditAnnotation, [&](QString& text) {
        offered << text;
        text = answer;
    });
    view->setMouseMode(6);
    drag(view.get(), QPoint(30, 30), QPoint(200, 120));
    ASSERT_EQ(entryCount(slot), 1);
    EXPECT_EQ(annotations::noteText(slot, 10), QByteArray("5 \x80 \x8A"));
    // Editing offers the stored bytes back as the same characters.
    answer = QStringLiteral("\u20AC 7");
    view->setMouseMode(8);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(100, 60));
    QApplication::processEvents();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(1), QStringLiteral("5 \u20AC \u0160"));
    // The space ends the hex escape; a digit directly after \x80 would be read as part of it.
    EXPECT_EQ(annotations::noteText(slot, 10), QByteArray("\x80 7"));
}

} // namespace
} // namespace tvx::kvscan::test

namespace tvx::kvscan::test {
namespace {

TEST_F(MouseModeTest, HitTestsReachAFewPixelsPastTheEdgesAndPreferTheSmallest) {
    const int16_t slot = showBlankPage();
    annotations::addAnnotation(slot, 3, 100, 100, 150, 150, {});
    view->setMouseMode(9); // a click deletes what it hits
    struct Probe {
        QPoint at;
        bool hits;
    };
    // The reach differs by side for the box from 100 to 150: 6 pixels on the left, 5 on the right,
    // 7 above and 3 below. Each pair holds the last point that hits and the first that misses.
    const Probe probes[] = {{{94, 120}, true},   {{93, 120}, false}, {{155, 120}, true},
                            {{156, 120}, false}, {{120, 93}, true},  {{120, 92}, false},
                            {{120, 153}, true},  {{120, 154}, false}};
    for (const Probe& p : probes) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, p.at);
        EXPECT_EQ(entryCount(slot) == 0, p.hits) << p.at.x() << "," << p.at.y();
        // A hit deleted the box, so it is put back for the next probe.
        if (entryCount(slot) == 0) {
            annotations::addAnnotation(slot, 3, 100, 100, 150, 150, {});
        }
    }
    // Inside two boxes the smaller one is taken; of equal ones the earlier.
    annotations::addAnnotation(slot, 4, 90, 90, 200, 190, {});
    // Three boxes now contain (120, 120). Kinds 3 and 5 tie for the smallest and kind 3 comes
    // first in the block, so it is the one deleted.
    annotations::addAnnotation(slot, 5, 100, 100, 150, 150, {});
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(120, 120));
    ASSERT_EQ(entryCount(slot), 2);
    annotations::EntryHeader h;
    ASSERT_TRUE(annotations::readAnnotationHeader(slot, 10, h));
    EXPECT_EQ(h.kind, 4); // the black box went, the white box stays first
}

TEST_F(MouseModeTest, HoverCursorsFollowThePartUnderTheMouse) {
    const int16_t slot = showBlankPage();
    annotations::addAnnotation(slot, 3, 100, 100, 150, 150, {});
    view->setMouseMode(8);
    QTest::mouseMove(view.get(), QPoint(125, 125));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(view.get(), QPoint(99, 125));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(view.get(), QPoint(99, 99));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(view.get(), QPoint(250, 30));
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    // Dragging the right edge resizes the box.
    QTest::mouseMove(view.get(), QPoint(151, 125));
    // The press is 1 pixel right of the edge and the drag moves 10, so the edge goes from 150 to
    // 160 and not to the mouse position 161.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(151, 125));
    QTest::mouseMove(view.get(), QPoint(161, 125));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(161, 125));
    annotations::EntryHeader h;
    ASSERT_TRUE(annotations::readAnnotationHeader(slot, 10, h));
    EXPECT_EQ(h.left, 100);
    EXPECT_EQ(h.right, 160);
    EXPECT_EQ(view->AnnotationsChangedFlag(), 1);
}

} // namespace
} // namespace tvx::kvscan::test
