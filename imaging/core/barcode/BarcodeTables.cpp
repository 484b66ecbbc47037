/*
 * Lookup tables and searches that turn measured bar and space widths into symbol values. The
 * element decoder reduces widths to a wide/narrow bit pattern, or to module counts for Code 128,
 * and the functions here return the matching table index, or -1. That index is the symbol's value,
 * so each character table must stay in step with its pattern table.
 */
#include "imaging/core/barcode/BarcodeTables.h"

namespace tvx::kvscan::barcode {

// The start/stop code must stay last, because the decoder recognises it by index kCode39Count - 1.
const std::array<char, kCode39Count> kCode39Chars = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',       'E',
    'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S',       'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', '-', '.', ' ', '$', '/', '+', '%', kStartStop};

// Each pattern has three bits set, matching the three wide elements the decoder asks for:
// 0b000110100 is "0", with elements 4, 5 and 7 wide.
const std::array<uint16_t, kCode39Count> kCode39Patterns = {
    0b000110100, 0b100100001, 0b001100001, 0b101100000, 0b000110001, 0b100110000, 0b001110000,
    0b000100101, 0b100100100, 0b001100100, 0b100001001, 0b001001001, 0b101001000, 0b000011001,
    0b100011000, 0b001011000, 0b000001101, 0b100001100, 0b001001100, 0b000011100, 0b100000011,
    0b001000011, 0b101000010, 0b000010011, 0b100010010, 0b001010010, 0b000000111, 0b100000110,
    0b001000110, 0b000010110, 0b110000001, 0b011000001, 0b111000000, 0b010010001, 0b110010000,
    0b011010000, 0b010000101, 0b110000100, 0b011000100, 0b010101000, 0b010100010, 0b010001010,
    0b000101010, 0b010010100};

// These are all ten ways to place two wide elements among five, so a pattern with exactly two bits
// set always finds a digit.
const std::array<uint8_t, 10> kI25Patterns = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                                              0b10100, 0b01100, 0b00011, 0b10010, 0b01010};

// A to D must stay at the end: the decoder takes index 16 and above as start or stop.
const std::array<char, kCodabarCount> kCodabarChars = {'0', '1', '2', '3', '4', '5', '6',
                                                       '7', '8', '9', '-', '$', ':', '/',
                                                       '.', '+', 'A', 'B', 'C', 'D'};

// Digits, "-" and "$" have two wide elements, the other eight three, so the decoder tries both
// counts.
const std::array<uint8_t, kCodabarCount> kCodabarPatterns = {
    0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,
    0x0C, 0x18, 0x45, 0x51, 0x54, 0x15, 0x1A, 0x29, 0x0B, 0x0E};

const std::array<uint32_t, kCode128Count> kCode128Widths = {
    212222, 222122, 222221, 121223, 121322, 131222, 122213, 122312, 132212, 221213, 221312, 231212,
    112232, 122132, 122231, 113222, 123122, 123221, 223211, 221132, 221231, 213212, 223112, 312131,
    311222, 321122, 321221, 312212, 322112, 322211, 212123, 212321, 232121, 111323, 131123, 131321,
    112313, 132113, 132311, 211313, 231113, 231311, 112133, 112331, 132131, 113123, 113321, 133121,
    313121, 211331, 231131, 213113, 213311, 213131, 311123, 311321, 331121, 312113, 312311, 332111,
    314111, 221411, 431111, 111224, 111422, 121124, 121421, 141122, 141221, 112214, 112412, 122114,
    122411, 142112, 142211, 241211, 221114, 413111, 241112, 134111, 111242, 121142, 121241, 114212,
    124112, 124211, 411212, 421112, 421211, 212141, 214121, 412121, 111143, 111341, 131141, 114113,
    114311, 411113, 411311, 113141, 114131, 311141, 411131, 211412, 211214, 211232, 233111};

int code39Index(uint16_t pattern) {
    for (int i = 0; i < kCode39Count; ++i) {
        if (kCode39Patterns[i] == pattern) {
            return i;
        }
    }
    return -1;
}

int code39IndexOf(char c) {
    for (int i = 0; i < kCode39Count; ++i) {
        if (kCode39Chars[i] == c) {
            return i;
        }
    }
    // The table holds code 1 in place of "*", so the literal asterisk is mapped here; both give
    // 43.
    return c == '*' ? kCode39Count - 1 : -1;
}

int i25Digit(uint8_t pattern) {
    for (int i = 0; i < 10; ++i) {
        if (kI25Patterns[i] == pattern) {
            return i;
        }
    }
    return -1;
}

int codabarIndex(uint8_t pattern) {
    for (int i = 0; i < kCodabarCount; ++i) {
        if (kCodabarPatterns[i] == pattern) {
            return i;
        }
    }
    return -1;
}

int codabarIndexOf(char c) {
    for (int i = 0; i < kCodabarCount; ++i) {
        if (kCodabarChars[i] == c) {
            return i;
        }
    }
    return -1;
}

int code128Value(const std::array<int, 6>& modules) {
    // Symbols by their six widths (1-4 each), two bits a width.
    static const std::array<int8_t, 4096> byWidths = [] {
        std::array<int8_t, 4096> table{};
        table.fill(-1);
        for (int i = 0; i < kCode128Count; ++i) {
            uint32_t packed = kCode128Widths[static_cast<std::size_t>(i)];
            uint32_t key = 0;
            for (int k = 0; k < 6; ++k) {
                // The last element lands in the lowest two bits: 212222 gives 01 00 01 01 01 01,
                // key 1109, which maps to symbol 0.
                key |= (packed % 10 - 1) << (2 * k);
                packed /= 10;
            }
            table[key] = static_cast<int8_t>(i);
        }
        return table;
    }();
    uint32_t key = 0;
    for (int k = 0; k < 6; ++k) {
        const int m = modules[static_cast<std::size_t>(5 - k)];
        // A width outside 1-4 would spill out of its two bits and give a wrong or out-of-range
        // key.
        if (m < 1 || m > 4) {
            return -1;
        }
        key |= static_cast<uint32_t>(m - 1) << (2 * k);
    }
    return byWidths[key];
}

} // namespace tvx::kvscan::barcode
