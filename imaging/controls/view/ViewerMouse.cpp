// What the mouse does in the viewer: the left button by MouseMode (bands,
// zoom, annotations, area copy and print, crop, erase, measure), the right
// button's pan, hover cursors over annotations, and the double click.

#include "imaging/controls/annotations/AnnotationDrawing.h"
#include "imaging/controls/annotations/AnnotationEdit.h"
#include "imaging/controls/transfer/PageTransfer.h"
#include "imaging/controls/view/ViewerInternals.h"
#include "imaging/controls/view/ViewerPrinting.h"
#include "imaging/controls/viewstate/ViewGeometry.h"
#include "imaging/core/annotations/RotateAnnotations.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/view/ViewState.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>

namespace tvx::kvscan::view {

namespace {

using annotations::EntryHeader;

// The result becomes DragStep on the first move of a left drag, so it also tells leftUp that a
// band exists. Only modes 7, 14 and 19 draw something other than a rectangle.
uint16_t bandShapeOf(uint16_t mode) {
    if (mode == 7) {
        return LineBand;
    }
    if (mode == 14 || mode == 19) {
        return MeasureBand;
    }
    return RectBand;
}

// For these modes the order of the two end points is kept: finishBand does not sort them and
// accepts a purely horizontal or vertical band, which has no area but still has a length.
bool keepsDirection(uint16_t mode) {
    return mode == 7 || mode == 14 || mode == 19;
}

// The part is a set of edge bits, and 0 means no edge was hit. Opposite edges (1 and 2, 4 and 8)
// share a cursor, and corners are sums: 5 = 1 + 4 and its opposite 10 = 2 + 8 give cursor 8, while
// 6 and 9 give 6. Impossible pairs such as 3 fall to the default.
int16_t cursorForHitPart(int part, bool dragging) {
    switch (part) {
    case 0:
        return dragging ? 5 : 4;
    case 1:
    case 2:
        return 9;
    case 4:
    case 8:
        return 7;
    case 5:
    case 10:
        return 8;
    case 6:
    case 9:
        return 6;
    default:
        return 4;
    }
}

// The entry's header with the page turned back to 0 degrees.
bool headerAtZeroDegrees(int slot, uint32_t offset, int orientation, EntryHeader& out) {
    // False means the slot is not in use or the entry could not be read; callers then send no
    // ZoneChanged.
    const ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return false;
    }
    if (orientation == 0) {
        return annotations::readAnnotationHeader(slot, offset, out);
    }
    const int w = page->Width;
    const int h = page->Height;
    // The whole page's annotations are turned back in place, read, and turned forward again, so
    // nothing may leave between the two calls. The second call takes the size the first one
    // produced: a 1000 x 2000 page at 90 degrees is turned by 270 with 1000 x 2000, then by 90
    // with 2000 x 1000.
    RotateAnnotations(slot, 360 - orientation, w, h);
    const bool ok = annotations::readAnnotationHeader(slot, offset, out);
    const bool quarter = orientation == 90 || orientation == 270;
    RotateAnnotations(slot, orientation, quarter ? h : w, quarter ? w : h);
    return ok;
}

} // namespace

// DragState is 1 during a left drag and 2 during a pan. Each button's down handler refuses while
// the other's drag runs, because both keep their anchor in FrameLeft and FrameTop.
void ViewerInternals::rightDown(QPoint p) {
    if (s.DragState == 1 || s.ShownSlot == 0) {
        return;
    }
    s.CursorState = 5;
    applyCursor();
    s.DragState = 2;
    s.DragStep = 0;
    s.FrameLeft = static_cast<int16_t>(p.x());
    s.FrameTop = static_cast<int16_t>(p.y());
}

void ViewerInternals::rightUp(QPoint p) {
    if (s.DragState == 1) {
        return;
    }
    s.DragState = 0;
    if (s.MouseMode == 0) {
        s.CursorState = 1;
    } else if (s.MouseMode == 8 || s.MouseMode == 9) {
        fireChanged(1);
        // In the annotation modes the cursor depends on what lies under the pointer, so it is
        // found by a new hit test instead of a fixed value.
        hover(p);
    } else {
        s.CursorState = 2;
    }
    applyCursor();
    fireChanged(1);
}

