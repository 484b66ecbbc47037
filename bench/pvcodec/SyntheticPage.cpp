/*
 * Paints a colour test page in memory from back to front: tinted paper, then a photo area, then
 * headings and body text made of random strokes. A single random generator, seeded by the caller,
 * feeds the grain, the glyph shapes and the word gaps in turn. The order of the drawing steps
 * therefore shapes the result, and an extra draw in one step changes everything painted after it.
 * Whatever falls outside the page is dropped pixel by pixel, so the layout may run over the edge.
 */
#include "SyntheticPage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Draws into a page it does not own. The page must outlive it, and its pixels must already have
// their full size, since nothing here grows them.
struct Painter {
    RgbPage& page;
    void put(int x, int y, int r, int g, int b) {
        if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
            return;
        }
        // Three bytes per pixel, row after row: on a page 2480 wide, x = 2, y = 1 starts at byte
        // (2480 + 2) * 3 = 7446. The cast comes first so the product is computed in size_t.
        uint8_t* p = page.pixels.data() + (static_cast<size_t>(y) * page.width + x) * 3;
        // Clamping must precede the narrowing, or 260 would wrap round to 4.
        p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
    // A stroke of a glyph: a thick line with soft (anti-aliased) edges.
    void stroke(double x0, double y0, double x1, double y1, double width, int r, int g, int b) {
        // The box is wider than the stroke needs (half the width plus half a pixel), so truncating
        // to int cannot cut off a soft edge.
        const int minX = static_cast<int>(std::min(x0, x1) - width - 1);
        const int maxX = static_cast<int>(std::max(x0, x1) + width + 1);
        const int minY = static_cast<int>(std::min(y0, y1) - width - 1);
        const int maxY = static_cast<int>(std::max(y0, y1) + width + 1);
        // The lower bound on the squared length avoids dividing by zero when both ends coincide;
        // the stroke then becomes a round dot.
        const double dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-9, dx * dx + dy * dy);
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
                    continue;
                }
                // t is the place on the line nearest to the pixel, from 0 at the first end to 1 at
                // the second. Clamping it rounds the ends of the stroke.
                const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0);
                const double px = x0 + t * dx - x, py = y0 + t * dy - y;
                const double d = std::sqrt(px * px + py * py) - width / 2;
                // d is the distance from the stroke's edge, negative inside. With a pen of 3.2, a
                // pixel 1.6 from the centre line has d = 0 and is half covered; at 1.1 or nearer
                // it is fully covered, at 2.1 or farther not at all.
                const double cover = std::clamp(0.5 - d, 0.0, 1.0);
                if (cover <= 0) {
                    continue;
                }
                uint8_t* p = page.pixels.data() + (static_cast<size_t>(y) * page.width + x) * 3;
                // Moves each channel towards the ink by the covered share: 246 towards 25 at 0.5
                // gives 135. The result lies between the two, so it needs no clamp while the ink
                // is within 0 to 255.
                p[0] = static_cast<uint8_t>(p[0] + (r - p[0]) * cover);
                p[1] = static_cast<uint8_t>(p[1] + (g - p[1]) * cover);
                p[2] = static_cast<uint8_t>(p[2] + (b - p[2]) * cover);
            }
        }
    }
};

// A made-up glyph: two to four strokes inside its cell.
void glyph(Painter& paint, std::mt19937& rng, int x, int y, int w, int h, double pen, int r, int g,
           int b) {
    // The cell must be more than 3 pixels wide, or the lower bound would pass the upper one.
    std::uniform_real_distribution<double> fx(x + 1, x + w - 2), fy(y, y + h);
    const int strokes = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < strokes; ++i) {
        switch (rng() % 3) {
        case 0: {
            const double sx = fx(rng);
            paint.stroke(sx, y, sx, y + h, pen, r, g, b);
            break;
        }
        case 1: {
            const double sy = fy(rng);
            paint.stroke(x, sy, x + w - 2, sy, pen, r, g, b);
            break;
        }
        default:
            paint.stroke(fx(rng), y, fx(rng), y + h, pen, r, g, b);
            break;
        }
    }
}

} // namespace

// The size is repeated as text in the PPM and PBM headers that report() writes, so a change here
// must be made there too.
RgbPage makeA4Page(uint32_t seed) {
    RgbPage page;
    page.width = 2480;
    page.height = 3508;
    page.pixels.resize(static_cast<size_t>(page.width) * page.height * 3);
    std::mt19937 rng(seed);
    std::normal_distribution<double> grain(0.0, 2.0);
    // A light tint with a faint gradient and paper grain.
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            uint8_t* p = page.pixels.data() + (static_cast<size_t>(y) * page.width + x) * 3;
            // One grain value serves all three channels, so the grain varies the brightness and
            // hardly the hue.
            const double g = grain(rng);
            p[0] = static_cast<uint8_t>(std::clamp(246.0 - y * 8.0 / page.height + g, 0.0, 255.0));
            p[1] = static_cast<uint8_t>(std::clamp(240.0 - x * 6.0 / page.width + g, 0.0, 255.0));
            p[2] = static_cast<uint8_t>(std::clamp(222.0 + g, 0.0, 255.0));
        }
    }
    Painter paint{page};
    // A photo: smooth shapes, a sky-like gradient and texture.
    const int px0 = 1300, py0 = 700, pw = 1000, ph = 750;
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            const double u = static_cast<double>(x) / pw, v = static_cast<double>(y) / ph;
            double r = 70 + 120 * v + 25 * std::sin(u * 17 + v * 5);
            double g = 110 + 80 * (1 - v) + 30 * std::sin(u * 9) * std::cos(v * 11);
            double b = 190 - 120 * v + 20 * std::cos(u * 23);
            // The skyline wavers between 0.48 and 0.72 of the photo's height; at the left edge it
            // is 0.6, about row 450 of 750. Pixels below it get the ground colours.
            const double hill = 0.6 + 0.12 * std::sin(u * 7);
            if (v > hill) {
                r = 60 + 40 * std::sin(u * 40 + v * 30);
                g = 120 + 40 * std::cos(u * 31);
                b = 50;
            }
            const double n = grain(rng) * 2;
            paint.put(px0 + x, py0 + y, static_cast<int>(r + n), static_cast<int>(g + n),
                      static_cast<int>(b + n));
        }
    }
    // Coloured headings.
    const int headingColours[3][3] = {{170, 20, 30}, {20, 60, 160}, {20, 120, 60}};
    // Each section takes 160 + 14 * 50 + 100 = 960 rows, so the fourth starts at 3080 and runs
    // past row 3508. Its sixth text line, at 3490, is cut by the page edge and the later ones fall
    // outside.
    int y = 200;
    for (int section = 0; section < 4; ++section) {
        const int* c = headingColours[section % 3];
        for (int x = 200; x < 1400; x += 64) {
            glyph(paint, rng, x, y, 56, 80, 9, c[0], c[1], c[2]);
        }
        y += 160;
        // Body text: 10 pt cells of 22 x 30 pixels, lines 50 pixels apart.
        const int lines = 14;
        for (int line = 0; line < lines; ++line, y += 50) {
            // Lines with y from 641 to 1489 stop at x = 1240 to leave room for the photo and a
            // margin; all others run on to 2280.
            const int right = (y > py0 - 60 && y < py0 + ph + 40) ? px0 - 60 : 2280;
            for (int x = 200; x < right; x += 24) {
                if (rng() % 7 == 0) {
                    continue; // a word gap
                }
                glyph(paint, rng, x, y, 22, 30, 3.2, 25, 25, 30);
            }
        }
        y += 100;
    }
    return page;
}
