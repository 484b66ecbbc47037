#pragma once
// Where the windows of an open archive go in the main window's frame when
// neither the user nor the archive left them a place. The page is what the
// user opened the archive for: the image window gets the largest share of
// the frame, at least half of it, reaching from under the archive window to
// the bottom edge. The archive window stands at the top left at its own
// size, and no window ever lies over its field rows.
//
// Where the frame is wide enough, the archive window heads a column with the
// search window under it (the thumbnails beside it) and the hit list under
// that down to the bottom edge, and the image window takes the rest of the
// width at full height: no window covers another. Where the column would
// leave the image less than half the frame, the archive window heads a band
// across the top, with the search window and the hit list beside it where
// they fit there (else the hit list alone), and the image window takes the
// whole width under the band. A search window that finds no room in the band
// stands under it at the right edge, over the part of the image window the
// page leaves free (the page shows from its left edge), with the
// thumbnails, shown on request, beside it; else the thumbnails stand at the
// image window's right edge. Windows over the image window stand under its
// title bar.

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
    // The least frame height at which it shows whole (zero: its own).
    int searchLeastHeight = 0;
    // The part of the archive window's frame its field rows take, from its
    // top left corner (empty: the whole frame). With keyword cells the
    // window is taller and wider than its rows.
    QSize archiveRows;
    // The height of a frame's title bar: windows that stand over the image
    // window leave its title showing.
    int titleBarHeight = 0;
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
inline constexpr int kLeastThumbnailsWidth = 150;  // one column of thumbnails
inline constexpr int kLeastThumbnailsHeight = 220; // one row of them under the title
inline constexpr QSize kLeastImageSize{200, 150};  // a page still worth reading from

// The places in an MDI area of `area` pixels.
DefaultPlaces defaultPlaces(QSize area, const OwnSizes& own);

} // namespace tvx::windows
