#pragma once
// How each annotation kind looks: the drawing of a slot's annotation block
// over the page on the screen, into a copied page area and on paper, and
// the rubber-band shapes of the mouse modes.

#include "imaging/controls/viewstate/ViewerState.h"

#include <QFont>

class QPainter;

namespace tvx::kvscan::annotations {

// Kinds of annotation entries.
enum Kind : uint16_t {
    BlackBox = 3,
    WhiteBox = 4,
    Highlighter = 5,
    TextNote = 6,
    Line = 7,
    Zone = 16,
    PixelEdit = 17,
    Text = 18,
    Polyline = 19,
};

// Draws the annotation block of `slot` with `painter`. `width` x `height`
// is the size to which the whole page is scaled; (offsetX, offsetY) the
// point of that scaled page on the painter's origin. `forPrint` leaves out
// what only the screen shows (zones, pixel-edit frames, polylines,
// selection frames, the pencil mark) and draws lines black.
void drawAnnotations(const view::ViewerState& state, QPainter& painter, int slot, int width,
                     int height, int offsetX, int offsetY, bool forPrint);

// The face of note and print texts (the one last given to KVSetLanguage).
QFont annotationFont(int pixelHeight);

// Note texts are stored in the archive's code page 1252, as printing reads
// them: the bytes of an entry as text, and text as the bytes to store (a
// character the code page cannot hold becomes "?").
QString noteTextOf(const QByteArray& bytes);
QByteArray noteBytesOf(const QString& text);

// Rubber-band shapes: 1 rectangle, 2 line 2 pixels wide, 3 measuring line
// with a tick across each end; other shapes draw nothing.
void drawTrackingShape(QPainter& painter, int shape, int x1, int y1, int x2, int y2);

} // namespace tvx::kvscan::annotations