// One step of the right-button pan. The picture follows the pointer: with ImageLeft 100, the
// anchor at 300 and the pointer now at 280, ImageLeft becomes 120 and the picture moves by 100 -
// 120 = -20 pixels.
void ViewerInternals::panStep(QPoint p) {
    s.FrameRight = static_cast<int16_t>(p.x());
    s.FrameBottom = static_cast<int16_t>(p.y());
    // AutoPaint is forced on for the length of the step and put back at the end. The caller's own
    // setting still decides whether scrollView runs.
    const int16_t savedAutoPaint = s.AutoPaint;
    s.AutoPaint = 1;
    const int oldLeft = s.ImageLeft;
    const int oldTop = s.ImageTop;
    applyFitMode(s);
    updateScrollBars();
    // An axis without a scroll bar does not pan, and its anchor stays where it was.
    if (s.HorizontalBar) {
        s.ImageLeft = static_cast<int16_t>(
            std::clamp(s.ImageLeft + s.FrameLeft - p.x(), 0, s.HorizontalRange));
        // The anchor moves along with the pointer, so the next step adds only the new distance.
        // Without this the whole drag would be added again on each move.
        s.FrameLeft = static_cast<int16_t>(p.x());
        // The bar is only brought into line with the position; with its signals blocked, setValue
        // cannot start a second scroll of the same distance.
        const QSignalBlocker block(hbar);
        hbar->setValue(s.ImageLeft);
    }
    if (s.VerticalBar) {
        s.ImageTop =
            static_cast<int16_t>(std::clamp(s.ImageTop + s.FrameTop - p.y(), 0, s.VerticalRange));
        s.FrameTop = static_cast<int16_t>(p.y());
        const QSignalBlocker block(vbar);
        vbar->setValue(s.ImageTop);
    }
    if (savedAutoPaint != 0) {
        scrollView(oldLeft - s.ImageLeft, oldTop - s.ImageTop);
    }
    s.AutoPaint = savedAutoPaint;
}

void ViewerInternals::hover(QPoint p) {
    const uint32_t offset = annotations::hitTestAnnotation(s, p.x(), p.y());
    if (offset == 0) {
        // HitPart outlasts the hover: a left drag that follows picks its cursor from it.
        s.HitPart = 0;
        s.CursorState = 2;
    } else {
        s.HitPart = annotations::hitTestAnnotationEdges(s, offset, p.x(), p.y());
        s.CursorState = static_cast<uint16_t>(cursorForHitPart(s.HitPart, false));
    }
    applyCursor();
}

// Starts the left button's action. Modes 9 and 11 finish their work here on the press; the others
// only set the anchor and leave the rest to mouseMove and leftUp.
void ViewerInternals::leftDown(int flags, QPoint p) {
    if (s.DragState == 2 || s.MouseMode == 0 || s.ShownSlot == 0) {
        return;
    }
    switch (s.MouseMode) {
    case 8:
        s.SelectedAnnotation = annotations::hitTestAnnotation(s, p.x(), p.y());
        if (s.SelectedAnnotation == 0) {
            return;
        }
        s.DragState = 1;
        s.DragStep = 0;
        s.FrameLeft = static_cast<int16_t>(p.x());
        s.FrameTop = static_cast<int16_t>(p.y());
        // Runs a first move of zero distance, which sets the dragging cursor and repaints at once.
        // The left flag is forced on because mouseMove ends the drag when it is missing.
        mouseMove(flags | kLeftButton, p);
        return;
    case 9: {
        s.SelectedAnnotation = annotations::hitTestAnnotation(s, p.x(), p.y());
        if (s.SelectedAnnotation == 0) {
            return;
        }
        // The zone number has to be read before the deletion, since the offset no longer names
        // this entry afterwards. For the same reason SelectedAnnotation is cleared.
        const int16_t zone = annotations::zoneNumberOf(s.ShownSlot, s.SelectedAnnotation);
        annotations::deleteAnnotation(s.ShownSlot, s.SelectedAnnotation);
        s.SelectedAnnotation = 0;
        s.AnnotationsChanged = 1;
        if (zone > 0) {
            emit v.ZoneChanged(2, zone, 0, 0, 0, 0);
        }
        emit v.AnnotationsChanged();
        refreshView();
        return;
    }
    case 11: {
        if (s.PasteSlot == 0 || s.ImageWidth == 0 || s.ImageHeight == 0) {
            return;
        }
        // The paste position is the frame's corner as the last mouseMove left it, not the point of
        // this press, so the image lands where the frame was shown.
        const PagePoint at = clientToPage(s, s.FrameLeft, s.FrameTop);
        if (transfer::pasteImageSlot(s.ShownSlot, s.PasteSlot, at.x, at.y) == 1) {
            s.MouseMode = 0;
            s.CursorState = 0;
            applyCursor();
            refreshView();
            fireChanged(10);
        }
        return;
    }
    default:
        hideBand();
        s.DragState = 1;
        s.DragStep = 0;
        // Both corners start at the press point. DragStep stays 0 until the pointer moves, which
        // is how leftUp tells a plain click from a band.
        s.FrameLeft = s.FrameRight = static_cast<int16_t>(p.x());
        s.FrameTop = s.FrameBottom = static_cast<int16_t>(p.y());
        return;
    }
}

