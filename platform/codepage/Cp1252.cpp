/*
 * Converts between code page 1252 bytes and Unicode code points, and folds letter case by way of
 * them. Bytes outside 0x80-0x9F equal their code point, so kHigh covers just the 32 that may
 * differ; it is read by index one way and searched the other way. The byte-level case functions go
 * from byte to code point, to its capital, and back to a byte.
 */
#include "platform/codepage/Cp1252.h"

#include <array>

namespace tvx::codepage {
namespace {

// 0x80-0x9F of code page 1252; the undefined bytes keep their own number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t codePointOf1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHigh[byte - 0x80];
    }
    return byte;
}

std::optional<unsigned char> byteOf1252(char32_t cp) {
    // Code points 0x80-0x9F are left to the table search: 0x81 is in the table and comes back as
    // 0x81, while 0x80 is not, since that byte stands for the euro sign, and gives nothing.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<unsigned char>(cp);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

char32_t upperOf1252(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') {
        return cp - 0x20;
    }
    // à..þ map to À..Þ, except ÷ (0xF7), which has no case.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
        return cp - 0x20;
    }
    // These capitals do not lie 0x20 below their small letter: ÿ is 0xFF, its capital 0x178.
    switch (cp) {
    case 0x0161: // š
        return 0x0160;
    case 0x0153: // œ
        return 0x0152;
    case 0x017E: // ž
        return 0x017D;
    case 0x00FF: // ÿ
        return 0x0178;
    default:
        return cp;
    }
}

char32_t lowerOf1252(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 0x20;
    }
    // The mirror of upperOf1252; × (0xD7) is left out here as ÷ is there.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 0x20;
    }
    switch (cp) {
    case 0x0160:
        return 0x0161;
    case 0x0152:
        return 0x0153;
    case 0x017D:
        return 0x017E;
    case 0x0178:
        return 0x00FF;
    default:
        return cp;
    }
}

unsigned char upperByte1252(unsigned char byte) {
    // Every upper-case letter of a 1252 letter is itself in the code page.
    return byteOf1252(upperOf1252(codePointOf1252(byte))).value_or(byte);
}

std::string toUpper1252(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        c = static_cast<char>(upperByte1252(static_cast<unsigned char>(c)));
    }
    return out;
}

bool equalsIgnoreCase1252(std::string_view a, std::string_view b) {
    // One byte folds to one byte, so texts of different length cannot be equal, and the loop may
    // index b by the size of a.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperByte1252(static_cast<unsigned char>(a[i])) !=
            upperByte1252(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace tvx::codepage
