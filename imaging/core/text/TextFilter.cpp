/*
 * Filters text by marking characters first and copying afterwards. Rules are parsed from their
 * 64-byte form into one shared table, which has to be filled before a filter call can do anything.
 * The byte and the Unicode filter share one template that runs the rules in table order and
 * records the outcome in an array with one mark per character. Each filter then builds its output
 * from the marks, dropping deleted characters and writing a space for blanked ones.
 */
#include "imaging/core/text/TextFilter.h"

#include "platform/bytes/LittleEndian.h"
#include "platform/codepage/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tvx::kvscan::text {

namespace {

struct Rule {
    uint16_t length = 0;
    uint8_t pattern[kFilterPatternBytes] = {};
    // The pattern as code points, so that the Unicode filter compares like with like; pattern
    // keeps the raw bytes for the byte filter.
    std::u32string widePattern;
    int16_t action = 0;
    uint16_t columnMode = 0;
    uint16_t startColumn = 0;
    uint16_t endColumn = 0;
};

struct RuleTable {
    // Set when the table is created; later calls with a larger capacity do not raise it.
    std::size_t room = 0;
    std::vector<Rule> rules;
};

std::unique_ptr<RuleTable>& ruleTable() {
    static std::unique_ptr<RuleTable> t;
    return t;
}

constexpr uint8_t kDelete = 1;
constexpr uint8_t kBlank = 2;
// Lasts for one rule only, while the other two marks stay for the rest of the pass.
constexpr uint8_t kOutside = 4;

// One pass of every rule over a text of characters C with marks.
template <typename C, typename Pattern>
void applyRules(const C* text, std::size_t n, std::vector<uint8_t>& marks, uint16_t ruleCount,
                Pattern patternOf) {
    // Both callers have checked that the table exists.
    const auto& rules = ruleTable()->rules;
    const std::size_t count = std::min<std::size_t>(ruleCount, rules.size());
    for (std::size_t r = 0; r < count; ++r) {
        const Rule& rule = rules[r];
        const auto pattern = patternOf(rule);
        const std::size_t plen = pattern.size();
        // An empty pattern would match everywhere without advancing i, and the loop below would
        // not end.
        if (plen == 0 || (rule.action != 0 && rule.action != 1)) {
            continue;
        }
        const bool limited = rule.columnMode != 3;
        if (limited) {
            uint32_t first = rule.startColumn;
            uint32_t last = rule.endColumn;
            // Mode 1 runs from column 1 to endColumn, mode 2 from startColumn to 999; other
            // limited modes use both fields.
            switch (rule.columnMode) {
            case 1:
                first = 1;
                break;
            case 2:
                last = 999;
                break;
            default:
                break;
            }
            // The range limits where a match begins, so its tail may run past the end: with last 8
            // and a pattern of 2, columns up to 9 stay open.
            const uint32_t lastColumn = last + static_cast<uint32_t>(plen) - 1;
            uint32_t column = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // Line breaks restart the count and are not marked as outside, whatever the range.
                if (text[i] == '\r' || text[i] == '\n') {
                    column = 0;
                    continue;
                }
                ++column;
                if (column < first || column > lastColumn) {
                    marks[i] |= kOutside;
                }
            }
        }
        const uint8_t mark = rule.action == 0 ? kDelete : kBlank;
        std::size_t i = 0;
        while (i + plen <= n) {
            bool match = true;
            for (std::size_t k = 0; k < plen && match; ++k) {
                // A nonzero mark blocks the match, either because the column is outside or because
                // an earlier match took the character. Rule order therefore decides overlaps.
                match = static_cast<char32_t>(text[i + k]) == static_cast<char32_t>(pattern[k]) &&
                        marks[i + k] == 0;
            }
            if (match) {
                std::fill(marks.begin() + static_cast<std::ptrdiff_t>(i),
                          marks.begin() + static_cast<std::ptrdiff_t>(i + plen), mark);
                i += plen;
            } else {
                ++i;
            }
        }
        // The next rule has its own columns, so only the delete and blank marks are carried over.
        if (limited) {
            for (auto& m : marks) {
                m = static_cast<uint8_t>(m & ~kOutside);
            }
        }
    }
}

} // namespace

int16_t filterTextInit(const uint8_t* rule, uint16_t capacity) {
    auto& table = ruleTable();
    if (capacity == 0) {
        table.reset();
        return 1;
    }
    if (!table) {
        table = std::make_unique<RuleTable>();
        table->room = capacity;
        table->rules.reserve(capacity);
    }
    // A null rule still creates the table above. A rule that finds no room is dropped, and the
    // answer is 1 all the same.
    if (rule == nullptr || table->rules.size() >= table->room || table->rules.size() >= capacity) {
        return 1;
    }
    Rule r;
    // A longer stated length is cut to the 32 bytes the pattern field holds.
    r.length = std::min<uint16_t>(le::u16(rule + 4), kFilterPatternBytes);
    std::memcpy(r.pattern, rule + 6, kFilterPatternBytes);
    for (int k = 0; k < r.length; ++k) {
        r.widePattern.push_back(codepage::codePointOf1252(r.pattern[k]));
    }
    r.action = le::i16(rule + 44);
    r.columnMode = le::u16(rule + 58);
    r.startColumn = le::u16(rule + 60);
    r.endColumn = le::u16(rule + 62);
    table->rules.push_back(r);
    return 1;
}

int filterRuleCount() {
    const auto& table = ruleTable();
    return table ? static_cast<int>(table->rules.size()) : 0;
}

int16_t filterText(const uint8_t* text, uint16_t length, uint8_t* work, uint16_t ruleCount) {
    if (!ruleTable() || length == 0 || text == nullptr || work == nullptr) {
        return 0;
    }
    std::vector<uint8_t> marks(length, 0);
    applyRules(text, length, marks, ruleCount,
               [](const Rule& r) { return std::basic_string_view<uint8_t>(r.pattern, r.length); });
    std::size_t w = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (marks[i] == kDelete) {
            continue;
        }
        // w never passes i, since each character yields one byte at most.
        work[w++] = marks[i] == kBlank ? static_cast<uint8_t>(' ') : text[i];
    }
    return static_cast<int16_t>(w);
}

// nonZero only switches the call on or off; the length comes from the terminating NUL. No NUL is
// written to out.
int16_t filterTextWide(const char* text, uint16_t nonZero, char* out, uint16_t ruleCount) {
    if (!ruleTable() || nonZero == 0 || text == nullptr || out == nullptr) {
        return 0;
    }
    std::u32string wide;
    for (const char* p = text; *p != '\0'; ++p) {
        wide.push_back(codepage::codePointOf1252(static_cast<unsigned char>(*p)));
    }
    std::vector<uint8_t> marks(wide.size(), 0);
    applyRules(wide.data(), wide.size(), marks, ruleCount,
               [](const Rule& r) { return std::u32string_view(r.widePattern); });
    std::size_t chars = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (marks[i] == kDelete) {
            continue;
        }
        // Counted even after the output is full, so 40,000 kept characters give 32,000 bytes and
        // an answer of 32,767.
        ++chars;
        if (bytes < kFilterFeOutputBytes) {
            const char32_t c = marks[i] == kBlank ? U' ' : wide[i];
            auto b = codepage::byteOf1252(c);
            out[bytes++] = static_cast<char>(b ? *b : '?');
        }
    }
    return static_cast<int16_t>(std::min<std::size_t>(chars, INT16_MAX));
}

} // namespace tvx::kvscan::text
