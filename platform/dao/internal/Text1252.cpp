/*
 * Converts strings between code page 1252 and UTF-8 one character at a time, with Unicode code
 * points as the middle step. One table serves both directions for the bytes 0x80 to 0x9F: indexed
 * by byte going out, searched by code point coming back. Outside that range byte and code point
 * are the same number.
 */
#include "platform/dao/internal/Text1252.h"

#include <array>

namespace tvx::dao::internal {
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
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<unsigned char>(cp);
    }
    // Code points 0x80 to 0x9F also come here: 0x81 is found as itself, while 0x80 is not in the
    // table and gives nothing, since byte 0x80 stands for 0x20AC.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// Needs pos inside the string. The bytes E2 82 AC give extra 2 and a first part of 2, then 0x82,
// then 0x20AC, and pos moves by 3.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
    auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Refuses a sequence cut off by the end of the string, so the loop below reads only bytes that
    // exist.
    if (extra < 0 || s.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return c;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes.
    char32_t cp = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        auto n = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((n & 0xC0) != 0x80) {
            ++pos;
            return c;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf8From1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        // Plain char may be signed, in which case bytes from 0x80 up would compare as negative.
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else {
            appendUtf8(out, codePointOf1252(b));
        }
    }
    return out;
}

std::string utf8To1252(std::string_view utf8) {
    std::string out;
    // Enough for any input, as each step takes at least one byte and writes exactly one.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out.push_back(utf8[pos++]);
            continue;
        }
        // decodeUtf8 moves pos. A stray byte 0xE9 decodes to code point 0xE9 and so is written
        // unchanged.
        auto b = byteOf1252(decodeUtf8(utf8, pos));
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

} // namespace tvx::dao::internal
