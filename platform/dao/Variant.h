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
    static Variant null() { return {}; }
    static Variant boolean(bool v);
    static Variant integer(std::int16_t v);
    static Variant longValue(std::int32_t v);
    static Variant single(float v);
    static Variant doubleValue(double v);
    static Variant currency(std::int64_t tenThousandths);
    static Variant date(double oleDays);
    static Variant text(std::string_view bytes);
    static Variant memo(std::string_view bytes);
    // The same, taking over a string the caller made for it.
    static Variant ownText(std::string&& bytes);
    static Variant ownMemo(std::string&& bytes);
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
    VarType type_ = VarType::Null;
    std::int64_t int_ = 0;
    double double_ = 0;
    std::string text_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace tvx::dao
