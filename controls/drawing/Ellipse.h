#pragma once
// A filled circle the way the flood bar draws it: inside the box whose left
// and top are given and whose right and bottom (left + d, top + d) are
// excluded, so it covers columns left .. left + d - 1. Pixels whose centres
// lie inside the circle are painted; a diameter of 0 paints nothing.

#include <QColor>
#include <QPainter>

namespace kvcontrols {

void fillCircle(QPainter& painter, const QColor& color, int left, int top, int diameter);

} // namespace kvcontrols
