/*
 * Reads and writes UTF-8 by bit arithmetic, one code point per call, with the caller's pos
 * carrying the place from one decoding call to the next.
 */
#include "platform/codepage/Utf8.h"

namespace tvx::codepage {

char32_t decodeUtf8(std::string_view s, std::size_t& pos, bool* valid) {
    auto c = static_cast<unsigned char>(s[pos]);
    if (valid != nullptr) {
        *valid = true;
    }
    if (c < 0x80) {
        ++pos;
        return c;
    }
    // pos has not moved when this runs, so the next call starts right after the lead byte, even
    // when some continuation bytes were already looked at.
    auto broken = [&] {
        if (valid != nullptr) {
            *valid = false;
        }
        ++pos;
        return static_cast<char32_t>(c);
    };
    // The top bits of the lead byte tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte gives -1.
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || s.size() - pos <= static_cast<std::size_t>(extra)) {
        return broken();
    }
    // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07. For E2 82 AC, cp goes 0x2, 0x82,
    // 0x20AC.
    char32_t cp = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        auto n = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((n & 0xC0) != 0x80) {
            return broken();
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// The ranges pick the shortest form: 0xE4 is below 0x800 and becomes C3 A4.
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

} // namespace tvx::codepage