void ViewerInternals::mouseMove(int flags, QPoint p) {
    // Records the pointer position; the paths that call mouseMove again leave this to the inner
    // call.
    const auto done = [&] {
        s.MouseX = static_cast<int16_t>(p.x());
        s.MouseY = static_cast<int16_t>(p.y());
    };
    if (s.DragState == 2) {
        if (!(flags & kRightButton)) {
            // The right button went up where the viewer did not see it.
            s.DragState = 0;
            if (s.MouseMode == 8 || s.MouseMode == 9) {
                fireChanged(1);
                // DragState is 0 by now, so this second call takes the hover branch below and does
                // not recurse further.
                mouseMove(flags, p);
                return;
            }
            s.CursorState = s.MouseMode == 0 ? 1 : 2;
            applyCursor();
            fireChanged(1);
        }
        panStep(p);
        done();
        return;
    }
    if ((s.MouseMode == 8 || s.MouseMode == 9) && s.DragState == 0) {
        if (s.ShownSlot != 0) {
            hover(p);
        }
        done();
        return;
    }
    if ((s.MouseMode == 8 || s.MouseMode == 9) && s.DragState == 1) {
        if (!(flags & kLeftButton)) {
            // The release was missed, so the drag ends here and the same move is handled again as
            // a hover.
            s.DragState = 0;
            mouseMove(flags, p);
            return;
        }
        s.CursorState = static_cast<uint16_t>(cursorForHitPart(s.HitPart, true));
        applyCursor();
        // The entry is moved by the distance since the previous call, and the anchor is then
        // advanced: with the anchor at 100, moves to 107 and 110 pass 7 and then 3.
        annotations::moveOrResizeAnnotation(s, s.SelectedAnnotation, p.x() - s.FrameLeft,
                                            p.y() - s.FrameTop);
        s.FrameLeft = static_cast<int16_t>(p.x());
        s.FrameTop = static_cast<int16_t>(p.y());
        paintView(nullptr);
        done();
        return;
    }
    if (s.MouseMode == 11) {
        // The paste frame follows the pointer with no button held. If the paste slot is unused or
        // the page has no size, it stays a single point.
        s.FrameLeft = s.FrameRight = static_cast<int16_t>(p.x());
        s.FrameTop = s.FrameBottom = static_cast<int16_t>(p.y());
        if (const ImageSlot* paste = s.PasteSlot != 0 ? usedSlot(s.PasteSlot) : nullptr;
            paste != nullptr && s.BitmapWidth != 0 && s.BitmapHeight != 0) {
            // The pasted image is scaled like the page: 400 pixels wide on a 2000 pixel page shown
            // 500 wide gives 400 * 500 / 2000 = 100. Multiplying first matters, as 500 / 2000
            // alone is 0 in integers.
            s.FrameRight =
                static_cast<int16_t>(p.x() + paste->Width * s.ImageWidth / s.BitmapWidth);
            s.FrameBottom =
                static_cast<int16_t>(p.y() + paste->Height * s.ImageHeight / s.BitmapHeight);
        }
        showBand(RectBand, QPoint(s.FrameLeft, s.FrameTop), QPoint(s.FrameRight, s.FrameBottom));
        done();
        return;
    }
    if (s.DragState == 1) {
        if (s.DragStep == 0) {
            // The shape is chosen once, on the first move, and then kept for the whole drag.
            s.DragStep = bandShapeOf(s.MouseMode);
        }
        s.FrameRight = static_cast<int16_t>(p.x());
        s.FrameBottom = static_cast<int16_t>(p.y());
        if (flags & kLeftButton) {
            showBand(s.DragStep, QPoint(s.FrameLeft, s.FrameTop), p);
        } else {
            hideBand();
            s.DragState = 0;
            s.DragStep = 0;
        }
    }
    done();
}

