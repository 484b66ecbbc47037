#pragma once
// A field value as the program handles it: Null or one of the value kinds of
// the database's field types. Text and Memo hold byte strings in the
// database's code page (1252 unless the database was opened with another).
// Dates are OLE day numbers; Currency is a count of ten-thousandths.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao {

enum class VarType {
    Null,
    Boolean,
    Integer,
    Long,
    Single,
    Double,
    Currency,
    Date,
    Text,
    Memo,
    Binary
};

class Variant {
  public:
    Variant() = default;
    // Made here, where the compiler sees them: a list builds one for every
    // cell it shows.
    static Variant null() { return {}; }
    static Variant boolean(bool v) { return Variant(VarType::Boolean, v ? -1 : 0); }
    static Variant integer(std::int16_t v) { return Variant(VarType::Integer, v); }
    static Variant longValue(std::int32_t v) { return Variant(VarType::Long, v); }
    static Variant single(float v) { return Variant(VarType::Single, 0, v); }
    static Variant doubleValue(double v) { return Variant(VarType::Double, 0, v); }
    static Variant currency(std::int64_t tenThousandths) {
        return Variant(VarType::Currency, tenThousandths);
    }
    static Variant date(double oleDays) { return Variant(VarType::Date, 0, oleDays); }
    static Variant text(std::string_view bytes) { return Variant(VarType::Text, bytes); }
    static Variant memo(std::string_view bytes) { return Variant(VarType::Memo, bytes); }
    // The same, taking over a string the caller made for it.
    static Variant ownText(std::string&& bytes) { return Variant(VarType::Text, std::move(bytes)); }
    static Variant ownMemo(std::string&& bytes) { return Variant(VarType::Memo, std::move(bytes)); }
    static Variant binary(std::vector<std::uint8_t> bytes);

    // Convenience constructors for the common kinds.
    Variant(bool v) : Variant(boolean(v)) {}
    Variant(int v);
    Variant(double v) : Variant(doubleValue(v)) {}
    Variant(const char* v) : Variant(text(v)) {}
    Variant(std::string_view v) : Variant(text(v)) {}
    Variant(const std::string& v) : Variant(text(v)) {}

    VarType type() const { return type_; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isText() const { return type_ == VarType::Text || type_ == VarType::Memo; }
    bool isNumeric() const;

    // Conversions as the program's language makes them. A text that holds no
    // number, or a Null, raises error 3421 (data type conversion error).
    bool toBool() const;
    std::int32_t toLong() const; // rounds half to even, 3349 on overflow
    std::int64_t toInt64() const;
    double toDouble() const;
    // Text of any value: numbers in their shortest form with "." as the
    // decimal point, Booleans "True"/"False", Null the empty string.
    std::string toText() const;
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Raw parts, for the layer itself.
    std::int64_t rawInt() const { return int_; }
    double rawDouble() const { return double_; }
    const std::string& rawText() const { return text_; }

    bool operator==(const Variant& other) const;

  private:
    Variant(VarType type, std::int64_t i, double d = 0) : type_(type), int_(i), double_(d) {}
    Variant(VarType type, std::string_view bytes) : type_(type), text_(bytes) {}
    Variant(VarType type, std::string&& bytes) : type_(type), text_(std::move(bytes)) {}

    VarType type_ = VarType::Null;
    std::int64_t int_ = 0;
    double double_ = 0;
    std::string text_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace tvx::dao
