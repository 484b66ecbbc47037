#pragma once
// The shared frame drawing of the controls. Coordinates are device pixels; a
// FrameRect's right and bottom are the last column and row that belong to the
// frame. Edges are stroked the way the original platform strokes a polyline:
// each segment from its first point up to but not including its last point.
// The point lists of the routines rely on that rule, so it is kept exactly.

#include <QColor>
#include <QPainter>
#include <QPoint>

#include <cstdint>
#include <initializer_list>

namespace kvcontrols {

struct FrameRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
    FrameRect inset(int32_t d) const { return {left + d, top + d, right - d, bottom - d}; }
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Paints the polyline through `points` in `color`, one pixel wide, leaving
// out the very last point.
void strokePolyline(QPainter& painter, const QColor& color, std::initializer_list<QPoint> points);

// One line from `from` up to but not including `to`.
inline void strokeLine(QPainter& painter, const QColor& color, QPoint from, QPoint to) {
    strokePolyline(painter, color, {from, to});
}

// The closed outline of `r` in `pen`.
void DrawRectOutline(QPainter& painter, const QColor& pen, const FrameRect& r);

// A one-pixel bevel on `r`; styles 1 and 3 add the opposite bevel at `inset`
// (1 draws over the outer one, 5 draws four pixels inside it).
//   0 raised, 1 raised with sunken inner, 2 sunken, 3 sunken with raised inner;
//   any other style draws like 2.
void Draw3DFrame(QPainter& painter, const QColor& lightPen, const QColor& darkPen,
                 const FrameRect& r, int32_t inset, int32_t style);

// The platform's push-button frame on `r` (right and bottom inclusive): two
// pixels of raised bevel around a face of the button colour, or two pixels of
// sunken bevel when pushed. Colours are the system 3D colours.
void drawPushButtonFrame(QPainter& painter, const FrameRect& r, bool pushed);

} // namespace kvcontrols
