#pragma once
// Expected images for rendering tests, built from the geometry a control is
// meant to draw: rectangles and one-pixel lines with inclusive ends, and
// areas the comparison leaves out (text glyphs).

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

namespace kvtest {

class Expected {
  public:
    Expected(int w, int h, const QColor& background);

    Expected& fill(const QRect& r, const QColor& c);
    // Inclusive pixel ranges.
    Expected& hline(int x0, int x1, int y, const QColor& c);
    Expected& vline(int x, int y0, int y1, const QColor& c);
    // A one-pixel bevel on (l, t, r, b): `topLeft` on the top row except its
    // last pixel and the left column except its last pixel, `bottomRight` on
    // the right column and the whole bottom row.
    Expected& bevel(int l, int t, int r, int b, const QColor& topLeft, const QColor& bottomRight);
    Expected& ignore(const QRect& r);

    const QImage& image() const { return image_; }
    bool cares(int x, int y) const { return care_.pixelIndex(x, y) != 0; }

  private:
    QImage image_;
    QImage care_;
};

// Compares every pixel the expectation cares about; reports the first few
// differences with their coordinates.
::testing::AssertionResult samePixels(const QImage& actual, const Expected& expected);

// What the widget shows, rendered off screen.
QImage render(QWidget& widget);

// Counts pixels of `c` inside `r`.
int countColor(const QImage& image, const QRect& r, const QColor& c);

} // namespace kvtest
