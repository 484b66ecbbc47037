#pragma once
// Where the windows of an open archive go in the main window's frame when
// neither the user nor the archive left them a place: side by side, so that
// none covers another's title or content. The archive window stands at the
// top left with the search window under it and the hit list under that down
// to the bottom edge; the image window takes the rest of the width at full
// height. The thumbnails fill the room beside the search window, which the
// column keeps for them (at their own width, else at least their title's)
// while the image window keeps its least width. A search
// window too tall for that column (keyword cells) stands beside the archive
// window instead, with the image window under it; where the room beside the
// archive window is less than the search window's own width it takes that
// room, down to the least width its content needs, and the thumbnails then
// share the room under the archive window with the hit list. Only where the
// frame is too small for the image window beside the column does it keep its
// own size at the right edge.

#include <QRect>
#include <QSize>

namespace tvx::windows {

// The frame sizes the windows were made with (zero for a window not loaded).
struct OwnSizes {
    QSize archive;
    QSize search;
    QSize hitlist;
    QSize image;
    QSize thumbnails;
    // The width at which the thumbnail window's title shows whole.
    int thumbnailsTitleWidth = 0;
    // The least frame width at which the search window's content shows
    // whole (zero: its own width).
    int searchLeastWidth = 0;
};

struct DefaultPlaces {
    QRect archive;
    QRect search;
    QRect hitlist;
    QRect image;
    QRect thumbnails;
};

// The thumbnail window's own client size: two columns of thumbnails, three
// rows.
inline constexpr QSize kThumbnailWindowSize{300, 600};

// The least room that is worth a window of its own, in pixels.
inline constexpr int kLeastHitlistHeight = 150; // a heading, five rows and the status line
inline constexpr int kLeastHitlistWidth = 400;  // its status line and step buttons
inline constexpr int kLeastImageWidth = 400;
inline constexpr int kLeastThumbnailsWidth = 150; // one column of thumbnails

// The places in an MDI area of `area` pixels.
DefaultPlaces defaultPlaces(QSize area, const OwnSizes& own);

} // namespace tvx::windows
