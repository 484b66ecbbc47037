#pragma once
// The step from a display slot to the screen: the part of the display slot
// under a client rectangle, turned from the slot's bottom-up rows (gray
// levels through the slot's palette, or blue-green-red triples) into the
// same place of a top-down picture that the widget then paints.

#include <QImage>
#include <QRect>

namespace tvx::kvscan::display {

// Copies `rect` of display (or thumbnail) slot `slot` into `target`
// (Format_RGB32) at the same coordinates, both cut to the slot and the
// target. false when the slot is not in use or its memory cannot be had.
// Pixels the target already holds may be left unwritten, unless
// `freshTarget` says that it holds nothing yet (a new picture, never read
// before it is written).
bool copyDisplayRect(int slot, const QRect& rect, QImage& target, bool freshTarget = false);

// The display slot as a new picture of its own size.
QImage displayPicture(int slot);

} // namespace tvx::kvscan::display
