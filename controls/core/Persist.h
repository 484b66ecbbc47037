/*
 * Moves control properties into and out of a property bag, with one put and one get function per
 * type. Name and default have to match on both sides, since a value left out of the bag comes back
 * as whatever default the reader passes. Colours go through the integer pair, and pictures travel
 * as QImage without a default of their own.
 */
#pragma once
// Typed reading and writing of persisted properties: each value is written
// with its default (the bag leaves it out when equal) and read with the same
// default. Colours are stored as 32-bit integers with their bits unchanged.

#include "controls/drawing/Colors.h"

#include "platform/propertybag/FontValue.h"
#include "platform/propertybag/PropertyBag.h"

#include <QImage>
#include <QPixmap>

namespace kvcontrols::persist {

// Both casts give the value and its default the same type for the bag.
inline void putInt(tvx::PropertyBag& bag, const char* name, int v, int def) {
    bag.write(QString::fromLatin1(name), qint32(v), qint32(def));
}
// The conversion to signed is undone by getColor(): 0x80000005 is written as -2147483643 and read
// back as 0x80000005.
inline void putColor(tvx::PropertyBag& bag, const char* name, ColorValue v, ColorValue def) {
    putInt(bag, name, qint32(v), qint32(def));
}
inline void putBool(tvx::PropertyBag& bag, const char* name, bool v, bool def) {
    bag.write(QString::fromLatin1(name), v, def);
}
inline void putSingle(tvx::PropertyBag& bag, const char* name, float v, float def) {
    bag.write(QString::fromLatin1(name), v, def);
}
inline void putString(tvx::PropertyBag& bag, const char* name, const QString& v,
                      const QString& def) {
    bag.write(QString::fromLatin1(name), v, def);
}
inline void putFont(tvx::PropertyBag& bag, const char* name, const tvx::FontValue& v,
                    const tvx::FontValue& def) {
    bag.write(QString::fromLatin1(name), QVariant::fromValue(v), QVariant::fromValue(def));
}
inline void putPicture(tvx::PropertyBag& bag, const char* name, const QPixmap& v) {
    bag.write(QString::fromLatin1(name), QVariant::fromValue(v.toImage()), QVariant());
}

// The default is meant for a missing entry; toInt() itself yields 0 for a value that cannot be
// converted.
inline int getInt(const tvx::PropertyBag& bag, const char* name, int def) {
    return bag.read(QString::fromLatin1(name), qint32(def)).toInt();
}
inline ColorValue getColor(const tvx::PropertyBag& bag, const char* name, ColorValue def) {
    return ColorValue(getInt(bag, name, qint32(def)));
}
inline bool getBool(const tvx::PropertyBag& bag, const char* name, bool def) {
    return bag.read(QString::fromLatin1(name), def).toBool();
}
inline float getSingle(const tvx::PropertyBag& bag, const char* name, float def) {
    return bag.read(QString::fromLatin1(name), def).toFloat();
}
inline QString getString(const tvx::PropertyBag& bag, const char* name, const QString& def) {
    return bag.read(QString::fromLatin1(name), def).toString();
}
inline tvx::FontValue getFont(const tvx::PropertyBag& bag, const char* name,
                              const tvx::FontValue& def) {
    const QVariant v = bag.read(QString::fromLatin1(name), QVariant::fromValue(def));
    // An entry of a type that cannot become a FontValue also gives the default, not an empty font.
    return v.canConvert<tvx::FontValue>() ? v.value<tvx::FontValue>() : def;
}
inline QPixmap getPicture(const tvx::PropertyBag& bag, const char* name) {
    // With an invalid QVariant as default, value<QImage>() yields a null image, so a missing
    // entry, or one that cannot be converted to an image, ends as an empty pixmap.
    const QImage image = bag.read(QString::fromLatin1(name), QVariant()).value<QImage>();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace kvcontrols::persist
