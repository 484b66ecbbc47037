#pragma once
// Rendering a page slot into a display or thumbnail slot: the page reduced
// to the target's zoomed size (ZoomedWidth x ZoomedHeight), starting from
// the page's paint position, into a rectangle of the target. Bilevel pages
// become darkness levels (0 white .. 3 black, 4 nearly all black under a
// strong reduction) in an 8-bit target; colour pages are averaged.

#include <cstdint>

namespace tvx::kvscan {

// Renders target columns x0..x0+w-1 of rows y0..y0+h-1. `printFlag` makes
// the background outside the page white instead of black. 1, -11 (a slot
// outside 1..32 or not in use), -4 (a size of 0), -201, -221.
int16_t ScaleSlotRegion(int target, int source, int x0, int y0, int w, int h, int printFlag);

// The width of each target column's cell of source columns, as the column
// stepping of the scaler and of the paint-position mapping produce them.
// `step` and `fraction` follow from the page width and the zoomed width.
struct ColumnStepping {
    uint32_t step = 1;
    uint32_t fraction = 0;
    uint32_t width = 1; // page width
    // Starts a cell; answers its width and moves the error on.
    uint32_t nextCell(int32_t& error) const {
        error += static_cast<int32_t>(fraction);
        if (error >= 0) {
            error -= static_cast<int32_t>(width);
            return step + 1;
        }
        return step;
    }
};
ColumnStepping columnStepping(uint32_t pageWidth, uint32_t zoomedWidth, uint32_t maxStep);

} // namespace tvx::kvscan
