/*
 * Keeps one page slot on view: it sizes and positions the page, lays out the scroll bars and
 * paints through a window-sized frame image. showSlotInView copies the page's figures into the
 * shared ViewerState and passes on to refreshView, which fits, clamps and requests a paint; the
 * page is rendered later, when paint calls renderShown. Scrolls and posted refreshes wait in the
 * event loop, so a burst of requests ends in one piece of work. showSlotInView does not free the
 * page shown before; unloadShown has to do that first.
 */
#include "imaging/controls/view/ViewerInternals.h"

#include "imaging/controls/annotations/AnnotationDrawing.h"
#include "imaging/controls/display/DisplayPicture.h"
#include "imaging/controls/display/RenderDisplay.h"
#include "imaging/controls/viewstate/ViewGeometry.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/view/SetOrientation.h"
#include "imaging/core/view/ViewState.h"
#include "platform/bytes/LittleEndian.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <cstdlib>
#include <cstring>

namespace tvx::kvscan::view {

int scrollBarExtent() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

namespace {

// While ok is false all the other fields are 0, so a caller that skips the check works with an
// empty page.
struct Info {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fileBytes = 0;
    uint32_t imageBytes = 0;
    uint16_t bpp = 0;
    uint16_t type = 0;
    uint32_t zoomedWidth = 0;
    uint32_t zoomedHeight = 0;
    uint16_t dpiX = 0;
    uint16_t dpiY = 0;
};

// The record is read byte by byte as little-endian at fixed offsets, so neither alignment nor the
// machine's byte order matters. The offsets and the buffer size must match what imageInfo writes.
Info infoOf(int slot) {
    uint8_t r[302];
    Info i;
    if (imageInfo(slot, r) != rc::Ok) {
        return i;
    }
    i.ok = true;
    i.width = le::u32(r + 8);
    i.height = le::u32(r + 12);
    i.fileBytes = le::u32(r + 16);
    i.imageBytes = le::u32(r + 20);
    i.bpp = le::u16(r + 24);
    i.type = le::u16(r + 26);
    i.zoomedWidth = le::u32(r + 28);
    i.zoomedHeight = le::u32(r + 32);
    i.dpiX = le::u16(r + 296);
    i.dpiY = le::u16(r + 298);
    return i;
}

} // namespace

// The bars and the corner are children of the view, so Qt deletes them and the destructor only
// takes back the registration. They stay hidden until updateScrollBars decides that they are
// needed.
ViewerInternals::ViewerInternals(KVView& view, ViewerState& state) : v(view), s(state) {
    hbar = new QScrollBar(Qt::Horizontal, &v);
    vbar = new QScrollBar(Qt::Vertical, &v);
    corner = new QWidget(&v);
    corner->setAutoFillBackground(true);
    hbar->hide();
    vbar->hide();
    corner->hide();
    hbar->setSingleStep(1);
    vbar->setSingleStep(1);
    handles::registerWindow(&v, this);
    auto wire = [this](QScrollBar* bar, bool vertical) {
        QObject::connect(bar, &QScrollBar::valueChanged, &v,
                         [this, vertical](int value) { postScroll(vertical, value); });
        auto endScroll = [this] { this->endScroll(); };
        QObject::connect(bar, &QScrollBar::sliderReleased, &v, endScroll);
        // Arrow clicks and page steps end at once, while a drag ends with sliderReleased, hence
        // the exclusion of SliderMove and a held slider. Qt emits this signal before the value
        // changes, so endScroll has to wait for the scroll that follows.
        QObject::connect(bar, &QScrollBar::actionTriggered, &v, [endScroll, bar](int action) {
            if (action != QAbstractSlider::SliderMove &&
                action != QAbstractSlider::SliderNoAction && !bar->isSliderDown()) {
                endScroll();
            }
        });
    };
    wire(hbar, false);
    wire(vbar, true);
}

ViewerInternals::~ViewerInternals() {
    handles::unregisterWindow(&v);
}

// Uses the view area once it is known and the client size before that. Neither result is ever
// below 1, so callers can divide by them.
void ViewerInternals::clientSize(int* width, int* height) const {
    *width = std::max<int>(1, s.ViewAreaWidth != 0 ? s.ViewAreaWidth : s.ClientWidth);
    *height = std::max<int>(1, s.ViewAreaHeight != 0 ? s.ViewAreaHeight : s.ClientHeight);
}

int16_t ViewerInternals::paintSlot(int slot) {
    if (slot == 0) {
        foreignSlot = 0;
        paintBlack = true;
        v.update();
        return rc::Ok;
    }
    if (slot == s.ShownSlot) {
        // The shown page is rendered at paint time; painted from outside,
        // its display is brought up to date first.
        renderShown();
    }
    const ImageSlot* page = usedSlot(slot);
    if (page == nullptr || page->DisplaySlot == 0 || usedSlot(page->DisplaySlot) == nullptr) {
        return rc::BadSlot;
    }
    // foreignSlot is set just for the length of repaint(), which paints immediately. With update()
    // the paint would come after the reset and show the normal page.
    foreignSlot = page->DisplaySlot;
    v.repaint();
    foreignSlot = 0;
    return rc::Ok;
}

void ViewerInternals::showSlotInView(int slot) {
    Info info = infoOf(slot);
    if (!info.ok) {
        return;
    }
    s.ShownSlot = static_cast<int16_t>(slot);
    keepLastPicture = false;
    paintBlack = false;
    // An ImageWidth of 0 means no zoom has been set yet. The first page brings its own zoomed
    // size, and later pages take over the zoom already in force.
    const bool firstImage = s.ImageWidth == 0;
    if (firstImage) {
        s.ImageWidth = clampToInt16(info.zoomedWidth);
        // Zoom is a fraction of 65535, which stands for full size. A page 1000 wide and zoomed to
        // 500 gives 500 * 65535 / 1000 = 32767. A width of 0 counts as full size, which avoids the
        // division.
        s.ZoomX = info.width == 0 ? 0xFFFF : info.zoomedWidth * 65535u / info.width;
        s.ImageHeight = clampToInt16(info.zoomedHeight);
        s.ZoomY = info.height == 0 ? 0xFFFF : info.zoomedHeight * 65535u / info.height;
    }
    s.ImageFormat = info.type;
    s.CompressedSize = info.fileBytes;
    s.UncompressedSize = info.imageBytes;
    s.BitsPerPixel = info.bpp;
    if (const ImageSlot* page = usedSlot(slot)) {
        const uint16_t created = page->TypeAsCreated;
        // Types from 400 to 500 are kept whole and others are cut to their low byte: 450 stays
        // 450, while 261 becomes 5.
        s.SaveFormat = (created >= 400 && created <= 500) ? created : (created & 0xFF);
    }
    setOrientation(slot, s.Orientation);
    // The figures are read a second time because turning the page can exchange its width and
    // height, and its resolutions with them.
    info = infoOf(slot);
    // A page without a stored resolution is taken at 90 dpi.
    s.DpiX = info.dpiX == 0 ? 90 : info.dpiX;
    s.DpiY = info.dpiY == 0 ? 90 : info.dpiY;
    s.BitmapWidth = clampToInt16(info.width);
    s.BitmapHeight = clampToInt16(info.height);
    if (!firstImage) {
        // The kept zoom is applied to the new page: 2000 pixels at 32767 give 999, the fraction
        // being cut off. The 64-bit product cannot overflow before the division.
        s.ImageWidth = clampToInt16(int64_t(s.ZoomX) * s.BitmapWidth / 65535);
        s.ImageHeight = clampToInt16(int64_t(s.ZoomY) * s.BitmapHeight / 65535);
    }
    // Cleared after setOrientation and before refreshView, which would otherwise take the flag as
    // a reason to come straight back here.
    if (ImageSlot* page = usedSlot(slot)) {
        page->GeometryChanged = 0;
    }
    SetDisplayReduction(slot, s.Greyscale);
    s.RevisionsCache = -1;
    refreshView();
}

void ViewerInternals::refreshView() {
    ImageSlot* page = s.ShownSlot != 0 ? usedSlot(s.ShownSlot) : nullptr;
    // A display slot that is missing or no longer in use is made anew. The page is looked up again
    // after the call, and marked dirty because the new display holds no picture yet.
    if (page != nullptr && (page->DisplaySlot == 0 || usedSlot(page->DisplaySlot) == nullptr)) {
        page->DisplaySlot = 0;
        CreateDisplaySlot(s.ShownSlot, &v);
        page = usedSlot(s.ShownSlot);
        page->DisplayDirty = 1;
    }
    // Reloading runs through showSlotInView, which calls this method again at its end, so the rest
    // is left to that inner call. The flag is cleared first to stop the two from calling each
    // other endlessly.
    if (page != nullptr && page->GeometryChanged) {
        page->GeometryChanged = 0;
        showSlotInView(s.ShownSlot);
        return;
    }
    hideBand();
    // With AutoPaint off, the fit, the bars and the scroll position stay as they are too, not only
    // the picture.
    if (s.AutoPaint == 0) {
        return;
    }
    // The order matters: the fit sets the page's size, the bars and their ranges follow from that
    // size, and the position can be clamped only when the ranges are known.
    applyFitMode(s);
    updateScrollBars();
    clampScrollPosition(s);
    {
        // Setting a bar's value would emit valueChanged and post another scroll for a position
        // that is already in force.
        const QSignalBlocker bh(hbar);
        const QSignalBlocker bv(vbar);
        hbar->setValue(s.ImageLeft);
        vbar->setValue(s.ImageTop);
    }
    if (s.ShownSlot != 0) {
        setPaintPos(s.ShownSlot, static_cast<uint16_t>(s.ImageLeft),
                    static_cast<uint16_t>(s.ImageTop));
    }
    paintView(nullptr);
}

void ViewerInternals::unloadShown() {
    if (s.ShownSlot != 0) {
        // An open drawing context is closed before its slot is freed. Its picture is dropped here,
        // whereas sethDC(0) writes it into the page.
        if (contextHandle != 0) {
            handles::closeContext(contextHandle);
            contextHandle = 0;
            s.MemoryDC = 0;
        }
        FreeImageSlot(s.ShownSlot, false);
    }
    s.ShownSlot = 0;
    s.BmpValue = 0;
}

// Resets the mouse and drag state in any case, but blanks the window only if asked to and
// AutoPaint is on. The page is not freed here; that is unloadShown's work.
void ViewerInternals::clearView(bool paint) {
    s.MouseMode = 0;
    s.CursorState = 0;
    s.DragState = 0;
    s.DragStep = 0;
    hideBand();
    applyCursor();
    if (paint && s.AutoPaint != 0) {
        s.HorizontalBar = s.VerticalBar = false;
        s.ImageLeft = s.ImageTop = 0;
        updateScrollBars();
        keepLastPicture = false;
        paintBlack = true;
        v.update();
    }
}

void ViewerInternals::updateScrollBars() {
    int zw = 0;
    int zh = 0;
    if (s.ShownSlot != 0) {
        const Info info = infoOf(s.ShownSlot);
        zw = static_cast<int>(info.zoomedWidth);
        zh = static_cast<int>(info.zoomedHeight);
    }
    layoutScrollBars(s, zw, zh);
    const int bar = scrollBarExtent();
    // setRange can pull a bar's value into the new range, which would emit valueChanged and post a
    // scroll in the middle of the layout.
    const QSignalBlocker bh(hbar);
    const QSignalBlocker bv(vbar);
    hbar->setVisible(s.HorizontalBar);
    vbar->setVisible(s.VerticalBar);
    corner->setVisible(s.HorizontalBar && s.VerticalBar);
    if (s.HorizontalBar) {
        hbar->setGeometry(0, v.height() - bar, s.ViewAreaWidth, bar);
        hbar->setRange(0, s.HorizontalRange);
        // One page step is a 32nd of the range, rounded up and at least 1: a range of 100 gives
        // 131 / 32 = 4.
        hbar->setPageStep(std::max(1, (s.HorizontalRange + 31) / 32));
    }
    if (s.VerticalBar) {
        vbar->setGeometry(v.width() - bar, 0, bar, s.ViewAreaHeight);
        vbar->setRange(0, s.VerticalRange);
        vbar->setPageStep(std::max(1, (s.VerticalRange + 31) / 32));
    }
    if (corner->isVisible()) {
        corner->setGeometry(v.width() - bar, v.height() - bar, bar, bar);
    }
}

// The offsets say how far the picture moves on screen, old position minus new, so scrolling down
// gives a negative dy. The state already holds the new position when this is called.
int ViewerInternals::scrollView(int dx, int dy) {
    if (dx == 0 && dy == 0) {
        return 1;
    }
    const ImageSlot* page = s.ShownSlot != 0 ? usedSlot(s.ShownSlot) : nullptr;
    if (page != nullptr) {
        // The display slot follows at the next paint: it moves its pixels
        // and renders the uncovered strip then.
        setPaintPos(s.ShownSlot, static_cast<uint16_t>(s.ImageLeft),
                    static_cast<uint16_t>(s.ImageTop));
    }
    const QRect area = viewArea();
    // Moving the pixels already on screen works only if some of them stay in view and nothing lies
    // over the page. Annotations, a visible band or a frame of another size lead to a full paint
    // instead.
    if (page != nullptr && page->AnnotationBlock == nullptr && std::abs(dx) < area.width() &&
        std::abs(dy) < area.height() && frame.size() == area.size() && !band.visible) {
        v.scroll(dx, dy, area);
        if (dx != 0) {
            // Only the uncovered strip is painted. In an area 300 wide, dx = -20 frees the right
            // edge, columns 280 to 299, and dx = 20 frees columns 0 to 19.
            const QRect strip = dx > 0 ? QRect(0, 0, dx, area.height())
                                       : QRect(area.width() + dx, 0, -dx, area.height());
            paintView(&strip);
        }
        if (dy != 0) {
            const QRect strip = dy > 0 ? QRect(0, 0, area.width(), dy)
                                       : QRect(0, area.height() + dy, area.width(), -dy);
            paintView(&strip);
        }
        return 1;
    }
    paintView(nullptr);
    return 1;
}

void ViewerInternals::paintView(const QRect* rect) {
    // The page is rendered when the window paints, so that any number of
    // changes before the paint cost one rendering.
    if (rect != nullptr) {
        v.update(*rect);
    } else {
        v.update(viewArea());
    }
    s.FrameShown = 0;
    // The notice is queued, so the host's handler runs after the current code has finished and
    // cannot change the state underneath it.
    QMetaObject::invokeMethod(
        &v, [this] { fireChanged(9); }, Qt::QueuedConnection);
}

// Renders only if the display is missing, dirty, waiting for a scroll or of the wrong size. The
// result says whether it rendered, which tells paint that its frame is out of date.
bool ViewerInternals::renderShown() {
    ImageSlot* page = s.ShownSlot != 0 ? usedSlot(s.ShownSlot) : nullptr;
    if (page == nullptr) {
        return false;
    }
    const ImageSlot* d = page->DisplaySlot != 0 ? usedSlot(page->DisplaySlot) : nullptr;
    const bool due = d == nullptr || page->DisplayDirty || page->ScrollXPending ||
                     page->ScrollYPending || d->Width != s.ViewAreaWidth ||
                     d->Height != s.ViewAreaHeight;
    if (due) {
        display::renderDisplay(s.ShownSlot, s.ViewAreaWidth, s.ViewAreaHeight);
    }
    return due;
}

void ViewerInternals::paint(QPainter& painter, const QRegion& region) {
    const QRect area = viewArea();
    // A new frame holds nothing yet: the display's copy writes its every
    // pixel once and black fills only what the display leaves uncovered,
    // instead of the whole frame being filled black first.
    bool fresh = false;
    if (frame.size() != area.size()) {
        frame = QImage(area.size(), QImage::Format_RGB32);
        frameSource = {};
        fresh = true;
    }
    auto copyDisplay = [this, fresh](int slot) {
        const ImageSlot* shown = usedSlot(slot);
        if (!fresh) {
            display::copyDisplayRect(slot, frame.rect(), frame);
            return;
        }
        // With a frame of 800 by 600 and a display of 800 by 500, only the lowest 100 rows are
        // filled black. If the copy fails, nothing counts as covered and the whole frame is
        // filled.
        const QRect covered =
            shown != nullptr && display::copyDisplayRect(slot, frame.rect(), frame, true)
                ? frame.rect().intersected(QRect(0, 0, shown->Width, shown->Height))
                : QRect();
        if (covered != frame.rect()) {
            QPainter black(&frame);
            for (const QRect& r : QRegion(frame.rect()).subtracted(covered)) {
                black.fillRect(r, Qt::black);
            }
        }
    };
    // The frame now holds another slot's picture, so its recorded source is cleared and the next
    // normal paint copies the shown page again.
    if (foreignSlot != 0) {
        copyDisplay(foreignSlot);
        frameSource = {};
        painter.drawImage(0, 0, frame);
        return;
    }
    const bool rendered = renderShown();
    ImageSlot* page = s.ShownSlot != 0 ? usedSlot(s.ShownSlot) : nullptr;
    ImageSlot* d =
        page != nullptr && page->DisplaySlot != 0 ? usedSlot(page->DisplaySlot) : nullptr;
    if (d == nullptr) {
        // Without a display the last frame may stay in view, but only if keepLastPicture asks for
        // it, paintBlack does not overrule it and the frame is not new and still unfilled.
        if (!keepLastPicture || paintBlack || fresh) {
            frame.fill(Qt::black);
        }
        frameSource = {};
        for (const QRect& r : region) {
            painter.drawImage(r, frame, r);
        }
        return;
    }
    // The frame holds the display slot in the window's own pixel format, so
    // a paint is a plain blit; it is made again only when the display
    // changed (or rows streamed in) since.
    const FrameSource source{page->DisplaySlot,   d->RenderedPaintX, d->RenderedPaintY,
                             d->DisplayRowsReady, d->Width,          d->Height};
    if (rendered || d->StreamingDisplay == 1 || !(source == frameSource)) {
        copyDisplay(page->DisplaySlot);
        frameSource = source;
    }
    if (page->AnnotationBlock != nullptr) {
        {
            // The inner block ends this painter before the frame itself is drawn to the window
            // below.
            QPainter onFrame(&frame);
            annotations::drawAnnotations(s, onFrame, s.ShownSlot, s.ImageWidth, s.ImageHeight,
                                         s.ImageLeft, s.ImageTop, false);
        }
        // The annotations are drawn over the page anew at every paint.
        frameSource = {};
    }
    for (const QRect& r : region) {
        painter.drawImage(r, frame, r);
    }
    if (d->StreamingDisplay == 1) {
        d->DisplayRowsPainted = d->DisplayRowsReady;
    }
    // Whatever the display does not cover (a display smaller than the view
    // area while it is being replaced) stays black.
    const QRegion uncovered = region.subtracted(QRegion(0, 0, d->Width, d->Height));
    for (const QRect& r : uncovered) {
        painter.fillRect(r, Qt::black);
    }
    if (band.visible) {
        // The band is drawn by inverting the window's pixels, so it shows on light and dark pages
        // alike. It never enters the frame, so repainting its area is enough to remove it.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setBrush(Qt::NoBrush);
        QPen pen(Qt::black, band.shape == RectBand ? 1 : 2);
        painter.setPen(pen);
        annotations::drawTrackingShape(painter, band.shape, band.from.x(), band.from.y(),
                                       band.to.x(), band.to.y());
        painter.restore();
    }
}

// The corners are sorted so that a drag up or to the left gives a proper rectangle too. The margin
// of 18 pixels takes in what the shape draws beyond its two points.
QRect ViewerInternals::bandBounds() const {
    return QRect(band.from, band.to).normalized().adjusted(-18, -18, 18, 18);
}

void ViewerInternals::showBand(uint16_t shape, QPoint from, QPoint to) {
    // The old area has to be requested before the points are overwritten, or the old band would
    // stay on screen.
    if (band.visible) {
        v.update(bandBounds());
    }
    band.visible = shape != NoBand;
    band.shape = shape;
    band.from = from;
    band.to = to;
    s.FrameShown = band.visible ? 1 : 0;
    if (band.visible) {
        v.update(bandBounds());
    }
}

void ViewerInternals::hideBand() {
    if (band.visible) {
        band.visible = false;
        v.update(bandBounds());
    }
    s.FrameShown = 0;
}

void ViewerInternals::applyCursor() {
    v.setCursor(v.cursorShapeForState());
}

// Reports the end of a scroll once no scroll is waiting. If one is still posted, the flag stays
// set and runPostedScroll sends the notice; whichever comes first clears it, so it is sent once.
void ViewerInternals::endScroll() {
    endScrollPending = true;
    QMetaObject::invokeMethod(
        &v,
        [this] {
            if (endScrollPending && !scrollPosted[0] && !scrollPosted[1]) {
                endScrollPending = false;
                fireChanged(1);
            }
        },
        Qt::QueuedConnection);
}

void ViewerInternals::postRefresh() {
    if (refreshPosted) {
        return;
    }
    refreshPosted = true;
    QMetaObject::invokeMethod(
        &v, [this] { runPostedRefresh(); }, Qt::QueuedConnection);
}

void ViewerInternals::runPostedRefresh() {
    // Cleared before the work starts, so a request made during the refresh posts a new one instead
    // of being lost.
    refreshPosted = false;
    refreshView();
}

void ViewerInternals::postScroll(bool vertical, int position) {
    const int k = vertical ? 1 : 0;
    // The newest position always replaces the waiting one: 10, 20 and 30 arriving before the event
    // loop runs cause a single scroll to 30. Index 0 is horizontal and 1 vertical, each with its
    // own flag.
    scrollTarget[k] = position;
    if (scrollPosted[k]) {
        return;
    }
    scrollPosted[k] = true;
    QMetaObject::invokeMethod(
        &v, [this, vertical] { runPostedScroll(vertical); }, Qt::QueuedConnection);
}

void ViewerInternals::runPostedScroll(bool vertical) {
    const int k = vertical ? 1 : 0;
    scrollPosted[k] = false;
    const int position = scrollTarget[k];
    QScrollBar* bar = vertical ? vbar : hbar;
    {
        // The bar may have been moved since the request, so it is set to the position being shown,
        // without starting another scroll.
        const QSignalBlocker block(bar);
        bar->setValue(position);
    }
    if (vertical) {
        // The old position is needed for the distance: going from 100 to 130 calls scrollView with
        // -30, which moves the picture up.
        const int old = s.ImageTop;
        s.ImageTop = static_cast<int16_t>(position);
        scrollView(0, old - position);
    } else {
        const int old = s.ImageLeft;
        s.ImageLeft = static_cast<int16_t>(position);
        scrollView(old - position, 0);
    }
    // With both directions pending, the first to run leaves the notice to the second, so the host
    // hears of the end after the last movement.
    if (endScrollPending && !scrollPosted[0] && !scrollPosted[1]) {
        endScrollPending = false;
        fireChanged(1);
    }
}

} // namespace tvx::kvscan::view
