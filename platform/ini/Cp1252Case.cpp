/*
 * Folds case one byte at a time with fixed rules, independent of the locale; the comparison and
 * the string conversion both go through upperCp1252.
 */
#include "platform/ini/Cp1252Case.h"

namespace tvx::ini {

unsigned char upperCp1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 0x20);
    }
    // à..þ map to À..Þ, except ÷ (0xF7), which has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        // Lower and upper case lie 0x20 apart here too: ä 0xE4 becomes Ä 0xC4.
        return static_cast<unsigned char>(c - 0x20);
    }
    switch (c) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    // Kept out of the range above, since 0xFF - 0x20 is 0xDF, the letter ß.
    case 0xFF:
        return 0x9F; // ÿ
    default:
        return c;
    }
}

bool equalsIgnoreCaseCp1252(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different length cannot match.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (upperCp1252(static_cast<unsigned char>(a[i])) !=
            upperCp1252(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string toUpperCp1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(upperCp1252(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace tvx::ini
