#pragma once
// The description of one column and of one index of a table: plain values
// that a table layout is made of, read from a database or handed to it.

#include "platform/dao/Constants.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::dao {

struct FieldDef {
    std::string name;
    DataType type = DataType::Text;
    int size = 0;       // characters of Text, bytes of Binary; fixed for the others
    int attributes = 0; // FieldAttribute::AutoIncrement makes an AutoNumber
    bool allowZeroLength = false;
    bool required = false;
    std::string defaultValue; // an expression of the query language ("0", "'    '")
    int ordinalPosition = 0;
};

struct IndexDef {
    std::string name;
    std::vector<std::pair<std::string, bool>> fields; // name, descending
    bool unique = false;
    bool primary = false;
    bool ignoreNulls = false;
    // "+Connect;+Number" or "Connect;-Number".
    void SetFields(std::string_view list);
};

} // namespace tvx::dao
