/*
 * Checks the lookup of the program's texts by number and language. Get_TextIndex turns the number
 * and the CurrentLanguage of the shared state into a position in one flat table, and Get_Text
 * fetches that cell from a loaded library, decodes it and fills in an insert value. The library is
 * chosen with setTextLibraryPath, which the last tests use to provoke load errors. In numbers mode
 * the library is not needed at all.
 */
#include "testsupport/ProgramTest.h"

#include "services/text/TextLookup.h"

#include "platform/vbrt/RuntimeError.h"

using namespace tvx;
using tvx::vbrt::RuntimeError;

namespace {

class TextLookupTest : public tvx::test::ProgramTest {};

} // namespace

// The table has nine cells per row, one for each language, so the index is row * 9 + language - 1.
// Rows skip the unused numbers: 103 to 149 do not exist, so 150 is row 102 and 185 is row 137,
// which gives 137 * 9 + 1 = 1234 in language 2. A number in a gap gives 0, the same index as
// number 1 in language 1.
TEST_F(TextLookupTest, IndexOfEveryRangeAndGap) {
    struct Case {
        int number;
        int language;
        int index;
    } cases[] = {
        {1, 1, 0},
        {1, 2, 1},
        {102, 2, 101 * 9 + 1},
        {150, 2, 102 * 9 + 1},
        {185, 2, 1234},
        {508, 9, 460 * 9 + 8},
        {10002, 1, 461 * 9},
        {10262, 1, 472 * 9},
        {10512, 1, 473 * 9},
        {10651, 1, 497 * 9},
        {10771, 1, 499 * 9},
        {11024, 1, 500 * 9},
        {11123, 1, 539 * 9},
        {12000, 1, 540 * 9},
        {12283, 2, 7408},
        {13419, 9, 17639},
        {13420, 1, 17640},               // past the table
        {32767, 1, (32767 - 11460) * 9}, // no overflow at the top
        {0, 2, 0},
        {103, 2, 0},
        {149, 2, 0},
        {509, 2, 0},
        {9999, 2, 0},
        {10008, 2, 0},
        {10256, 2, 0},
        {10525, 2, 0},
        {10652, 2, 0},
        {10772, 2, 0},
        {11055, 2, 0},
        {11124, 2, 0},
        {11999, 2, 0},
        {-5, 2, 0},
        {1, 12, 1},
        {1, 0, 1}, // a language outside 1-9 counts as English
    };
    for (const auto& c : cases) {
        services::programState().CurrentLanguage = static_cast<std::int16_t>(c.language);
        // The highest number gives (32767 - 11460) * 9 = 191763, far beyond 16 bits, so the
        // calculation needs a wider type than the argument.
        EXPECT_EQ(services::Get_TextIndex(static_cast<std::int16_t>(c.number)), c.index)
            << c.number << "/" << c.language;
    }
}

TEST_F(TextLookupTest, TextOfTheCurrentLanguageInItsCodePage) {
    services::programState().CurrentLanguage = 2;
    // The text names its own cell, row 137 and column 1, which is index 1234 from the table above.
    EXPECT_EQ(services::Get_Text(185), "r137c1");
    services::programState().CurrentLanguage = 4;
    EXPECT_EQ(services::Get_Text(1), QStringLiteral("印刷(&P)"));
    services::programState().CurrentLanguage = 1;
    EXPECT_EQ(services::Get_Text(185), "r137c0"); // a change applies to the next lookup
    EXPECT_EQ(services::Get_Text(10258), "");     // a cell without text
    EXPECT_EQ(services::Get_Text(11033), "");
    EXPECT_EQ(services::Get_Text(13420), ""); // past the table
}

TEST_F(TextLookupTest, InsertValueTakesThePlaceOfTheFirstMarkerOnly) {
    services::programState().CurrentLanguage = 2;
    EXPECT_EQ(services::Get_Text(264), "Error reading file /$");
    // An empty insert counts as none, so the marker "/$" stays visible.
    EXPECT_EQ(services::Get_Text(264, ""), "Error reading file /$");
    EXPECT_EQ(services::Get_Text(264, "a.tif"), "Error reading file a.tif");
    EXPECT_EQ(services::Get_Text(264, "x/$y"), "Error reading file x/$y"); // not searched again
    services::programState().CurrentLanguage = 1;
    // This text holds two markers; the second one remains after the insert.
    EXPECT_EQ(services::Get_Text(1, "9"), QStringLiteral("Ändern 9 /$"));
}

TEST_F(TextLookupTest, NumbersModeShowsTheNumberWithoutTheLibrary) {
    services::programState().ShowTextNumbers = true;
    services::setTextLibraryPath("/nonexistent/libkvlang32.so");
    // The path leads nowhere, so an answer proves that no library was loaded. A number that is not
    // negative gets a blank in place of the sign, as with Str in Visual Basic.
    EXPECT_EQ(services::Get_Text(185, "ignored"), " 185");
    EXPECT_EQ(services::Get_Text(0), " 0");
    EXPECT_EQ(services::Get_Text(-3), "-3");
}

TEST_F(TextLookupTest, MissingLibraryIsARunTimeError) {
    services::setTextLibraryPath(file("missing/libkvlang32.so").toStdString());
    try {
        services::Get_Text(1);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 48);
        // The description has to name the file that could not be loaded.
        EXPECT_NE(e.description().find("libkvlang32.so"), std::string::npos);
    }
}

TEST_F(TextLookupTest, LibraryWithoutTheEntryPointIsARunTimeError) {
    // This library loads but lacks the expected function, so the error is 453 and not the 48 of a
    // failed load.
    services::setTextLibraryPath(TVX_EMPTY_KVLANG32);
    try {
        services::Get_Text(1);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 453);
    }
}
