#pragma once
// A stored index value shown in a masked field. The value is laid onto the
// mask's template where its own literals meet the mask's: an amount
// "13851.10" in a field masked #########.## stands right-aligned with its
// point on the mask's point ("    13851.10"), an invoice number
// "R-10000007" in R-######## fills the field as it stands. A value that
// fits no place of the template (longer than it, or with characters the
// mask refuses) is given back unchanged, and the field lays it on position
// by position as it lays any text.

#include <QString>

namespace tvx::windows {

// The text a field with `mask` (and `charList` for its "?" positions)
// shows for the stored `value`; `value` itself for a field without a mask.
QString valueForMask(const QString& value, const QString& mask, const QString& charList);

} // namespace tvx::windows
