/*
 * Moves single values between SQLite and the caller: copyValue lifts a column out of the current
 * row, bindValue puts such a copy into a later statement, and sqlValueOf and variantOf translate
 * from and to field values. The type tag decides which member holds the value; the others keep
 * their defaults.
 */
#include "platform/dao/internal/SqlValue.h"

namespace tvx::dao::internal {

SqlValue copyValue(sqlite3_stmt* s, int i) {
    SqlValue v;
    // The type is read before the value, because SQLite leaves it undefined once an accessor has
    // converted the column.
    v.type = sqlite3_column_type(s, i);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(s, i);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(s, i);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        // SQLite returns a null pointer for an empty blob, so an empty literal takes its place
        // with length 0. The length is asked for after the pointer, the order SQLite documents.
        v.bytes.assign(p == nullptr ? "" : p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        break;
    }
    default:
        break;
    }
    return v;
}

void bindValue(sqlite3_stmt* s, int i, const SqlValue& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(s, i, v.integer);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(s, i, v.real);
        break;
    case SQLITE_TEXT:
        // Even an empty string has a non-null data pointer, so it binds as empty text and not as
        // NULL.
        sqlite3_bind_text(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(s, i);
        break;
    }
}

SqlValue sqlValueOf(const Variant& v, const TextCodec& codec) {
    SqlValue sv;
    switch (v.type()) {
    case VarType::Null:
        break;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
        sv.type = SQLITE_INTEGER;
        sv.integer = v.rawInt();
        break;
    case VarType::Currency:
        sv.type = SQLITE_FLOAT;
        // Currency is held in ten-thousandths: a raw 125000 becomes 12.5.
        sv.real = static_cast<double>(v.rawInt()) / 10000.0;
        break;
    case VarType::Text:
    case VarType::Memo:
        sv.type = SQLITE_TEXT;
        sv.bytes = codec.toUtf8(v.rawText());
        break;
    case VarType::Binary:
        sv.type = SQLITE_BLOB;
        sv.bytes.assign(v.bytes().begin(), v.bytes().end());
        break;
    default:
        sv.type = SQLITE_FLOAT;
        sv.real = v.rawDouble();
        break;
    }
    return sv;
}

// The field's own type is not recovered: a Boolean comes back through longValue, a Currency
// through doubleValue.
Variant variantOf(const SqlValue& sv, const TextCodec& codec) {
    switch (sv.type) {
    case SQLITE_INTEGER:
        return Variant::longValue(static_cast<std::int32_t>(sv.integer));
    case SQLITE_FLOAT:
        return Variant::doubleValue(sv.real);
    case SQLITE_TEXT:
        return Variant::text(codec.fromUtf8(sv.bytes));
    case SQLITE_BLOB:
        return Variant::binary(std::vector<std::uint8_t>(sv.bytes.begin(), sv.bytes.end()));
    default:
        return {};
    }
}

} // namespace tvx::dao::internal
