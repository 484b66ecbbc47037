#pragma once
// The view of a page as the archive window keeps it per index field: six
// fields of six characters (left, top, width, height, orientation, fit).

#include <QString>

#include <cstdint>

class KVView;

namespace tvx::windows {

// The 36 characters of a view: each value's decimal text appended to
// "000000", of which the last six count (3 "000003", -5 "0000-5"); a
// negative fit is "-" and the last five digits of its absolute value
// (-1 "-00001").
QString ImageAreaText(std::int16_t left, std::int16_t top, std::int16_t width, std::int16_t height,
                      std::int16_t orientation, std::int16_t fit);

// The text of the viewer's current view.
QString ImageAreaText(const KVView& viewer);

} // namespace tvx::windows
