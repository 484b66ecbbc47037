#pragma once
// What a recordset knows of each of its fields, and how a value given for a
// field becomes what the field stores.

#include "platform/dao/Constants.h"
#include "platform/dao/Variant.h"

#include <string>

namespace tvx::dao::internal {

struct FieldMeta {
    std::string name; // UTF-8
    DataType type = DataType::Text;
    bool typeKnown = true;
    int size = 0;
    int attributes = 0;
    bool allowZeroLength = true;
    bool required = false;
    std::string table;  // the table a writable field belongs to
    std::string column; // its column there
    bool autoIncrement = false;
};

// The Attributes of a field of this type.
int attributesOf(DataType type, bool autoIncrement);

// Converts a value to what a field of `field.type` stores: 3349 for a number
// the field cannot hold, 3163 for a text longer than its size.
Variant convertForField(const FieldMeta& field, const Variant& value);

} // namespace tvx::dao::internal
