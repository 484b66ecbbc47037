#pragma once
// The ten ranges of text numbers that number the rows of the language table
// without gaps. The library itself never maps numbers (the program does); the
// table generator uses this to check that the text source lists every row in
// order, and the tests use it to find the row of a quoted number.

#include <array>
#include <cstdint>
#include <optional>

namespace tvx::langtext {

inline constexpr int kColumnCount = 9;
inline constexpr int kRowCount = 1960;
inline constexpr uint32_t kCellCount = uint32_t{kRowCount} * kColumnCount;

struct TextNumberRange {
    int first;
    int last;
};

inline constexpr std::array<TextNumberRange, 10> kTextNumberRanges{{
    {1, 102},
    {150, 508},
    {10002, 10007},
    {10257, 10262},
    {10512, 10524},
    {10640, 10651},
    {10770, 10771},
    {11024, 11054},
    {11115, 11123},
    {12000, 13419},
}};

// Row of a text number, or nothing for a number outside the ranges.
constexpr std::optional<int> rowOfTextNumber(int number) {
    int row = 0;
    for (const auto& range : kTextNumberRanges) {
        if (number >= range.first && number <= range.last) {
            return row + (number - range.first);
        }
        row += range.last - range.first + 1;
    }
    return std::nullopt;
}

// Text number of a row (0 .. kRowCount - 1), or nothing past the table.
constexpr std::optional<int> textNumberOfRow(int row) {
    if (row < 0) {
        return std::nullopt;
    }
    for (const auto& range : kTextNumberRanges) {
        const int size = range.last - range.first + 1;
        if (row < size) {
            return range.first + row;
        }
        row -= size;
    }
    return std::nullopt;
}

static_assert(rowOfTextNumber(13419) == kRowCount - 1);
static_assert(rowOfTextNumber(185) == 137);
static_assert(rowOfTextNumber(12283) == 823);
static_assert(textNumberOfRow(468) == 10258 && textNumberOfRow(509) == 11033);

} // namespace tvx::langtext
