#pragma once
// The disabled ("embossed") look of the platform's state drawing: the shape
// once in the highlight colour one pixel right and down, then in the shadow
// colour in place, so it reads as cut into the face.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace kvcontrols {

// Text drawn with QPainter::drawText(rect, flags, text) twice.
void drawEmbossedText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const QColor& highlight, const QColor& shadow);

// The ink of `picture` (its opaque pixels that are not light) drawn twice.
void drawEmbossedPicture(QPainter& painter, QPoint at, const QImage& picture,
                         const QColor& highlight, const QColor& shadow);

// The ink of a picture as an alpha mask: opaque where the picture has an
// opaque, not light pixel. Light pixels are the picture's background.
QImage pictureInk(const QImage& picture);

} // namespace kvcontrols
