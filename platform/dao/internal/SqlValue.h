#pragma once
// One value of a result column kept as SQLite gave it: the sort keys of the
// rows a recordset has read, bound again to read the rows after them.

#include "platform/dao/Variant.h"
#include "platform/dao/internal/TextCodec.h"

#include <sqlite3.h>

#include <string>

namespace tvx::dao::internal {

struct SqlValue {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes; // text as UTF-8, or the bytes of a blob
};

SqlValue copyValue(sqlite3_stmt* stmt, int column);
// Binds without copying: `value` must outlive the statement's use of it.
void bindValue(sqlite3_stmt* stmt, int index, const SqlValue& value);

// A field value as SQLite compares it, and back; text crosses `codec`.
SqlValue sqlValueOf(const Variant& value, const TextCodec& codec);
Variant variantOf(const SqlValue& value, const TextCodec& codec);

} // namespace tvx::dao::internal
