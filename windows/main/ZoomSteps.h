#pragma once
// The arithmetic of the view commands: zoom steps, quarter turns and the
// numbers typed into the page and brightness fields.

#include <QString>

#include <optional>

namespace tvx::windows {

// The next zoom in percent from the displayed width and the image width:
// the current zoom rounded (half to even), times 1.1 or 0.9 rounded, at
// least one percent of change, between 1 and 100. Nothing for an image
// width of 0.
std::optional<int> zoomStepPercent(double imageWidth, double bitmapWidth, bool in);

int rotatedRight(int orientation); // + 90, 0 from 360 on
int rotatedLeft(int orientation);  // - 90, 270 below 0
int flipped(int orientation);      // 0 <-> 180, 90 <-> 270; others unchanged

// A field's numeric value as the forms runtime reads it: a number at the
// start of the text (after blanks), 0 when there is none.
double pageFieldValue(const QString& text);

} // namespace tvx::windows
