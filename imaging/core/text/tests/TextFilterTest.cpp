/*
 * Runs the byte filter and the Unicode filter on the same texts and expects equal results. Rules
 * are built in their 64-byte form and added through the exported call, so parsing is tested along
 * with matching. The cases cover column ranges, rule order, table capacity and the output limit.
 */
#include "imaging/core/text/TextFilter.h"
#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace tvx::kvscan::text;

namespace {

// Fills just the fields that filterTextInit reads and leaves the rest zero. The pattern has to
// stay within its 32-byte field.
std::array<uint8_t, 64> rule(const std::string& pattern, int16_t action, uint16_t mode,
                             uint16_t start, uint16_t end) {
    std::array<uint8_t, 64> r{};
    tvx::le::put16(r.data() + 4, static_cast<uint16_t>(pattern.size()));
    std::memcpy(r.data() + 6, pattern.data(), pattern.size());
    tvx::le::put16(r.data() + 44, static_cast<uint16_t>(action));
    tvx::le::put16(r.data() + 58, mode);
    tvx::le::put16(r.data() + 60, start);
    tvx::le::put16(r.data() + 62, end);
    return r;
}

class TextFilter : public ::testing::Test {
  protected:
    // The table outlives a test, so rules left in it would act on the next one; it is released
    // before and after.
    void SetUp() override { FilterTextInit(nullptr, 0); }
    void TearDown() override { FilterTextInit(nullptr, 0); }

    static std::string filter(const std::string& text, uint16_t rules = 10) {
        // The extra 32 bytes are the longest pattern, the room filterText asks for.
        std::string work(text.size() + 32, '#');
        int16_t n = FilterText(text.data(), static_cast<uint16_t>(text.size()), work.data(), rules);
        std::string fe(kFilterFeOutputBytes, '#');
        // This form stops at the first NUL, so test texts must not contain one.
        int16_t chars = FilterTextFE(text.c_str(), 1, fe.data(), rules);
        EXPECT_EQ(chars, n) << "byte and Unicode filters differ on " << text;
        EXPECT_EQ(fe.substr(0, static_cast<std::size_t>(chars)), work.substr(0, n));
        return work.substr(0, static_cast<std::size_t>(n));
    }
    static void add(const std::array<uint8_t, 64>& r, uint16_t capacity = 10) {
        EXPECT_EQ(FilterTextInit(r.data(), capacity), 1);
    }
};

TEST_F(TextFilter, DeletesOnlyWhereTheColumnRangeAllows) {
    // Mode 1 ignores the start of 7 and begins at column 1. With end 1 and five letters, columns 1
    // to 5 are open, so "Seite" at column 6 stays.
    add(rule("Seite", 0, 1, 7, 1));
    EXPECT_EQ(filter("Seite 1\r\nText Seite\nSeite 2"), " 1\r\nText Seite\n 2");
    FilterTextInit(nullptr, 0);
    // Columns 6 to 8: a match may begin at 6..8 and run past 8; one that
    // begins at 9 touches the marked column 10 and is passed over.
    add(rule("ab", 1, 0, 6, 8));
    // The second "ab" covers columns 8 and 9, and 9 is the last open one (8 + 2 - 1).
    EXPECT_EQ(filter("ab     ab ab"), "ab        ab");
    EXPECT_EQ(filter("ab   ab ab ab"), "ab      ab ab");
    FilterTextInit(nullptr, 0);
    add(rule("ab", 0, 3, 50, 50)); // no column limit
    EXPECT_EQ(filter("xabyab"), "xy");
}

TEST_F(TextFilter, FirstRuleWinsOverlapsAndBadRulesAreSkipped) {
    add(rule("abc", 0, 3, 0, 0));
    add(rule("cde", 1, 3, 0, 0));
    add(rule("e", 7, 3, 0, 0)); // unknown action
    add(rule("", 0, 3, 0, 0));  // empty pattern
    // Deleting "abc" takes the first c, so "cde" matches only at its second place and turns into
    // three blanks.
    EXPECT_EQ(filter("abcdecde"), "de   ");
    EXPECT_EQ(filter("abcdecde", 1), "decde"); // only the first rule
    EXPECT_EQ(FilterText("x", 0, nullptr, 1), 0);
}

TEST_F(TextFilter, TableHoldsItsCapacityAndIsReleasedByZero) {
    EXPECT_EQ(FilterText("abc", 3, std::string(40, 0).data(), 5), 0); // no table
    add(rule("a", 0, 3, 0, 0), 2);
    add(rule("b", 0, 3, 0, 0), 2);
    // add still expects 1, as a dropped rule is not reported.
    add(rule("c", 0, 3, 0, 0), 2); // beyond the room: ignored
    EXPECT_EQ(filterRuleCount(), 2);
    EXPECT_EQ(filter("abcabc"), "cc");
    FilterTextInit(nullptr, 0);
    EXPECT_EQ(filterRuleCount(), 0);
}

TEST_F(TextFilter, UnicodeFormCountsCharactersAndCapsItsOutput) {
    add(rule("\xE9t\xE9", 0, 3, 0, 0));
    // The accented letter is one byte and one code point, so both filters return the same count.
    EXPECT_EQ(filter("\xE9t\xE9 ok"), " ok");
    std::string longText(40000, 'x');
    std::string out(kFilterFeOutputBytes + 16, '#');
    // The rule added above matches nothing here, but without a table the answer would be 0. The
    // count stops at INT16_MAX and the bytes at 32,000; the spare 16 show any write beyond that.
    EXPECT_EQ(FilterTextFE(longText.c_str(), 1, out.data(), 1), INT16_MAX);
    EXPECT_EQ(out[kFilterFeOutputBytes - 1], 'x');
    EXPECT_EQ(out[kFilterFeOutputBytes], '#');
    EXPECT_EQ(FilterTextFE("abc", 0, out.data(), 1), 0);
}

} // namespace
