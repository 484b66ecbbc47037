/*
 * Draws a small toolbar picture for a command name with QPainter, on a transparent 24 by 24 pixmap
 * whose coordinates the drawing code uses directly. One chain of name comparisons picks the
 * drawing, and shared helpers supply pages, lenses, arrowheads, turning arrows and lettering. They
 * work on the same painter, so a brush, pen or font left by one step holds for the next, and later
 * shapes cover earlier ones. Another size is reached by scaling the finished pixmap, and an
 * unlisted name yields a null pixmap.
 */
#include "windows/main/ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tvx::windows {
namespace {

void page(QPainter& p, QRectF r) {
    p.setBrush(Qt::white);
    p.drawRect(r);
}

// The handle starts on the rim: 0.7 is close to the cosine of 45 degrees, so with centre (10, 10)
// and radius 6 the offset is 4.2 and the handle runs from (14.2, 14.2) to (20.2, 20.2). Save and
// restore undo only the thick pen, so later strokes have the caller's width again while the lens
// brush stays.
void magnifier(QPainter& p, QPointF c, double radius) {
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(c, radius, radius);
    QPen thick = p.pen();
    thick.setWidthF(3);
    p.save();
    p.setPen(thick);
    const double d = radius * 0.7;
    p.drawLine(c + QPointF(d, d), c + QPointF(d + 6, d + 6));
    p.restore();
}

// The base lies w behind the tip, on the side away from the direction: tip (6, 12), w 11, h 14 and
// right false give the corners (17, 5) and (17, 19).
void triangle(QPainter& p, QPointF tip, double w, double h, bool right) {
    const double back = right ? -w : w;
    QPolygonF t{tip, tip + QPointF(back, -h / 2), tip + QPointF(back, h / 2)};
    p.setBrush(QColor(30, 60, 140));
    p.drawPolygon(t);
}

void arcArrow(QPainter& p, bool clockwise) {
    p.setBrush(Qt::NoBrush);
    QPen pen = p.pen();
    pen.setWidthF(2.2);
    pen.setColor(QColor(30, 60, 140));
    p.save();
    p.setPen(pen);
    const QRectF box(5, 5, 14, 14);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
    // clockwise form starts at 30 degrees and spans 270, which leaves the gap on the right; the
    // other form is its mirror image, starting at 150 degrees.
    p.drawArc(box, clockwise ? 30 * 16 : 150 * 16, clockwise ? 270 * 16 : -270 * 16);
    p.restore();
    // The head at the open end shows the turn: down on the right is clockwise.
    const QPointF tip = clockwise ? QPointF(18.5, 9) : QPointF(5.5, 9);
    // The variable tip is the middle of the head's base; the point itself lies 4 lower, at (18.5,
    // 13) for clockwise.
    QPolygonF head{tip + QPointF(-3.5, -1), tip + QPointF(3.5, -1), tip + QPointF(0, 4)};
    p.setBrush(QColor(30, 60, 140));
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

// Draws in the current pen colour, so callers set the pen first. The size is in pixels, which
// keeps the letters fitted to the 24-pixel grid whatever the screen resolution.
void text(QPainter& p, const QRectF& r, const QString& t, int pixelSize) {
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, t);
}

} // namespace

