/*
 * Both routines draw the highlight copy first, so that the shadow copy, drawn in place, covers it
 * where they overlap. Pictures first go through pictureInk, whose mask decides which pixels get
 * the flat colours.
 */
#include "controls/drawing/Emboss.h"

namespace kvcontrols {

void drawEmbossedText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const QColor& highlight, const QColor& shadow) {
    // Just the pen is changed here, so just the pen is put back.
    const QPen old = painter.pen();
    painter.setPen(highlight);
    painter.drawText(rect.translated(1, 1), flags, text);
    painter.setPen(shadow);
    painter.drawText(rect, flags, text);
    painter.setPen(old);
}

QImage pictureInk(const QImage& picture) {
    // A fixed 32-bit format lets the scan lines be read as QRgb with plain, not premultiplied,
    // alpha.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(src.size(), QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* out = mask.scanLine(y);
        // An opaque 0x808080 has grey 128 and is ink; an opaque 0xC0C0C0 has grey 192 and is
        // background.
        for (int x = 0; x < src.width(); ++x) {
            // Light pixels count as background, as in a monochrome copy made
            // against a white background.
            const bool ink = qAlpha(in[x]) >= 128 && qGray(in[x]) < 192;
            out[x] = ink ? 255 : 0;
        }
    }
    return mask;
}

void drawEmbossedPicture(QPainter& painter, QPoint at, const QImage& picture,
                         const QColor& highlight, const QColor& shadow) {
    const QImage ink = pictureInk(picture);
    // The colours are expected to be opaque: rgba() is stored directly in a premultiplied image,
    // and the two forms agree at full alpha.
    auto tinted = [&](const QColor& color) {
        QImage out(ink.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        for (int y = 0; y < ink.height(); ++y) {
            const uchar* in = ink.constScanLine(y);
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < ink.width(); ++x)
                if (in[x])
                    line[x] = color.rgba();
        }
        return out;
    };
    painter.drawImage(at + QPoint(1, 1), tinted(highlight));
    painter.drawImage(at, tinted(shadow));
}

} // namespace kvcontrols