void ViewerInternals::leftDoubleClick(int flags, QPoint p) {
    if (s.DragState == 2) {
        return;
    }
    if (s.MouseMode == 8) {
        s.SelectedAnnotation = annotations::hitTestAnnotation(s, p.x(), p.y());
        EntryHeader h;
        if (s.SelectedAnnotation != 0 &&
            annotations::readAnnotationHeader(s.ShownSlot, s.SelectedAnnotation, h)) {
            if (h.kind == annotations::TextNote) {
                // Both requests are queued, so the host's handlers run after this mouse event has
                // been dealt with.
                postNoteEdit(s.SelectedAnnotation);
            } else if (h.kind == annotations::Zone) {
                postZoneReport(s.SelectedAnnotation);
            }
        }
    } else if (s.MouseMode == 19 && s.DragStep == MeasureBand) {
        // Must be set before leftUp, which would otherwise take the release as the end of one
        // segment and start the next.
        s.DragStep = PolylineEnd;
        leftUp(flags, p);
    }
}

// Ends a click, an annotation move or a band. MouseUp is emitted once per call: paths that ask or
// inform the host first send it early through the shared lambda, and the later calls then do
// nothing.
void ViewerInternals::leftUp(int flags, QPoint p) {
    bool mouseUpFired = false;
    const auto mouseUp = [&] {
        if (!mouseUpFired) {
            mouseUpFired = true;
            emit v.MouseUp(lastButton, lastShift, p.x(), p.y());
        }
    };
    if (s.DragState == 2 || s.MouseMode == 0) {
        mouseUp();
        return;
    }
    if (s.DragState == 1 && s.MouseMode == 8) {
        s.AnnotationsChanged = 1;
        // A moved zone is reported with action 3 and its rectangle as it lies on the unrotated
        // page, so the host's coordinates do not depend on the current orientation.
        const int16_t zone = annotations::zoneNumberOf(s.ShownSlot, s.SelectedAnnotation);
        if (zone > 0) {
            mouseUp();
            EntryHeader h;
            if (headerAtZeroDegrees(s.ShownSlot, s.SelectedAnnotation, s.Orientation, h)) {
                emit v.ZoneChanged(3, zone, h.left, h.top, static_cast<short>(h.right - h.left),
                                   static_cast<short>(h.bottom - h.top));
            }
        }
        EntryHeader h;
        if (annotations::readAnnotationHeader(s.ShownSlot, s.SelectedAnnotation, h) &&
            h.kind == annotations::PixelEdit) {
            // Moving a pixel edit changes the picture as well as the annotation, so its regions
            // are rebuilt before the refresh and Changed(10) is fired.
            annotations::rebuildPixelEditRegions(s.ShownSlot);
            refreshView();
            fireChanged(10);
        }
        emit v.AnnotationsChanged();
    }
    // Plain clicks end here, and so do mode 8 drags, because mouseMove never gives them a band
    // shape. The extra move brings the cursor back to its hover state.
    if (s.DragStep == 0) {
        s.DragState = 0;
        mouseMove(flags, p);
        mouseUp();
        return;
    }
    // In mode 19 a release closes one segment and opens the next at the same point: the host is
    // told of a press and leftDown sets a new anchor. Only a double click ends the chain.
    if (s.MouseMode == 19 && s.DragStep != PolylineEnd) {
        emit v.MouseDown(lastButton, lastShift, p.x(), p.y());
        leftDown(flags, p);
        mouseUp();
        return;
    }
    finishBand(p, mouseUpFired, mouseUp);
    mouseUp();
}