// Names are compared exactly, capitals included, so "Open" gives the null pixmap.
QPixmap buttonPicture(const QString& name, QSize size) {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    const QColor blue(30, 60, 140);

    if (name == u"open") {
        p.setBrush(QColor(240, 200, 90));
        QPainterPath folder;
        folder.moveTo(2, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(21, 8);
        folder.lineTo(21, 19);
        folder.lineTo(2, 19);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(QColor(250, 220, 130));
        p.drawPolygon(QPolygonF{{4, 11}, {23, 11}, {21, 19}, {2, 19}});
    } else if (name == u"search") {
        magnifier(p, {10, 10}, 6);
    } else if (name == u"reset") {
        p.setBrush(QColor(200, 215, 240));
        p.drawRect(QRectF(3, 3, 12, 9));
        p.drawRect(QRectF(6, 7, 12, 9));
        p.drawRect(QRectF(9, 11, 12, 9));
    } else if (name == u"print") {
        page(p, QRectF(7, 2, 10, 8));
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        page(p, QRectF(6, 15, 12, 7));
    } else if (name == u"memo") {
        p.setBrush(QColor(255, 250, 180));
        p.drawRect(QRectF(4, 2, 16, 20));
        for (int y = 7; y <= 17; y += 4) {
            p.drawLine(QPointF(7, y), QPointF(17, y));
        }
    } else if (name == u"cd") {
        p.setBrush(QColor(220, 220, 235));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    } else if (name == u"help") {
        p.setPen(blue);
        text(p, QRectF(0, 0, 24, 24), QStringLiteral("?"), 20);
    } else if (name == u"copy") {
        page(p, QRectF(3, 3, 11, 14));
        page(p, QRectF(9, 7, 11, 14));
    } else if (name == u"thumbnails") {
        p.setBrush(Qt::white);
        for (int x : {3, 13}) {
            for (int y : {3, 13}) {
                p.drawRect(QRectF(x, y, 8, 8));
            }
        }
    } else if (name == u"hitlist") {
        page(p, QRectF(3, 3, 18, 18));
        for (int y = 7; y <= 17; y += 3) {
            p.drawLine(QPointF(6, y), QPointF(18, y));
        }
    } else if (name == u"fitwidth") {
        page(p, QRectF(2, 5, 20, 14));
        p.setPen(QPen(blue, 1.6));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        triangle(p, {4, 12}, 4, 6, false);
        triangle(p, {20, 12}, 4, 6, true);
    } else if (name == u"fitimage") {
        page(p, QRectF(6, 2, 12, 20));
        p.setPen(QPen(blue, 1.6));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    } else if (name == u"rotateleft") {
        arcArrow(p, false);
    } else if (name == u"rotateright") {
        arcArrow(p, true);
    } else if (name == u"oneone") {
        p.setPen(blue);
        text(p, QRectF(0, 0, 24, 24), QStringLiteral("1:1"), 11);
    } else if (name == u"zoomwindow") {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 40), 1.2, Qt::DashLine));
        p.drawRect(QRectF(2, 2, 14, 11));
        // The solid pen must be back before the lens is drawn, since magnifier uses the current
        // pen for the rim and derives the handle's pen from it.
        p.setPen(QPen(QColor(40, 40, 40), 1.2));
        magnifier(p, {14, 14}, 4.5);
    } else if (name == u"zoomin" || name == u"zoomout") {
        magnifier(p, {10, 10}, 7);
        p.setPen(QPen(blue, 2));
        p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
        if (name == u"zoomin") {
            p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
        }
    } else if (name == u"prevpage") {
        triangle(p, {6, 12}, 11, 14, false);
    } else if (name == u"nextpage") {
        triangle(p, {18, 12}, 11, 14, true);
    } else if (name == u"preventry") {
        triangle(p, {2, 12}, 9, 14, false);
        triangle(p, {11, 12}, 9, 14, false);
        p.drawLine(QPointF(21, 5), QPointF(21, 19));
    } else if (name == u"nextentry") {
        triangle(p, {22, 12}, 9, 14, true);
        triangle(p, {13, 12}, 9, 14, true);
        p.drawLine(QPointF(3, 5), QPointF(3, 19));
    } else if (name == u"firstpage") {
        p.drawLine(QPointF(4, 6), QPointF(4, 18));
        triangle(p, {6, 12}, 12, 12, false);
    } else if (name == u"lastpage") {
        p.drawLine(QPointF(20, 6), QPointF(20, 18));
        triangle(p, {18, 12}, 12, 12, true);
    } else if (name == u"visible" || name == u"hidden") {
        p.setBrush(Qt::white);
        QPainterPath eye;
        eye.moveTo(2, 12);
        // The control points at y 2 and 22 pull the lids only half way: in the middle they reach y
        // 7 and 17, which leaves room for the pupil from 8.5 to 15.5.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.setBrush(blue);
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        if (name == u"hidden") {
            p.setPen(QPen(QColor(190, 20, 20), 2.4));
            p.drawLine(QPointF(3, 21), QPointF(21, 3));
        }
    } else if (name == u"annoedit" || name == u"annoadd" || name == u"annodelete") {
        p.setBrush(QColor(255, 255, 160));
        p.drawRect(QRectF(2, 4, 14, 12));
        if (name == u"annoedit") {
            p.setPen(QPen(blue, 2.2));
            p.drawLine(QPointF(10, 20), QPointF(21, 9));
        } else if (name == u"annoadd") {
            p.setPen(QPen(QColor(20, 130, 20), 2.4));
            p.drawLine(QPointF(17, 12), QPointF(17, 22));
            p.drawLine(QPointF(12, 17), QPointF(22, 17));
        } else {
            p.setPen(QPen(QColor(190, 20, 20), 2.4));
            p.drawLine(QPointF(13, 13), QPointF(21, 21));
            p.drawLine(QPointF(21, 13), QPointF(13, 21));
        }
    } else if (name == u"bw") {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(Qt::black);
        p.drawRect(QRectF(12, 3, 9, 18));
    } else if (name == u"bitonal") {
        // Without a pen the squares touch: six of 3 pixels fill 3 to 21 both ways, and an even x +
        // y gives black.
        p.setPen(Qt::NoPen);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                p.setBrush((x + y) % 2 == 0 ? Qt::black : Qt::white);
                p.drawRect(QRectF(3 + x * 3, 3 + y * 3, 3, 3));
            }
        }
    } else if (name == u"grey") {
        QLinearGradient g(3, 0, 21, 0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, Qt::black);
        p.setBrush(g);
        p.drawRect(QRectF(3, 3, 18, 18));
    } else {
        return {};
    }
    // The painter lets go of the pixmap before it is scaled or handed out, as Qt expects of a
    // paint device about to be copied.
    p.end();
    if (size != picture.size()) {
        // The aspect ratio is kept, so a request for 48 by 32 gives 32 by 32.
        return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

} // namespace tvx::windows
