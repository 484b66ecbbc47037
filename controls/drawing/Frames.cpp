/*
 * Builds the frames from one primitive, strokeSegment, which fills the pixels of a segment without
 * its end point. strokePolyline chains such segments, Draw3DFrame makes a bevel from two
 * polylines, and drawPushButtonFrame nests two bevels around a face. Because the end point is left
 * out, the order of points and of strokes decides which colour a corner gets.
 */
#include "controls/drawing/Frames.h"

#include "controls/drawing/Colors.h"

#include <cstdlib>

namespace kvcontrols {

namespace {

// Pixels from `a` up to but not including `b`.
void strokeSegment(QPainter& painter, const QColor& color, QPoint a, QPoint b) {
    // The only pixel of such a segment is its excluded end.
    if (a == b)
        return;
    if (a.y() == b.y()) {
        // Stepping back from b excludes it in both directions: x from 0 to 5 fills 0 to 4, from 5
        // to 0 fills 1 to 5.
        const int step = b.x() > a.x() ? 1 : -1;
        const int last = b.x() - step;
        painter.fillRect(
            QRect(QPoint(std::min(a.x(), last), a.y()), QPoint(std::max(a.x(), last), a.y())),
            color);
        return;
    }
    if (a.x() == b.x()) {
        const int step = b.y() > a.y() ? 1 : -1;
        const int last = b.y() - step;
        painter.fillRect(
            QRect(QPoint(a.x(), std::min(a.y(), last)), QPoint(a.x(), std::max(a.y(), last))),
            color);
        return;
    }
    // Diagonal segments (none of the frames need them): Bresenham, last point out.
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), sx = x < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - y), sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (!(x == b.x() && y == b.y())) {
        painter.fillRect(QRect(x, y, 1, 1), color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

void strokePolyline(QPainter& painter, const QColor& color, std::initializer_list<QPoint> points) {
    // Points into the initializer list, which outlives the loop.
    const QPoint* prev = nullptr;
    for (const QPoint& p : points) {
        if (prev)
            strokeSegment(painter, color, *prev, p);
        prev = &p;
    }
}

// The four corners are painted once, as the start of a segment. A one-pixel r has only empty
// segments and paints nothing.
void DrawRectOutline(QPainter& painter, const QColor& pen, const FrameRect& r) {
    strokePolyline(painter, pen,
                   {{r.left, r.top},
                    {r.right, r.top},
                    {r.right, r.bottom},
                    {r.left, r.bottom},
                    {r.left, r.top}});
}

void Draw3DFrame(QPainter& painter, const QColor& lightPen, const QColor& darkPen,
                 const FrameRect& r, int32_t inset, int32_t style) {
    const bool raised = style == 0 || style == 1;
    const QColor& first = raised ? lightPen : darkPen;
    const QColor& second = raised ? darkPen : lightPen;
    strokePolyline(painter, first, {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}});
    // Ending at left - 1 makes the bottom row include left, so the lower left corner takes this
    // colour over the first stroke. The upper right corner was left out by the first stroke and is
    // painted here.
    strokePolyline(painter, second,
                   {{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}});
    if (style == 1 || style == 3) {
        // The - 1 makes inset count from 1: with left 0 and inset 5 the inner bevel starts at
        // column 4. The colours swap, which turns a raised edge into a sunken one.
        const int32_t x1 = r.left + inset - 1, y1 = r.top + inset - 1;
        const int32_t x2 = r.right - inset + 1, y2 = r.bottom - inset + 1;
        strokePolyline(painter, second, {{x1, y2}, {x1, y1}, {x2, y1}});
        strokePolyline(painter, first, {{x2, y1}, {x2, y2}, {x1 - 1, y2}});
    }
}

void drawPushButtonFrame(QPainter& painter, const FrameRect& r, bool pushed) {
    const QColor face = colorOf(kSysButtonFace);
    const QColor highlight = colorOf(kSysButtonHighlight);
    const QColor light = colorOf(kSys3DLight);
    const QColor shadow = colorOf(kSysButtonShadow);
    const QColor darkShadow = colorOf(kSys3DDarkShadow);
    // The face lies inside both bevels; a width of 5 leaves one column for it, anything smaller
    // none.
    if (r.width() > 4 && r.height() > 4)
        painter.fillRect(QRect(QPoint(r.left + 2, r.top + 2), QPoint(r.right - 2, r.bottom - 2)),
                         face);
    if (pushed) {
        Draw3DFrame(painter, highlight, shadow, r, 0, 2);
        Draw3DFrame(painter, light, darkShadow, r.inset(1), 0, 2);
    } else {
        Draw3DFrame(painter, highlight, darkShadow, r, 0, 0);
        Draw3DFrame(painter, light, shadow, r.inset(1), 0, 0);
    }
}

} // namespace kvcontrols
