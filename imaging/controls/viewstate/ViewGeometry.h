#pragma once
// The viewer's fit and zoom arithmetic and its scroll-bar layout: what part
// of the page the display slot shows and at what size.

#include "imaging/controls/viewstate/ViewerState.h"

#include <cstdint>

namespace tvx::kvscan::view {

// A zoomed size computed in 32 bits, kept inside the 16-bit fields.
int16_t clampToInt16(int64_t value);

// Recomputes ZoomX and ZoomY from ImageWidth/ImageHeight (65535 = 1:1).
void updateZoomFactors(ViewerState& s);

// Turns FitMode into ImageWidth x ImageHeight for the client area and hands
// the size to the shown slot (which never magnifies past 1:1). A percentage
// is applied once (AppliedFit); a new image resets AppliedFit to -100.
void applyFitMode(ViewerState& s);

// Decides which scroll bars the shown page needs, the view area they leave
// and the bars' ranges; a bar that is not needed puts its position to 0.
// `zoomedWidth` and `zoomedHeight` are the page's size at the zoom.
void layoutScrollBars(ViewerState& s, int zoomedWidth, int zoomedHeight);

// Clamps ImageLeft and ImageTop into the bars' ranges.
void clampScrollPosition(ViewerState& s);

// Client point to page point and back (page in its current orientation).
struct PagePoint {
    int x = 0;
    int y = 0;
};
PagePoint clientToPage(const ViewerState& s, int cx, int cy);
PagePoint clampToPage(const ViewerState& s, PagePoint p);
struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
ClientRect pageToClient(const ViewerState& s, int l, int t, int r, int b);
int clientDeltaToPageX(const ViewerState& s, int delta);
int clientDeltaToPageY(const ViewerState& s, int delta);

} // namespace tvx::kvscan::view
