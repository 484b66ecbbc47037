#pragma once
// Where Window > Cascade and the two Tile commands put the main window's
// child windows. No window is made smaller than the least size at which its
// content shows whole, so arranging never squeezes a window's rows into
// slivers with blank captions.
//
// A tile lays the windows out in shelves: tiling horizontally, each shelf is
// a row across the frame; tiling vertically, a column down it. Each window
// starts on a shelf of its own; where the frame is too small for that, the
// shelves at the end take their neighbours beside them (the result windows
// come last) as long as a shelf's windows fit across it at their least. The
// frame is shared out evenly, and a window that needs more than its share
// gets what it needs. Only where even that does not fit do the last shelves
// run past the frame's edge, where its scroll bars reach them: no window
// lies over another.
//
// A cascade keeps each window's size, at least its least, and steps the
// windows down and right by a title bar's height, so that every title shows.

#include <QRect>
#include <QSize>

#include <vector>

namespace tvx::windows {

enum class TileDirection {
    Horizontal, // windows one above the other, each as wide as the frame
    Vertical,   // windows side by side, each as high as the frame
};

// The places of windows whose least frame sizes are `least`, in their order,
// tiled in an MDI area of `area` pixels.
std::vector<QRect> tiledPlaces(QSize area, const std::vector<QSize>& least,
                               TileDirection direction);

// A window of the cascade: its frame size now and its least.
struct CascadeWindow {
    QSize size;
    QSize least;
};

// The places of `windows`, back to front, cascaded by `step` pixels in an
// area of `area` pixels.
std::vector<QRect> cascadedPlaces(QSize area, const std::vector<CascadeWindow>& windows, int step);

} // namespace tvx::windows
