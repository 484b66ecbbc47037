/*
 * Paints small 32 x 32 pixmaps on demand and keeps them in the object. An icon is drawn when its
 * member is still null, and later calls return the same pixmap by reference, so a reference is
 * good only as long as the object lives. The cursor is built from the check mark in the same lazy
 * way.
 */
#include "imaging/controls/ThumbIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace tvx::kvscan::controls {

namespace {

QPixmap blank() {
    // A new QPixmap has undefined contents, so the fill is needed before anything is drawn.
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

const QPixmap& ThumbIcons::pencil() {
    if (pencil_.isNull()) {
        pencil_ = blank();
        QPainter p(&pencil_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        QPolygonF body;
        body << QPointF(22, 3) << QPointF(29, 10) << QPointF(11, 28) << QPointF(4, 21);
        p.setBrush(QColor(240, 200, 40));
        p.drawPolygon(body);
        QPolygonF tip;
        tip << QPointF(4, 21) << QPointF(11, 28) << QPointF(2, 30);
        p.setBrush(QColor(60, 60, 60));
        p.drawPolygon(tip);
    }
    return pencil_;
}

const QPixmap& ThumbIcons::checkMark() {
    if (check_.isNull()) {
        check_ = blank();
        QPainter p(&check_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 0, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(5, 16) << QPointF(13, 25) << QPointF(27, 6));
    }
    return check_;
}

const QPixmap& ThumbIcons::halfPage(bool mirrored) {
    QPixmap& icon = half_[mirrored ? 1 : 0];
    if (icon.isNull()) {
        icon = blank();
        QPainter p(&icon);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 23, 27);
        // Unmirrored, the lines run from x 6 to 14 and the chequer starts at 16; mirrored, the
        // chequer starts at 5 and the lines run from 17 to 25.
        const int textLeft = mirrored ? 17 : 6;
        const int chequerLeft = mirrored ? 5 : 16;
        for (int y = 6; y < 27; y += 4) {
            p.drawLine(textLeft, y, textLeft + 8, y);
        }
        for (int y = 3; y < 29; y += 3) {
            for (int x = chequerLeft; x < chequerLeft + 11; x += 3) {
                // Column plus row decides the colour: the cell at (16, 3) has sum 0 and is red,
                // its right neighbour at 19 has sum 1 and stays white.
                if (((x - chequerLeft) / 3 + (y - 3) / 3) % 2 == 0) {
                    p.fillRect(x, y, 3, 3, QColor(220, 0, 0));
                }
            }
        }
    }
    return icon;
}

const QPixmap& ThumbIcons::pageStack() {
    if (stack_.isNull()) {
        stack_ = blank();
        QPainter p(&stack_);
        p.setPen(Qt::black);
        // Back to front, so that the white sheet covers the grey ones behind it.
        for (int i = 2; i >= 0; --i) {
            p.setBrush(i == 0 ? QColor(Qt::white) : QColor(220, 220, 220));
            p.drawRect(3 + 4 * i, 3 + 4 * (2 - i), 18, 22);
        }
    }
    return stack_;
}

const QCursor& ThumbIcons::checkCursor() {
    // A default QCursor is a valid arrow and has no null state to test, hence the flag. The hot
    // spot (13, 25) is the low corner of the check mark.
    if (!cursorMade_) {
        cursor_ = QCursor(checkMark(), 13, 25);
        cursorMade_ = true;
    }
    return cursor_;
}

} // namespace tvx::kvscan::controls
