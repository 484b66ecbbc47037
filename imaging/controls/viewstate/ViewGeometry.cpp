/*
 * Turns a viewer's fit mode into a displayed size, lays out the scroll bars for it and converts
 * between client pixels and page pixels. Everything works on the fields of one ViewerState:
 * applyFitMode writes ImageWidth and ImageHeight, from which the zoom factors and the conversions
 * are derived. layoutScrollBars has to run before clampScrollPosition, because the ranges it
 * stores are the limits of that clamp.
 */
#include "imaging/controls/viewstate/ViewGeometry.h"

#include "imaging/core/view/ViewState.h"

#include <algorithm>

namespace tvx::kvscan::view {

int16_t clampToInt16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

void updateZoomFactors(ViewerState& s) {
    if (s.ShownSlot != 0 && s.BitmapWidth > 0 && s.BitmapHeight > 0) {
        // The 16-bit casts keep the product within 32 bits, as 65535 * 65535 still fits. A page
        // 1600 wide shown 800 wide gives 32767, about half of 65535.
        s.ZoomX = static_cast<uint32_t>(static_cast<uint32_t>(static_cast<uint16_t>(s.ImageWidth)) *
                                        65535u / static_cast<uint32_t>(s.BitmapWidth));
        s.ZoomY =
            static_cast<uint32_t>(static_cast<uint32_t>(static_cast<uint16_t>(s.ImageHeight)) *
                                  65535u / static_cast<uint32_t>(s.BitmapHeight));
    } else {
        s.ZoomX = s.ZoomY = 0xFFFF;
    }
}

namespace {

struct Size {
    int64_t w;
    int64_t h;
};

Size wholePage(int64_t cw, int64_t ch, int64_t bw, int64_t bh) {
    // A page that already fits keeps its size and is not enlarged; a zero dimension also leaves
    // here, before the divisions.
    if (cw == 0 || ch == 0 || bw == 0 || bh == 0 || (bw <= cw && bh <= ch)) {
        return {bw, bh};
    }
    // Compares how far each side must shrink, in 1/65536 steps. A 2000 x 1000 page in an 800 x 600
    // client has the width as its tighter side and becomes 800 x 400.
    if ((bh * 65536) / ch < (bw * 65536) / cw) {
        return {cw, cw * bh / bw};
    }
    return {ch * bw / bh, ch};
}

} // namespace

void applyFitMode(ViewerState& s) {
    if (s.ShownSlot == 0) {
        return;
    }
    const int64_t cw = s.ClientWidth;
    const int64_t ch = s.ClientHeight;
    const int64_t bw = s.BitmapWidth;
    const int64_t bh = s.BitmapHeight;
    const int64_t bar = scrollBarExtent();
    bool changed = false;
    auto set = [&](Size z) {
        const int16_t w = clampToInt16(z.w);
        const int16_t h = clampToInt16(z.h);
        if (w != s.ImageWidth || h != s.ImageHeight) {
            s.ImageWidth = w;
            s.ImageHeight = h;
            changed = true;
        }
    };
    switch (s.FitMode) {
    case -3:
        set({cw, ch});
        break;
    case -2:
        set(wholePage(cw, ch, bw, bh));
        break;
    case -1:
        if (bw == 0) {
            break;
        }
        if (bw <= cw) {
            set({bw, bh});
        } else if (cw * bh / bw <= ch) {
            set({cw, cw * bh / bw});
        } else {
            // At full width the page is too tall, so room for a vertical bar is taken off. If the
            // narrower page then fits the height, the bar would have no use and the whole page is
            // fitted instead: with an 800 x 600 client and a bar of 16, a 1600 x 1210 page is 605
            // high at width 800 but 592 at 784, and ends as 793 x 600.
            const int64_t narrower = std::max<int64_t>(1, cw - bar);
            if (narrower * bh / bw > ch) {
                set({narrower, narrower * bh / bw});
            } else {
                set(wholePage(cw, ch, bw, bh));
            }
        }
        break;
    case 0:
        break;
    default:
        // Percentages; values below -3 are refused rather than giving a
        // negative size.
        if (s.FitMode > 0 && bw != 0 && bh != 0 && s.FitMode != s.AppliedFit) {
            const int64_t n = s.FitMode;
            const int64_t ow = s.ImageWidth == 0 ? 1 : s.ImageWidth;
            const int64_t oh = s.ImageHeight == 0 ? 1 : s.ImageHeight;
            // The page point at the middle of the client area, taken with the old size and so
            // computed before set overwrites it.
            const int64_t cx = ((cw / 2 + s.ImageLeft) * bw + ow / 2) / ow;
            const int64_t cy = ((ch / 2 + s.ImageTop) * bh + oh / 2) / oh;
            set({(bw * n + 50) / 100, (bh * n + 50) / 100});
            // Scrolls that point back to the middle. With a client 800 wide and a page of 2000
            // shown 1000 wide from 0, cx is 800; at 100 percent the new left is 800 - 400 = 400.
            const int64_t left = (s.ImageWidth * cx + bw / 2) / bw - cw / 2;
            const int64_t top = (s.ImageHeight * cy + bh / 2) / bh - ch / 2;
            s.ImageLeft = clampToInt16(std::max<int64_t>(0, left));
            s.ImageTop = clampToInt16(std::max<int64_t>(0, top));
        }
        break;
    }
    if (changed) {
        updateZoomFactors(s);
    }
    // Stops a repeated call with the same percentage from recentring the page and undoing the
    // user's scrolling.
    s.AppliedFit = s.FitMode;
    // Negative sizes are cut to 0 first, since the unsigned cast would make them huge.
    setZoom(s.ShownSlot, static_cast<uint32_t>(std::max<int16_t>(s.ImageWidth, 0)),
            static_cast<uint32_t>(std::max<int16_t>(s.ImageHeight, 0)));
}

void layoutScrollBars(ViewerState& s, int zw, int zh) {
    const int cw = s.ClientWidth;
    const int ch = s.ClientHeight;
    const int bar = scrollBarExtent();
    bool horizontal = false;
    bool vertical = false;
    if (s.ShownSlot != 0) {
        if (zw <= cw) {
            vertical = zh > ch;
            // A vertical bar takes width and can make the horizontal one necessary. With an 800 x
            // 600 client and a bar of 16, a 790 x 700 page needs both, because 790 exceeds 784.
            horizontal = vertical && zw > cw - bar;
        } else {
            horizontal = true;
            vertical = zh > ch - bar;
        }
    }
    s.VerticalBar = vertical;
    s.HorizontalBar = horizontal;
    s.ViewAreaWidth = static_cast<uint16_t>(std::max(1, vertical ? cw - bar : cw));
    s.ViewAreaHeight = static_cast<uint16_t>(std::max(1, horizontal ? ch - bar : ch));
    if (horizontal) {
        // The range stays at or below 32000, so a clamped position fits the 16-bit ImageLeft.
        s.HorizontalRange = zw >= 32000 ? 32000 : std::max(0, zw - s.ViewAreaWidth);
    } else {
        s.HorizontalRange = 0;
        s.ImageLeft = 0;
    }
    if (vertical) {
        s.VerticalRange = zh >= 32000 ? 32000 : std::max(0, zh - s.ViewAreaHeight);
    } else {
        s.VerticalRange = 0;
        s.ImageTop = 0;
    }
}

void clampScrollPosition(ViewerState& s) {
    s.ImageLeft = static_cast<int16_t>(std::clamp<int>(s.ImageLeft, 0, s.HorizontalRange));
    s.ImageTop = static_cast<int16_t>(std::clamp<int>(s.ImageTop, 0, s.VerticalRange));
}

PagePoint clientToPage(const ViewerState& s, int cx, int cy) {
    PagePoint p;
    if (s.ImageWidth > 0) {
        // Adding half the divisor rounds to the nearest page pixel; the sum is 64-bit because the
        // product can exceed 32 bits.
        p.x = static_cast<int>(((int64_t(cx) + s.ImageLeft) * s.BitmapWidth + s.ImageWidth / 2) /
                               s.ImageWidth);
    }
    if (s.ImageHeight > 0) {
        p.y = static_cast<int>(((int64_t(cy) + s.ImageTop) * s.BitmapHeight + s.ImageHeight / 2) /
                               s.ImageHeight);
    }
    return p;
}

PagePoint clampToPage(const ViewerState& s, PagePoint p) {
    // The inner max keeps the upper limit at 0 for an empty page, as std::clamp needs limits in
    // order.
    p.x = std::clamp(p.x, 0, std::max(0, s.BitmapWidth - 1));
    p.y = std::clamp(p.y, 0, std::max(0, s.BitmapHeight - 1));
    return p;
}

ClientRect pageToClient(const ViewerState& s, int l, int t, int r, int b) {
    ClientRect c;
    if (s.BitmapWidth <= 0 || s.BitmapHeight <= 0) {
        return c;
    }
    const int64_t bw = s.BitmapWidth;
    const int64_t bh = s.BitmapHeight;
    c.left = static_cast<int>((s.ImageWidth * int64_t(l) + bw / 2) / bw - s.ImageLeft);
    c.top = static_cast<int>((s.ImageHeight * int64_t(t) + bh / 2) / bh - s.ImageTop);
    // The extent is converted on its own, so boxes of equal page size stay equal on screen
    // wherever they lie. At half size and unscrolled, 1 to 2 gives left 1 and right 2, though 2
    // converted alone would give 1.
    const int width = static_cast<int>(((int64_t(r) - l) * s.ImageWidth + bw / 2) / bw);
    const int height = static_cast<int>(((int64_t(b) - t) * s.ImageHeight + bh / 2) / bh);
    c.right = c.left + width;
    c.bottom = c.top + height;
    return c;
}

int clientDeltaToPageX(const ViewerState& s, int delta) {
    if (s.ImageWidth <= 0) {
        return 0;
    }
    // A distance needs no scroll offset, as it would cancel out between two points.
    return static_cast<int>((int64_t(delta) * s.BitmapWidth + s.ImageWidth / 2) / s.ImageWidth);
}

int clientDeltaToPageY(const ViewerState& s, int delta) {
    if (s.ImageHeight <= 0) {
        return 0;
    }
    return static_cast<int>((int64_t(delta) * s.BitmapHeight + s.ImageHeight / 2) / s.ImageHeight);
}

} // namespace tvx::kvscan::view
