// Every text number the program is known to show must have a real text in
// every language the program offers (Swedish stays mostly untranslated), and the
// translations must keep what the program relies on: the "/$" insertion
// marker, the "|" separators of file filters, the access key and the blanks
// at either end. The numbers come from quoted_numbers.txt, which the
// collection tool writes next to the text source.

#include "langtext/TextNumberRows.h"
#include "langtext/include/kvlang32.h"
#include "platform/bstr/BStr.h"
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

using tvx::langtext::kColumnCount;
using tvx::langtext::kRowCount;
using tvx::langtext::rowOfTextNumber;
using tvx::langtext::textNumberOfRow;

// Column indexes, one less than the language numbers.
constexpr int kEnglish = 1;
constexpr int kSwedish = 7;
// Indexed by column, so the order must follow the columns of the table.
constexpr std::array<const char*, kColumnCount> kColumnNames = {
    "German",         "English",   "French",  "Japanese", "Chinese trad.",
    "Chinese simpl.", "English 2", "Swedish", "Dutch"};

// Translations in these columns carry the access key as a suffix such as "(&P)", not inside a
// word.
bool isAsianColumn(int column) {
    return column >= 3 && column <= 5;
}

// Keeps a cell without text (no value) apart from a text. The index counts row by row: row 137,
// column 1 is 137 * 9 + 1 = 1234. The library's copy is freed on return.
std::optional<std::string> cell(int row, int column) {
    tvx::BStrPtr text(GetLangText(static_cast<uint32_t>(row * kColumnCount + column)));
    if (!text) {
        return std::nullopt;
    }
    return tvx::bstrBytes(text.get());
}

// The cell decoded from its column's code page: a trail byte of a Japanese or
// Chinese character can look like "|", so markers are counted in characters.
std::string decodedCell(int row, int column) {
    // codePageOfLanguage takes the language number, hence column + 1. A cell without text and
    // bytes that give no UTF-8 both end as an empty string, so use cell() where that difference
    // matters.
    const auto bytes = cell(row, column);
    return tvx::codepage::toUtf8(bytes.value_or(""), tvx::codepage::codePageOfLanguage(column + 1))
        .value_or("");
}

// Quoted number -> columns that stay "x" by intent (no translation exists).
std::map<int, std::set<int>> readQuotedNumbers() {
    std::map<int, std::set<int>> quoted;
    std::ifstream in(TVX_SOURCE_DIR "/langtext/quoted_numbers.txt");
    // An ASSERT cannot be used in a function that returns a value. With the file missing the map
    // stays empty, and the size check in the first test catches that.
    EXPECT_TRUE(in) << "quoted_numbers.txt is missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        int number = 0;
        fields >> number;
        // Creates the entry even when no column follows, so a bare number counts as quoted with
        // nothing exempt. The line "264 7" would exempt column 7 of text 264, and a repeated
        // number adds its columns to the same set.
        auto& untranslated = quoted[number];
        int column = 0;
        while (fields >> column) {
            untranslated.insert(column);
        }
    }
    return quoted;
}

// Counts matches that do not overlap. The searched string must not be empty, because the search
// moves on by its length and would stand still.
size_t countOf(const std::string& text, std::string_view what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// The access-key letter of a Western text ("&P" in "&Print"), or 0.
char accessKey(const std::string& text) {
    // Stops one short of the end, so an ampersand in last place is no access key and text[i + 1]
    // stays in range.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i; // "&&" is a literal ampersand
                continue;
            }
            // An ampersand before a blank, as in "A & B", is plain text; the search goes on behind
            // it.
            if (text[i + 1] != ' ') {
                return text[i + 1];
            }
        }
    }
    return 0;
}

// A text of blanks alone counts in full here and in trailingBlanks, so both give the same number
// for it.
size_t leadingBlanks(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                            : text.find_first_not_of(' ');
}
size_t trailingBlanks(const std::string& text) {
    // For "ab " the last other character is at 1, which gives 3 - 1 - 1 = 1 blank.
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? text.size() : text.size() - last - 1;
}

