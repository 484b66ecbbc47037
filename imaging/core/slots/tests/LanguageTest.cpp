/*
 * Checks how language numbers, font names and print titles come out in the library's stored
 * settings, with defaults for absent font names and a byte limit on long text. The fixture resets
 * the language settings around its test; the print title has no such reset, so its test ends by
 * clearing it.
 */
#include "imaging/core/startup/Language.h"
#include "imaging/core/print/PrintTitle.h"
#include "imaging/include/kvscan.h"

#include <gtest/gtest.h>

using namespace tvx::kvscan;

namespace {

// The language setting is process-wide: each case starts from the state the
// library loads with, and leaves it so for the tests after it.
class Language : public ::testing::Test {
  protected:
    void SetUp() override { resetLanguageSettings(); }
    void TearDown() override { resetLanguageSettings(); }
};

TEST_F(Language, DefaultsAndFonts) {
    EXPECT_EQ(GetLanguage(), 2);
    EXPECT_EQ(languageSettings().characterSet, 1);
    EXPECT_TRUE(languageSettings().textFont.empty());

    // An empty name selects a default font and is not stored as given.
    EXPECT_EQ(KVSetLanguage(0, "", nullptr, 0), 1);
    EXPECT_EQ(GetLanguage(), 2);
    EXPECT_EQ(languageSettings().textFont, "Arial");
    EXPECT_EQ(languageSettings().characterSet, 1);

    KVSetLanguage(4, nullptr, nullptr, 0);
    EXPECT_EQ(languageSettings().textFont.size(), 15u);
    // The cast matters where char is signed, since 0x82 would otherwise compare as a negative
    // number.
    EXPECT_EQ(static_cast<uint8_t>(languageSettings().textFont[0]), 0x82);
    EXPECT_EQ(languageSettings().characterSet, 128);
    KVSetLanguage(5, "", "", 0);
    EXPECT_EQ(languageSettings().characterSet, 136);
    KVSetLanguage(6, "", "", 0);
    EXPECT_EQ(languageSettings().characterSet, 134);
    EXPECT_EQ(languageSettings().textFont, languageSettings().secondFont);

    KVSetLanguage(1, "Times New Roman", "Courier", 0);
    EXPECT_EQ(GetLanguage(), 1);
    EXPECT_EQ(languageSettings().textFont, "Times New Roman");
    EXPECT_EQ(languageSettings().secondFont, "Courier");
    EXPECT_EQ(languageSettings().characterSet, 0);

    // 300 characters are cut to 127, not refused.
    std::string longName(300, 'x');
    KVSetLanguage(2, longName.c_str(), nullptr, 1);
    EXPECT_EQ(languageSettings().textFont.size(), 127u);
}

TEST(PrintTitle, KeepsAtMost31Bytes) {
    EXPECT_EQ(KVSetPrintTitle("Torvanex"), 1);
    EXPECT_EQ(printTitle(), "Torvanex");
    // The 40-character title is longer than the limit, so 31 bytes remain.
    KVSetPrintTitle("0123456789012345678901234567890123456789");
    EXPECT_EQ(printTitle().size(), 31u);
    KVSetPrintTitle(nullptr);
    EXPECT_TRUE(printTitle().empty());
}

} // namespace