// Carries out the band's action. The band is taken from the Frame fields as the last mouseMove
// left them; the release point passed in is not used.
void ViewerInternals::finishBand(QPoint, bool&, const std::function<void()>& mouseUp) {
    // The mode is copied because several cases reset MouseMode before they have finished testing
    // it. The polyline test likewise has to come before DragStep is cleared.
    const uint16_t mode = s.MouseMode;
    const bool polylineEnd = s.DragStep == PolylineEnd;
    s.DragState = 0;
    s.DragStep = 0;
    int x0 = s.FrameLeft, y0 = s.FrameTop, x1 = s.FrameRight, y1 = s.FrameBottom;
    if (polylineEnd) {
        mouseUp();
        int distance = 100;
        emit v.EditDistance(distance);
        s.PolylineFlag = 0;
        s.MouseMode = 0;
        refreshView();
        s.CursorState = 0;
        applyCursor();
        return;
    }
    const bool line = keepsDirection(mode);
    // A line is rejected only when both ends coincide, a rectangle already when it has no width or
    // no height.
    if ((x0 == x1 && y0 == y1) || (!line && (x0 == x1 || y0 == y1))) {
        refreshView();
        return;
    }
    if (s.ImageWidth == 0 || s.ImageHeight == 0) {
        return;
    }
    if (!line) {
        if (x0 > x1) {
            std::swap(x0, x1);
        }
        if (y0 > y1) {
            std::swap(y0, y1);
        }
        // The sorted corners are written back, so the Frame fields agree with the local values
        // from here on.
        s.FrameLeft = static_cast<int16_t>(x0);
        s.FrameTop = static_cast<int16_t>(y0);
        s.FrameRight = static_cast<int16_t>(x1);
        s.FrameBottom = static_cast<int16_t>(y1);
    }
    const PagePoint a = clampToPage(s, clientToPage(s, x0, y0));
    const PagePoint b = clampToPage(s, clientToPage(s, x1, y1));
    // Tested again in page pixels: two different window points can fall on the same page pixel, or
    // both be clamped to the same page edge.
    if ((a.x == b.x && a.y == b.y) || (!line && (a.x == b.x || a.y == b.y))) {
        refreshView();
        return;
    }
    const int slot = s.ShownSlot;
    switch (mode) {
    case 1: { // zoom so that the band fills the window
        s.FitMode = 0;
        // Both edges count, so a band from 10 to 209 is 200 wide.
        const int64_t bw = x1 - x0 + 1;
        const int64_t bh = y1 - y0 + 1;
        const int bar = scrollBarExtent();
        int64_t aw = s.ClientWidth - bar;
        int64_t ah = s.ClientHeight - bar;
        // In a very small window the bar would leave nothing: 15 - 20 = -5. The full client size
        // is used then, which keeps a negative value out of the divisions.
        if (aw <= 0 || ah <= 0) {
            aw = s.ClientWidth;
            ah = s.ClientHeight;
        }
        // Share of the window that the band takes on each axis, in 1/65536 units and rounded. The
        // larger share limits the zoom. A 200 x 100 band in 800 x 600 gives 16384 against 10923,
        // so the width decides and the picture grows by 800 / 200 = 4.
        const int64_t rx = (bw * 65536 + aw / 2) / aw;
        const int64_t ry = (bh * 65536 + ah / 2) / ah;
        int64_t nw, nh;
        if (rx > ry) {
            nw = aw * s.ImageWidth / bw;
            nh = aw * s.ImageHeight / bw;
        } else {
            nw = ah * s.ImageWidth / bh;
            nh = ah * s.ImageHeight / bh;
        }
        // The zoom stops at one window pixel per page pixel, and the other side shrinks in
        // proportion: 2000 x 2800 on a 1600 x 2240 page becomes 1600 x 2240. The max guards the
        // division.
        if (nw > s.BitmapWidth) {
            nh = nh * s.BitmapWidth / std::max<int64_t>(1, nw);
            nw = s.BitmapWidth;
        }
        if (nh > s.BitmapHeight) {
            nw = nw * s.BitmapHeight / std::max<int64_t>(1, nh);
            nh = s.BitmapHeight;
        }
        s.ImageWidth = clampToInt16(std::max<int64_t>(1, nw));
        s.ImageHeight = clampToInt16(std::max<int64_t>(1, nh));
        setZoom(slot, static_cast<uint32_t>(s.ImageWidth), static_cast<uint32_t>(s.ImageHeight));
        // The size is read back from the display slot, so that the zoom factors and the scroll
        // position below are computed from the size held there.
        if (const ImageSlot* page = usedSlot(slot); page != nullptr && page->DisplaySlot != 0) {
            if (const ImageSlot* d = usedSlot(page->DisplaySlot)) {
                s.ImageWidth = clampToInt16(d->ZoomedWidth);
                s.ImageHeight = clampToInt16(d->ZoomedHeight);
            }
        }
        updateZoomFactors(s);
        // Puts the band's top left page point at the window's corner, rounded to the nearest
        // pixel. This needs the final ImageWidth and ImageHeight, so it comes after the zoom.
        s.ImageLeft =
            clampToInt16((int64_t(s.ImageWidth) * a.x + s.BitmapWidth / 2) / s.BitmapWidth);
        s.ImageTop =
            clampToInt16((int64_t(s.ImageHeight) * a.y + s.BitmapHeight / 2) / s.BitmapHeight);
        refreshView();
        fireChanged(2);
        return;
    }
    case 2:
    case 10:
    case 15: {
        mouseUp();
        // The host's handler may change the action, and the value is tested afterwards: 2 prints
        // the area, 0 drops it, and anything else copies it to the clipboard, except in mode 15,
        // which never copies.
        short action = mode == 10 ? 9 : 10;
        emit v.PrintNotify(action);
        if (action == 2) {
            s.CursorState = 11;
            applyCursor();
            if (ViewerPrintBackend* backend = viewerPrintBackend()) {
                const PrintRequest r{&v, &s, &printJob};
                backend->startDoc(r);
                backend->printImageArea(r, slot, a.x, a.y, b.x, b.y);
                backend->endDoc(r);
            }
            // Mode 15 ends after one print; if the host declines, it stays active for another
            // band.
            if (mode == 15) {
                s.MouseMode = 0;
            }
            short printed = 11;
            emit v.PrintNotify(printed);
            refreshView();
            s.CursorState = 0;
            applyCursor();
            return;
        }
        if (action == 0 || mode == 15) {
            refreshView();
            return;
        }
        s.CursorState = 11;
        applyCursor();
        const QImage copy =
            transfer::copyAreaToImage(s, slot, a.x, a.y, b.x, b.y, mode == 10, true);
        if (!copy.isNull()) {
            QApplication::clipboard()->setImage(copy);
        }
        s.CursorState = 2;
        applyCursor();
        refreshView();
        if (!copy.isNull() && mode == 10) {
            fireChanged(10);
        }
        return;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 16:
    case 17: {
        QByteArray data;
        if (mode == 6) {
            QString text;
            mouseUp();
            // The host supplies the note's text through the signal's argument. Text left empty
            // means no note is added.
            emit v.EditAnnotation(text);
            if (text.isEmpty()) {
                return;
            }
            data = annotations::noteBytesOf(text);
        } else if (mode == 17) {
            // Ten zero bytes whose first four take the band's top left page point as two 16-bit
            // values, low byte first: x = 300 (0x012C) is stored as 2C 01.
            data = QByteArray(10, '\0');
            const auto put = [&](int at, int value) {
                data[at] = static_cast<char>(value & 0xFF);
                data[at + 1] = static_cast<char>((value >> 8) & 0xFF);
            };
            put(0, a.x);
            put(2, a.y);
        }
        const uint32_t offset = annotations::addAnnotation(slot, mode, a.x, a.y, b.x, b.y, data);
        // Offset 0 means that no entry was added, so the change flag stays as it was and no zone
        // is announced.
        if (offset == 0) {
            QApplication::beep();
        } else {
            s.AnnotationsChanged = 1;
            if (mode == 16) {
                mouseUp();
                EntryHeader h;
                if (headerAtZeroDegrees(slot, offset, s.Orientation, h)) {
                    emit v.ZoneChanged(1, annotations::zoneNumberOf(slot, offset), h.left, h.top,
                                       static_cast<short>(h.right - h.left),
                                       static_cast<short>(h.bottom - h.top));
                }
            }
        }
        if (mode == 17) {
            annotations::ensurePixelEditSource(slot);
        }
        refreshView();
        emit v.AnnotationsChanged();
        return;
    }
    case 12: { // crop: white outside the band below the border rows
        s.CursorState = 11;
        applyCursor();
        const ImageSlot* page = usedSlot(slot);
        const int W = page->Width;
        const int H = page->Height;
        const int border = page->BorderRows;
        // Four strips around the band: above, left, right and below. For a 1000 x 2000 page with
        // 100 border rows and a band from (200, 300) to (800, 1500) they cover rows 100-300, twice
        // 300-1500, and 1500-2000. The max keeps the side and bottom strips out of the border rows
        // when the band reaches into them.
        transfer::blankArea(slot, 0, border, W, a.y);
        transfer::blankArea(slot, 0, std::max(border, a.y), a.x, b.y);
        transfer::blankArea(slot, b.x, std::max(border, a.y), W, b.y);
        transfer::blankArea(slot, 0, std::max(border, b.y), W, H);
        s.MouseMode = 0;
        s.CursorState = 0;
        applyCursor();
        refreshView();
        fireChanged(10);
        return;
    }
    case 13: // erase: rows y0 + 1 .. y1 of the band's columns
        transfer::blankArea(slot, a.x, a.y + 1, b.x, b.y + 1);
        refreshView();
        fireChanged(10);
        return;
    case 14: {
        const double dx = a.x - b.x;
        const double dy = a.y - b.y;
        // Measured in page pixels, so the zoom does not affect the scale, and cut to a whole
        // number: 300 across and 400 down give 500.
        int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        mouseUp();
        emit v.EditDistance(distance);
        s.MouseMode = 0;
        refreshView();
        s.CursorState = 0;
        applyCursor();
        return;
    }
    default:
        return;
    }
}

void ViewerInternals::postZoneReport(uint32_t entryOffset) {
    // The view is the context object, so Qt drops the call if the view is destroyed first. The
    // offset is captured now, but the shown slot is looked up only when the call runs.
    QMetaObject::invokeMethod(
        &v, [this, entryOffset] { reportZone(entryOffset); }, Qt::QueuedConnection);
}

void ViewerInternals::postNoteEdit(uint32_t entryOffset) {
    QMetaObject::invokeMethod(
        &v, [this, entryOffset] { editNote(entryOffset); }, Qt::QueuedConnection);
}

void ViewerInternals::reportZone(uint32_t entryOffset) {
    EntryHeader h;
    // The entry is read afresh, since the page may have changed after the request was queued; if
    // it cannot be read, nothing is reported.
    if (!headerAtZeroDegrees(s.ShownSlot, entryOffset, s.Orientation, h)) {
        return;
    }
    emit v.ZoneChanged(4, annotations::zoneNumberOf(s.ShownSlot, entryOffset), h.left, h.top,
                       static_cast<short>(h.right - h.left), static_cast<short>(h.bottom - h.top));
}

void ViewerInternals::editNote(uint32_t entryOffset) {
    EntryHeader h;
    // The kind is tested again because the offset may name a different entry by the time the
    // queued call runs.
    if (!annotations::readAnnotationHeader(s.ShownSlot, entryOffset, h) ||
        h.kind != annotations::TextNote) {
        return;
    }
    QString text = annotations::noteTextOf(annotations::noteText(s.ShownSlot, entryOffset));
    // The host gets the current text and edits it in place; whatever it leaves there is stored. If
    // storing fails, a beep is the only result, with no change flag and no signal.
    emit v.EditAnnotation(text);
    if (!annotations::replaceNoteText(s.ShownSlot, entryOffset, annotations::noteBytesOf(text))) {
        QApplication::beep();
        return;
    }
    s.AnnotationsChanged = 1;
    emit v.AnnotationsChanged();
    refreshView();
}

} // namespace tvx::kvscan::view
