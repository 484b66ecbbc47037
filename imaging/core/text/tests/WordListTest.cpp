#include "imaging/core/text/WordList.h"
#include "imaging/include/kvscan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvx::kvscan::text;

namespace {

struct Parsed {
    std::string list;
    int32_t result = 0;
    std::vector<uint16_t> counts;
};

Parsed parse(const std::string& text, const std::vector<std::u16string>& stops = {},
             uint32_t outSize = 1000) {
    std::vector<uint16_t> stopBuffer;
    for (const auto& s : stops) {
        std::u16string padded = s;
        padded.resize(kStopWordChars, u' ');
        stopBuffer.insert(stopBuffer.end(), padded.begin(), padded.end());
    }
    Parsed p;
    std::string out(outSize, '\xAA');
    p.counts.assign(kMaxWords, 77);
    p.result = ParseANSI(text.data(), static_cast<uint32_t>(text.size()), out.data(), outSize,
                         stopBuffer.data(), static_cast<uint16_t>(stops.size()), p.counts.data());
    p.list = std::string(out.c_str());
    return p;
}

TEST(ParseAnsi, ListsDistinctWordsWithCounts) {
    Parsed p = parse("Der Hund, der Hund und 42 Katzen 7.");
    EXPECT_EQ(p.list, "der hund und 42 katzen 7 ");
    EXPECT_EQ(p.result, 25);
    EXPECT_EQ(std::vector<uint16_t>(p.counts.begin(), p.counts.begin() + 7),
              (std::vector<uint16_t>{2, 2, 1, 1, 1, 1, 0}));
    EXPECT_EQ(p.counts[kMaxWords - 1], 0); // the whole array is cleared
}

TEST(ParseAnsi, WordClassesAndLimits) {
    // Accented capitals fold into their small letters; ÿ (255) is ignored
    // inside a word without ending it; short words go unless all digits.
    EXPECT_EQ(parse("\xC9t\xE9 \xE9T\xC9 ab 12 x\xFFyz").list, "\xE9t\xE9 12 xyz ");
    EXPECT_EQ(parse("\xC9t\xE9 \xE9T\xC9").counts[0], 2);
    // A word of 31 raw bytes is kept, 32 is dropped (ignored bytes count).
    std::string w31(31, 'a');
    std::string w32 = std::string(31, 'b') + ".";
    EXPECT_EQ(parse(w31 + " " + w32).list, w31 + " ");
    // The list, a word, its blank and the NUL stay below the output size: a
    // word that does not fit is dropped, the ones after it that fit are
    // still taken.
    Parsed small = parse("alpha beta gamma", {}, 13);
    EXPECT_EQ(small.list, "alpha beta ");
    EXPECT_EQ(small.result, 11);
    Parsed exact = parse("alpha beta gamma pi 7", {}, 12);
    EXPECT_EQ(exact.list, "alpha 7 ");
    EXPECT_EQ(exact.result, 8);
    EXPECT_EQ(parse("abc defgh", {}, 5).result, 0);
    EXPECT_EQ(parse("abc defgh", {}, 5).list, "");
    EXPECT_EQ(parse("abc defgh", {}, 6).list, "abc ");
}

TEST(ParseAnsi, StopWordsMatchWholeWordsOnly) {
    Parsed p = parse("und under Und", {u"UND"});
    EXPECT_EQ(p.list, "under ");
    // A stop word with a character outside the code page matches nothing
    // of the text.
    EXPECT_EQ(parse("und", {u"\u4E00nd"}).list, "und ");
}

TEST(HugeSearch, FindsCaseInsensitivelyWithinBounds) {
    const std::string buf = "xxABCxx";
    struct Case {
        uint32_t start, end;
        const char* needle;
        int32_t want;
    } cases[] = {
        {0, 6, "abc", 2}, {3, 6, "abc", -1}, {2, 4, "abc", 2}, {2, 3, "abc", -1},
        {0, 6, "", -1},   {5, 4, "x", -1},   {0, 6, "Bc", 3},  {0, 6, "xx", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HugeSearch(buf.data(), c.start, c.end, c.needle), c.want)
            << c.needle << " " << c.start << "-" << c.end;
    }
    // Only a-z fold: an accented letter compares exactly.
    EXPECT_EQ(HugeSearch("\xC9t\xE9", 0, 2, "\xC9T\xC9"), -1);
    std::string huge(130, 'a');
    EXPECT_EQ(HugeSearch(huge.data(), 0, 129, huge.c_str()), -1); // over 128
    EXPECT_EQ(HugeSearch(huge.data(), 0, 129, std::string(128, 'A').c_str()), 0);
}

} // namespace
