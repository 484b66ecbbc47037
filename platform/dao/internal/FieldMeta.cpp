/*
 * Derives a field's attribute bits from its type and turns a given value into the Variant kind
 * that type stores. The conversion switches on the field's type, not the value's, and reports a
 * value that does not fit by throwing, so a caller gets either a storable value or an error.
 */
#include "platform/dao/internal/FieldMeta.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DateLiteral.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tvx::dao::internal {

int attributesOf(DataType t, bool autoIncrement) {
    bool variable = t == DataType::Text || t == DataType::Memo || t == DataType::Binary ||
                    t == DataType::LongBinary;
    // AutoIncrement takes the place of Updatable, so a counter field is never marked as updatable.
    return (variable ? FieldAttribute::Variable : FieldAttribute::Fixed) |
           (autoIncrement ? FieldAttribute::AutoIncrement : FieldAttribute::Updatable);
}

Variant convertForField(const FieldMeta& f, const Variant& v) {
    // Null passes for every type; whether the field is required is not checked here.
    if (v.isNull()) {
        return v;
    }
    switch (f.type) {
    case DataType::Boolean:
        return Variant::boolean(v.toBool());
    case DataType::Byte: {
        auto n = v.toLong();
        if (n < 0 || n > 255) {
            throwJet(JetError::NumericOverflow);
        }
        // The 16-bit integer Variant carries bytes too, hence the separate check for 0 to 255
        // above.
        return Variant::integer(static_cast<std::int16_t>(n));
    }
    case DataType::Integer: {
        auto n = v.toLong();
        if (n < std::numeric_limits<std::int16_t>::min() ||
            n > std::numeric_limits<std::int16_t>::max()) {
            throwJet(JetError::NumericOverflow);
        }
        return Variant::integer(static_cast<std::int16_t>(n));
    }
    case DataType::Long:
        return Variant::longValue(v.toLong());
    case DataType::Currency:
        // Currency is held as a whole number of ten-thousandths: 12.5 becomes 125000. A value that
        // is Currency already skips the detour through double and its rounding.
        return v.type() == VarType::Currency
                   ? v
                   : Variant::currency(std::llround(v.toDouble() * 10000.0));
    case DataType::Single:
        return Variant::single(static_cast<float>(v.toDouble()));
    case DataType::Double:
        return Variant::doubleValue(v.toDouble());
    case DataType::Date:
        // Text is tried as a date literal first; what that refuses goes on to the plain number
        // conversion below.
        if (v.isText()) {
            if (auto d = parseDateLiteral(v.rawText())) {
                return Variant::date(*d);
            }
        }
        return Variant::date(v.toDouble());
    case DataType::Text:
    case DataType::Memo: {
        std::string text = v.toText();
        // The length is counted in bytes of the string, and a size of 0 means no limit.
        if (f.type == DataType::Text && f.size > 0 && static_cast<int>(text.size()) > f.size) {
            throwJet(JetError::FieldTooSmall);
        }
        return f.type == DataType::Memo ? Variant::memo(text) : Variant::text(text);
    }
    case DataType::Binary:
    case DataType::LongBinary:
        if (v.type() == VarType::Binary) {
            return v;
        }
        {
            std::string s = v.toText();
            return Variant::binary(std::vector<std::uint8_t>(s.begin(), s.end()));
        }
    }
    return v;
}

} // namespace tvx::dao::internal
