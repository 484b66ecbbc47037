#pragma once
// The working parts of a KVView: the path from a shown slot to the painted
// window (show, refresh, fit, scroll bars, scrolling, paint), the deferred
// requests the viewer posts to itself, and the mouse operations.

#include "imaging/controls/handles/HandleRegistry.h"
#include "imaging/controls/viewstate/ViewerState.h"
#include "imaging/include/KVView.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include <functional>

class QPainter;
class QScrollBar;

namespace tvx::kvscan::view {

// Shapes of the rubber band (DragStep of a left drag).
enum BandShape : uint16_t {
    NoBand = 0,
    RectBand = 1,
    LineBand = 2,
    MeasureBand = 3,
    PolylineEnd = 4
};

// Bits of the mouse flags the handlers get.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;

class ViewerInternals : public handles::WindowSink {
  public:
    ViewerInternals(KVView& view, ViewerState& state);
    ~ViewerInternals() override;

    KVView& v;
    ViewerState& s;
    QScrollBar* hbar = nullptr;
    QScrollBar* vbar = nullptr;
    QWidget* corner = nullptr;

    // ---- WindowSink ----
    void clientSize(int* width, int* height) const override;
    int16_t paintSlot(int slot) override;

    // ---- Showing and refreshing ----
    void showSlotInView(int slot);
    void refreshView();
    // Unloads the shown slot; ShownSlot = BmpValue = 0.
    void unloadShown();
    // Nothing shown any more: mode 0, arrow, bars hidden, window black.
    void clearView(bool paint);
    void updateScrollBars();
    // Scrolls the picture by (dx, dy) window pixels, repainting only what
    // the move uncovered where it can.
    int scrollView(int dx, int dy);
    // Renders and paints the shown slot (the whole view area when rect is
    // null); the paint announces itself with a deferred Changed(9).
    void paintView(const QRect* rect);
    void applyCursor();
    void fireChanged(short action) { emit v.Changed(action); }

    // ---- Deferred requests (the private messages), coalesced ----
    void postRefresh();
    void postScroll(bool vertical, int position);
    void postZoneReport(uint32_t entryOffset);
    void postNoteEdit(uint32_t entryOffset);
    void runPostedRefresh();
    void runPostedScroll(bool vertical);
    void reportZone(uint32_t entryOffset);
    void editNote(uint32_t entryOffset);
    bool refreshPosted = false;
    bool scrollPosted[2] = {false, false};
    int scrollTarget[2] = {0, 0};
    // The end of a scroll-bar action (its Changed(1) follows the scroll).
    bool endScrollPending = false;
    void endScroll();

    // ---- Painting ----
    void paint(QPainter& painter, const QRegion& region);
    QRect viewArea() const { return QRect(0, 0, s.ViewAreaWidth, s.ViewAreaHeight); }
    // Renders the shown slot's display when it is due (a new page, zoom,
    // size or scroll position); answers whether it rendered.
    bool renderShown();
    QImage frame; // the last picture, view-area sized
    // What the frame was made from: the display slot and the state of its
    // content then.
    struct FrameSource {
        int16_t slot = 0;
        uint16_t paintX = 0;
        uint16_t paintY = 0;
        uint16_t rowsReady = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        bool operator==(const FrameSource&) const = default;
    } frameSource;
    bool keepLastPicture = false;
    int16_t foreignSlot = 0; // slot painted through KVPaintImage for one paint
    bool paintBlack = false;

    // ---- Rubber band and paste frame (drawn inverting over the picture) ----
    struct Band {
        bool visible = false;
        uint16_t shape = NoBand;
        QPoint from;
        QPoint to;
    } band;
    void showBand(uint16_t shape, QPoint from, QPoint to);
    void hideBand();
    QRect bandBounds() const;

    // ---- Mouse (flags: kLeftButton | kRightButton) ----
    void leftDown(int flags, QPoint p);
    void mouseMove(int flags, QPoint p);
    void leftUp(int flags, QPoint p);
    void leftDoubleClick(int flags, QPoint p);
    void rightDown(QPoint p);
    void rightUp(QPoint p);
    void panStep(QPoint p);
    void hover(QPoint p);
    void finishBand(QPoint p, bool& mouseUpFired, const std::function<void()>& mouseUp);
    short lastButton = 0;
    short lastShift = 0;

    // ---- hDC ----
    int32_t contextHandle = 0;
    int contextBand = 0; // BorderSize rows of a band context; 0 whole page

    // ---- Print job seam ----
    void* printJob = nullptr;
};

} // namespace tvx::kvscan::view
