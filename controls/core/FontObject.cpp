/*
 * Holds the parts of FontObject that need more than a plain store: checking a size, replacing the
 * whole value under one signal, and converting to and from QFont.
 */
#include "controls/core/FontObject.h"

#include <cmath>

namespace kvcontrols {

void FontObject::setSize(double v) {
    // Written as !(v > 0) so that NaN is refused together with zero and negative sizes; isfinite
    // then stops infinity.
    if (!(v > 0) || !std::isfinite(v))
        return; // a font of no size cannot be drawn; keep the old one
    change(value_.size, v);
}

void FontObject::setValue(const tvx::FontValue& v) {
    if (value_ == v)
        return;
    value_ = v;
    emit FontChanged();
}

QFont FontObject::toQFont(const tvx::FontValue& v) {
    QFont f(v.name);
    if (v.size > 0)
        f.setPointSizeF(v.size);
    f.setWeight(QFont::Weight(std::clamp(v.weight, 1, 1000)));
    f.setItalic(v.italic);
    f.setUnderline(v.underline);
    f.setStrikeOut(v.strikethrough);
    return f;
}

tvx::FontValue FontObject::fromQFont(const QFont& f) {
    tvx::FontValue v;
    v.name = f.family();
    // pointSizeF() is -1 for a font sized in pixels; 8.25 points is used then.
    v.size = f.pointSizeF() > 0 ? f.pointSizeF() : 8.25;
    v.weight = int(f.weight());
    v.italic = f.italic();
    v.underline = f.underline();
    v.strikethrough = f.strikeOut();
    return v;
}

} // namespace kvcontrols
