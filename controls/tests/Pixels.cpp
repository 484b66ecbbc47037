/*
 * Builds the picture a control should draw and compares it with what was rendered. An Expected
 * holds two images of one size: the wanted colours and a mask of the pixels that count. Drawing
 * calls change only the colours, and the later one wins where they overlap; ignore changes only
 * the mask, so its place in the chain does not matter. samePixels reads both.
 */
#include "Pixels.h"

namespace kvtest {

Expected::Expected(int w, int h, const QColor& background)
    : image_(w, h, QImage::Format_RGB32), care_(w, h, QImage::Format_Indexed8) {
    image_.fill(background);
    // In an indexed image fill and setPixel take a table index, not a colour: 1 is compared, 0 is
    // left out.
    care_.setColorCount(2);
    care_.setColor(0, qRgb(0, 0, 0));
    care_.setColor(1, qRgb(255, 255, 255));
    care_.fill(1);
}

Expected& Expected::fill(const QRect& r, const QColor& c) {
    // Keeps setPixel inside the image: columns -2 to 2 become 0 to 2, and a rectangle wholly
    // outside becomes empty, so the loops do not run.
    const QRect clipped = r.intersected(image_.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            image_.setPixel(x, y, c.rgb());
    return *this;
}

Expected& Expected::hline(int x0, int x1, int y, const QColor& c) {
    // A QRect made from two corner points includes both, so x0 = 5 and x1 = 2 fill columns 2 to 5,
    // four pixels.
    return fill(QRect(QPoint(std::min(x0, x1), y), QPoint(std::max(x0, x1), y)), c);
}

Expected& Expected::vline(int x, int y0, int y1, const QColor& c) {
    return fill(QRect(QPoint(x, std::min(y0, y1)), QPoint(x, std::max(y0, y1))), c);
}

Expected& Expected::bevel(int l, int t, int r, int b, const QColor& topLeft,
                          const QColor& bottomRight) {
    hline(l, r - 1, t, topLeft);
    vline(l, t, b - 1, topLeft);
    vline(r, t, b, bottomRight);
    hline(l, r, b, bottomRight);
    return *this;
}

Expected& Expected::ignore(const QRect& r) {
    const QRect clipped = r.intersected(care_.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            care_.setPixel(x, y, 0);
    return *this;
}

::testing::AssertionResult samePixels(const QImage& actualIn, const Expected& expected) {
    const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
    const QImage& want = expected.image();
    // Must come before the loops, which read both images at the same coordinates.
    if (actual.size() != want.size())
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", expected "
               << want.width() << "x" << want.height();
    int differences = 0;
    auto failure = ::testing::AssertionFailure();
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            if (!expected.cares(x, y))
                continue;
            // The top byte is forced to opaque so that only red, green and blue decide.
            const QRgb a = actual.pixel(x, y) | 0xFF000000u, e = want.pixel(x, y) | 0xFF000000u;
            if (a != e) {
                // Only the first eight are listed, but the count goes on to the full total.
                if (differences < 8)
                    failure << "(" << x << "," << y << ") is " << QColor(a).name().toStdString()
                            << " not " << QColor(e).name().toStdString() << "; ";
                ++differences;
            }
        }
    }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return failure << differences << " pixels differ";
}

QImage render(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int countColor(const QImage& image, const QRect& r, const QColor& c) {
    int n = 0;
    const QRect clipped = r.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            n += (image.pixel(x, y) | 0xFF000000u) == (c.rgb() | 0xFF000000u);
    return n;
}

} // namespace kvtest
