#include "platform/dao/Variant.h"

#include "platform/dao/DaoError.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tvx::dao {

Variant::Variant(int v) : Variant(longValue(v)) {}

Variant Variant::binary(std::vector<std::uint8_t> bytes) {
    Variant r;
    r.type_ = VarType::Binary;
    r.bytes_ = std::move(bytes);
    return r;
}

bool Variant::isNumeric() const {
    switch (type_) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
        return true;
    default:
        return false;
    }
}

namespace {

std::optional<double> parseNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    // std::from_chars does not accept a leading plus, so it is taken off here.
    if (s.front() == '+') {
        s.remove_prefix(1);
    }
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: " 12 " gives 12, "12abc" gives nothing.
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

} // namespace

double Variant::toDouble() const {
    switch (type_) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
        return static_cast<double>(int_);
    case VarType::Currency:
        return static_cast<double>(int_) / 10000.0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return double_;
    case VarType::Text:
    case VarType::Memo:
        if (auto v = parseNumber(text_)) {
            return *v;
        }
        break;
    default:
        break;
    }
    throwJet(JetError::DataTypeConversion);
}

std::int64_t Variant::toInt64() const {
    if (type_ == VarType::Boolean || type_ == VarType::Integer || type_ == VarType::Long) {
        return int_;
    }
    double d = toDouble();
    // A Currency of 25000 is 2.5 and gives 2; one of 35000 is 3.5 and gives 4.
    double r = std::nearbyint(d); // the default rounding mode rounds half to even
    // Written as a negation so that NaN, which fails both comparisons, raises too. The bounds lie
    // just inside the 64-bit range, which keeps the cast defined.
    if (!(r >= -9.2e18 && r <= 9.2e18)) {
        throwJet(JetError::NumericOverflow);
    }
    return static_cast<std::int64_t>(r);
}

std::int32_t Variant::toLong() const {
    std::int64_t v = toInt64();
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        throwJet(JetError::NumericOverflow);
    }
    return static_cast<std::int32_t>(v);
}

bool Variant::toBool() const {
    if (type_ == VarType::Text || type_ == VarType::Memo) {
        // Other texts are read as numbers below: "0" is false, "-1" is true, and "yes" raises the
        // conversion error.
        if (text_ == "True" || text_ == "TRUE" || text_ == "true") {
            return true;
        }
        if (text_ == "False" || text_ == "FALSE" || text_ == "false") {
            return false;
        }
    }
    return toDouble() != 0;
}

std::string Variant::toText() const {
    switch (type_) {
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return int_ != 0 ? "True" : "False";
    case VarType::Integer:
    case VarType::Long:
        return std::to_string(int_);
    case VarType::Currency: {
        std::string s = std::to_string(int_ / 10000);
        std::int64_t frac = std::llabs(int_ % 10000);
        // Integer division loses the sign when the whole part is zero: -5000 gives "0" here and
        // needs the minus to become "-0.5".
        if (int_ < 0 && int_ / 10000 == 0) {
            s = "-" + s;
        }
        if (frac != 0) {
            // Adding 10000 and cutting the first digit keeps the leading zeros: 120050 has the
            // fraction 50, which becomes "0050", then "005", giving "12.005". The loop ends
            // because a nonzero fraction has a nonzero digit.
            std::string f = std::to_string(frac + 10000).substr(1);
            while (f.back() == '0') {
                f.pop_back();
            }
            s += "." + f;
        }
        return s;
    }
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: {
        char buf[64];
        // Narrowed back to float so that the shortest form is a Single's own: 0.1 prints as "0.1",
        // not with the extra digits of its double.
        auto [end, ec] = type_ == VarType::Single
                             ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(double_))
                             : std::to_chars(buf, buf + sizeof buf, double_);
        return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    case VarType::Text:
    case VarType::Memo:
        return text_;
    case VarType::Binary:
        return std::string(bytes_.begin(), bytes_.end());
    }
    return {};
}

bool Variant::operator==(const Variant& other) const {
    // The kind counts as well, so an Integer 1 and a Long 1 differ. Two NaN values are equal here,
    // unlike under the plain operator.
    return type_ == other.type_ && int_ == other.int_ &&
           (double_ == other.double_ || (std::isnan(double_) && std::isnan(other.double_))) &&
           text_ == other.text_ && bytes_ == other.bytes_;
}

} // namespace tvx::dao
