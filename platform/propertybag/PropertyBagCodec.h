#pragma once
// The byte form in which a host form keeps the property bags of its controls.
// Little-endian, written field by field:
//   "KVPB", u16 version (1), u32 entry count, then per entry
//   u16 name length, name (UTF-8), u8 PropertyType, the value:
//     Bool u8 0/1 | Int32 i32 | Single IEEE 754 32 bits | Double 64 bits |
//     String u32 length + UTF-8 |
//     Font: String name, Double size, i32 weight, u8 flags (1 italic,
//           2 underline, 4 strikethrough), i32 charset |
//     Picture: u32 length + PNG bytes (length 0: no picture).
// A reader trusts no length: it checks each against what is left.

#include "platform/propertybag/PropertyBag.h"

#include <QByteArray>

#include <optional>

namespace tvx {

QByteArray encodePropertyBag(const PropertyBag& bag);

// The bag, or nothing with a reason in `error` when the bytes are not a
// well-formed bag.
std::optional<PropertyBag> decodePropertyBag(QByteArrayView bytes, QString* error = nullptr);

} // namespace tvx
