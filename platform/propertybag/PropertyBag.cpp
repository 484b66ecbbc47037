/*
 * Keeps a control's named values in a vector, in order of first insertion, and leaves out those
 * that equal their default. A write first checks the kind with typeOf, then looks the name up,
 * then lets sameValue decide between storing the value and erasing the entry. Reading falls back
 * to the default the caller passes, so reader and writer must agree on it. insertRaw bypasses both
 * checks and is the way in for decoded data.
 */
#include "platform/propertybag/PropertyBag.h"

#include "platform/propertybag/FontValue.h"

#include <QImage>

#include <algorithm>

namespace tvx {

namespace {

// Treats an invalid variant and a null image alike, so a control can pass either as its "no
// picture" default.
bool isNoPicture(const QVariant& v) {
    if (!v.isValid())
        return true;
    return v.metaType() == QMetaType::fromType<QImage>() && v.value<QImage>().isNull();
}

// Bool is left out, so true never equals the number 1. The 64-bit kinds are included although
// typeOf refuses them, because a default is not checked by typeOf and may be one.
bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

// Leaves `type` unset when it returns false, so callers must test the result before using it.
bool PropertyBag::typeOf(const QVariant& value, PropertyType& type) {
    const QMetaType mt = value.metaType();
    if (mt == QMetaType::fromType<FontValue>()) {
        type = PropertyType::Font;
        return true;
    }
    if (mt == QMetaType::fromType<QImage>()) {
        type = PropertyType::Picture;
        return true;
    }
    switch (mt.id()) {
    case QMetaType::Bool:
        type = PropertyType::Bool;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt: // colour values: the 32 bits are kept as they are
    case QMetaType::Short:
    case QMetaType::UShort:
        type = PropertyType::Int32;
        return true;
    case QMetaType::Float:
        type = PropertyType::Single;
        return true;
    case QMetaType::Double:
        type = PropertyType::Double;
        return true;
    case QMetaType::QString:
        type = PropertyType::String;
        return true;
    default:
        return false;
    }
}

bool PropertyBag::sameValue(const QVariant& a, const QVariant& b) {
    if (isNoPicture(a) && isNoPicture(b))
        return true;
    if (!a.isValid() || !b.isValid())
        return false;
    // This must come before the comparison of types below, or an int 5 would differ from a default
    // given as double 5.0.
    if (isNumber(a) && isNumber(b)) {
        // Colours arrive as uint or int with the same bits; compare the bits
        // for integers and the value for floating point.
        const bool floating =
            a.metaType().id() == QMetaType::Float || a.metaType().id() == QMetaType::Double ||
            b.metaType().id() == QMetaType::Float || b.metaType().id() == QMetaType::Double;
        if (floating)
            return a.toDouble() == b.toDouble();
        // For example, int -1 and uint 4294967295 both become 0xFFFFFFFF here and count as equal.
        return static_cast<quint32>(a.toLongLong()) == static_cast<quint32>(b.toLongLong());
    }
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<FontValue>())
        return a.value<FontValue>() == b.value<FontValue>();
    if (a.metaType() == QMetaType::fromType<QImage>())
        return a.value<QImage>() == b.value<QImage>();
    return a == b;
}

// A linear search. The iterator is good only until the next insertion or erasure in entries_.
std::vector<PropertyEntry>::iterator PropertyBag::find(const QString& name) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const PropertyEntry& e) {
        return e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

std::vector<PropertyEntry>::const_iterator PropertyBag::find(const QString& name) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const PropertyEntry& e) {
        return e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool PropertyBag::write(const QString& name, const QVariant& value, const QVariant& defaultValue) {
    PropertyType type;
    // Refused before the lookup, so an entry already stored under the name survives a refused
    // write.
    if (!typeOf(value, type))
        return false;
    auto it = find(name);
    if (sameValue(value, defaultValue)) {
        // Going back to the default must remove the older value: after storing 5, writing 0 with
        // default 0 erases the entry, otherwise read() would still return 5.
        if (it != entries_.end())
            entries_.erase(it);
        return true;
    }
    if (it != entries_.end()) {
        // The entry keeps its place in the order but takes on the newest spelling of the name.
        it->name = name;
        it->value = value;
    } else {
        entries_.push_back({name, value});
    }
    return true;
}

QVariant PropertyBag::read(const QString& name, const QVariant& defaultValue) const {
    auto it = find(name);
    return it == entries_.end() ? defaultValue : it->value;
}

bool PropertyBag::contains(const QString& name) const {
    return find(name) != entries_.end();
}

bool PropertyBag::remove(const QString& name) {
    auto it = find(name);
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

QStringList PropertyBag::names() const {
    QStringList out;
    for (const auto& e : entries_)
        out << e.name;
    return out;
}

// A repeated name, compared without regard to case, overwrites the earlier value but keeps its
// spelling and position. The kind is not checked, so the caller must pass one that typeOf accepts
// if the bag is to be encoded again.
void PropertyBag::insertRaw(const QString& name, const QVariant& value) {
    auto it = find(name);
    if (it != entries_.end())
        it->value = value;
    else
        entries_.push_back({name, value});
}

} // namespace tvx
