// The build step that turns the text source into the table: it must refuse a
// source that would give a wrong table, and convert every column to its own
// code page.

#include "langtext/TextTable.h"
#include "langtext/generator/TableEncoder.h"
#include "langtext/generator/TextSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace tvx::langtext;

// A complete source: every row "x" in all columns, the empty rows "\N", and
// `overrides` (text number -> whole line) in place of their rows.
std::string source(const std::map<int, std::string>& overrides = {}) {
    std::string out = "# comment\n\n";
    for (int row = 0; row < kRowCount; ++row) {
        const int number = *textNumberOfRow(row);
        // The override replaces the whole line with its number, which lets a test plant a wrong
        // number or a wrong count of fields at a chosen row.
        if (auto it = overrides.find(number); it != overrides.end()) {
            out += it->second + "\n";
            continue;
        }
        // Text numbers, not row indexes.
        const bool empty = number == 10258 || number == 10259 || number == 10260 || number == 11033;
        out += std::to_string(number);
        for (int column = 0; column < kColumnCount; ++column) {
            out += empty ? "\t\\N" : "\tx";
        }
        out += "\n";
    }
    return out;
}

// In these literals "\t" is a real tab between fields, while "\\t" reaches the parser as a
// backslash and a t and becomes a tab inside the cell. Likewise four backslashes are two in the
// source and one in the cell.
TEST(TextSource, ReadsACompleteSourceWithEscapesAndEmptyRows) {
    const auto parsed =
        parseTextSource(source({{264, "264\tA\\tB\tError /$\t\\\\\tx\tx\tx\tx\tx\tx"}}));
    // Stops the test here, because the lines below index into the rows.
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.rows.size(), static_cast<size_t>(kRowCount));
    const auto& row = parsed.rows[static_cast<size_t>(*rowOfTextNumber(264))];
    EXPECT_EQ(row.textNumber, 264);
    EXPECT_EQ(row.cells[0], "A\tB");
    EXPECT_EQ(row.cells[1], "Error /$");
    EXPECT_EQ(row.cells[2], "\\");
    // Row 468 is one of the rows written with the no-text mark, which must arrive as a cell
    // without value and not as a text.
    EXPECT_FALSE(parsed.rows[468].cells[4].has_value());
}

TEST(TextSource, RefusesSourcesThatWouldShiftOrBreakTheTable) {
    struct Case {
        std::string source;
        const char* message;
    };
    // Kept whole so that the last two cases can cut off the final row or append one.
    const std::string full = source();
    // Text 5 stands in row 4, since rows count from 0. Nine fields are the number and only eight
    // columns. Cutting before the last "13419" drops the final line and leaves 1959 rows; adding
    // 13420 makes a row with index 1960, which the table does not have.
    const Case cases[] = {
        {source({{5, "6\tx\tx\tx\tx\tx\tx\tx\tx\tx"}}), "text number 6 where row 4 needs 5"},
        {source({{5, "5\tx\tx\tx\tx\tx\tx\tx\tx"}}), "found 9 fields"},
        {source({{5, "5\tx\t\tx\tx\tx\tx\tx\tx\tx"}}), "empty text in column 1"},
        {source({{5, "5\tx\t\\N\tx\tx\tx\tx\tx\tx\tx"}}), "either without text in every column"},
        {source({{5, "5\tx\ta\\q\tx\tx\tx\tx\tx\tx\tx"}}), "unknown escape in column 1"},
        {source({{5, "five\tx\tx\tx\tx\tx\tx\tx\tx\tx"}}), "not a text number"},
        {full.substr(0, full.rfind("13419")), "holds 1959 rows"},
        {full + "13420\tx\tx\tx\tx\tx\tx\tx\tx\tx\n", "more rows than the table's 1960"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseTextSource(c.source);
        // Only a part is compared, because the messages of single lines begin with the line
        // number.
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    }
}

TEST(TableEncoder, ConvertsEachColumnToItsCodePage) {
    const auto parsed =
        parseTextSource(source({{1, "1\t&Drucken\t&Print\t&Imprimer\t印刷(&P)\t列印(&P)\t列印(&P)"
                                    "\t&Print\tS&kriv ut\t&Afdrukken"},
                                {169, "169\tSprache wählen\tx\tx\tx\tx\tx\tx\tx\tx"}}));
    ASSERT_EQ(parsed.error, "");
    const auto table = encodeTable(parsed.rows);
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.offsets.size(), static_cast<size_t>(kCellCount));
    // Looks a cell up as a reader of the table does: offset at row * 9 + column, then bytes up to
    // the next NUL. A text stored without its NUL would run into its neighbour and fail the
    // comparison.
    auto at = [&](int number, int column) {
        const uint32_t offset =
            table.offsets[static_cast<size_t>(*rowOfTextNumber(number) * kColumnCount + column)];
        return offset == kNoText ? std::string("<none>")
                                 : std::string(table.bytes.c_str() + offset);
    };
    EXPECT_EQ(at(1, 0), "&Drucken");
    EXPECT_EQ(at(1, 3), "\x88\xF3\x8D\xFC(&P)"); // Shift-JIS
    // The literal is split because a hex escape takes in every hex digit that follows; "\xA6C"
    // would be read as one number and not as the byte A6 and the letter C.
    EXPECT_EQ(at(1, 4), "\xA6"
                        "C\xA6L(&P)");           // Big5
    EXPECT_EQ(at(1, 5), "\xC1\xD0\xD3\xA1(&P)"); // GBK
    EXPECT_EQ(at(169, 0), "Sprache w\xE4hlen");  // 1252
    EXPECT_EQ(at(10258, 0), "<none>");

    const std::string code = tableSource(table, parsed.rows);
    // The generated source writes bytes as octal escapes of three digits: 88 F3 8D FC in hex is
    // 210 363 215 374. Such an escape ends after three digits, so the next character cannot join
    // it. The NUL is written out as well.
    EXPECT_NE(code.find("\"\\210\\363\\215\\374(&P)\\000\""), std::string::npos);
    // Neighbouring cells of an empty row appear under the constant's name.
    EXPECT_NE(code.find("kNoText, kNoText"), std::string::npos);
}

// Each line is well formed for the parser, so the fault has to come from the encoder and name the
// text, the column and the code page.
TEST(TableEncoder, StopsOnACharacterTheColumnsCodePageCannotHold) {
    struct Case {
        std::string line;
        const char* message;
    };
    // In the first case both middle letters are outside 1252, and the message names the one that
    // comes first.
    const Case cases[] = {
        // Polish ogonek: not in 1252.
        {"7\tBłąd\tx\tx\tx\tx\tx\tx\tx\tx",
         "text 7, column 0 (German): code page 1252 cannot hold \"ł\""},
        // Hangul: in none of the Asian code pages.
        {"7\tx\tx\tx\t한\tx\tx\tx\tx\tx", "column 3 (Japanese): code page 932 cannot hold \"한\""},
        // A simplified-only character in the traditional column.
        {"7\tx\tx\tx\tx\t这\tx\tx\tx\tx", "column 4 (Chinese (traditional)): code page 950"},
        // Bytes that are not UTF-8 at all.
        {"7\tx\tx\tx\tx\tx\tx\tx\t\xFF\tx", "column 7 (Swedish)"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseTextSource(source({{7, c.line}}));
        // The parser copies bytes without checking their encoding, so even the line that is not
        // UTF-8 passes here and is refused only by encodeTable.
        ASSERT_EQ(parsed.error, "");
        const auto table = encodeTable(parsed.rows);
        EXPECT_NE(table.error.find(c.message), std::string::npos) << table.error;
    }
}

} // namespace