TEST(QuotedTexts, EveryQuotedNumberHasARealTextInEveryOfferedLanguage) {
    const auto quoted = readQuotedNumbers();
    // Without a lower bound, an empty or badly shortened list would let the loop below pass with
    // little or nothing checked.
    ASSERT_GT(quoted.size(), 300u);
    for (const auto& [number, untranslated] : quoted) {
        const auto row = rowOfTextNumber(number);
        ASSERT_TRUE(row.has_value()) << "quoted number " << number << " lies outside the ranges";
        for (int column = 0; column < kColumnCount; ++column) {
            const auto text = cell(*row, column);
            ASSERT_TRUE(text.has_value())
                << "text " << number << " has no cell in " << kColumnNames[column];
            // The exemption works both ways: a listed column must hold exactly "x", so once it is
            // translated its entry has to leave the list too.
            if (untranslated.count(column) != 0) {
                EXPECT_EQ(*text, "x") << "text " << number << " " << kColumnNames[column];
            } else if (column != kSwedish) {
                // Swedish is left out of this branch, so an unlisted Swedish cell may be "x" or a
                // real text.
                EXPECT_NE(*text, "x")
                    << "text " << number << " is not translated into " << kColumnNames[column];
            }
        }
    }
}

// English is the yardstick. Markers, separators and blanks must match it in number, not in place,
// because word order differs: the Japanese text 264 begins with "/$" and the English one ends with
// it.
TEST(QuotedTexts, TranslationsKeepMarkersSeparatorsAccessKeysAndBlanks) {
    for (const auto& [number, untranslated] : readQuotedNumbers()) {
        const int row = *rowOfTextNumber(number);
        const std::string english = decodedCell(row, kEnglish);
        const char key = accessKey(english);
        for (int column = 0; column < kColumnCount; ++column) {
            const std::string text = decodedCell(row, column);
            // An "x" stands for no translation and has nothing to compare.
            if (column == kEnglish || text == "x") {
                continue;
            }
            const std::string where =
                "text " + std::to_string(number) + " " + kColumnNames[column] + ": " + text;
            EXPECT_EQ(countOf(text, "/$"), countOf(english, "/$")) << where;
            EXPECT_EQ(countOf(text, "|"), countOf(english, "|")) << where;
            EXPECT_EQ(leadingBlanks(text), leadingBlanks(english)) << where;
            EXPECT_EQ(trailingBlanks(text), trailingBlanks(english)) << where;
            // When English has no access key, nothing is asked of the translations; the counts
            // above are still checked.
            if (key == 0) {
                continue;
            }
            // These columns must repeat the English letter in upper case: "Choose &colour" asks
            // for "(&C)". The cast to unsigned char is needed because toupper is undefined for
            // negative values.
            if (isAsianColumn(column)) {
                const std::string suffix =
                    std::string("(&") +
                    static_cast<char>(std::toupper(static_cast<unsigned char>(key))) + ")";
                EXPECT_NE(text.find(suffix), std::string::npos) << where << " lacks " << suffix;
            } else {
                // Western translations may choose a letter of their own, as "&Drucken" does for
                // "&Print", so only its presence is checked.
                EXPECT_NE(accessKey(text), 0) << where << " lacks its access key";
            }
        }
    }
}

TEST(QuotedTexts, RowsNoOneQuotesAreXAndOnlyTheEmptyRowsHaveNoText) {
    const auto quoted = readQuotedNumbers();
    // Row indexes, not text numbers.
    const std::set<int> emptyRows = {468, 469, 470, 509};
    std::array<int, kColumnCount> realTexts{};
    for (int row = 0; row < kRowCount; ++row) {
        const int number = *textNumberOfRow(row);
        for (int column = 0; column < kColumnCount; ++column) {
            const auto text = cell(row, column);
            // Leaves these rows out of the counts and out of the checks for a text.
            if (emptyRows.count(row) != 0) {
                EXPECT_FALSE(text.has_value()) << "row " << row;
                continue;
            }
            ASSERT_TRUE(text.has_value()) << "text " << number << " " << kColumnNames[column];
            EXPECT_FALSE(text->empty()) << "text " << number << " " << kColumnNames[column];
            if (*text != "x") {
                ++realTexts[static_cast<size_t>(column)];
                // Catches a translation at a wrong or forgotten number: a real text in one column
                // is enough to require an entry in the list.
                EXPECT_EQ(quoted.count(number), 1u)
                    << "text " << number << " has a text but no document quotes it";
            }
        }
    }
    std::cout << "Rows with a real text (of " << kRowCount << "):\n";
    for (int column = 0; column < kColumnCount; ++column) {
        std::cout << "  column " << column << " " << kColumnNames[column] << ": "
                  << realTexts[static_cast<size_t>(column)] << "\n";
    }
    // Each real text was found in the list above, so equal counts mean that every quoted number
    // has a real English text. The list therefore cannot exempt the English column.
    EXPECT_EQ(realTexts[kEnglish], static_cast<int>(quoted.size()));
}

} // namespace
