// Rows known cell by cell: the first rows, the texts start-up fetches, a
// message with the insertion marker. Expected bytes are written
// out in each column's code page (Shift-JIS, Big5, GBK, 1252), independent of
// the converter the build uses, so a wrong conversion shows here.

#include "langtext/TextNumberRows.h"
#include "langtext/include/kvlang32.h"
#include "platform/bstr/BStr.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using tvx::langtext::kColumnCount;
using tvx::langtext::rowOfTextNumber;

// One row with the raw bytes expected in each column, in column order. Plain C strings are enough
// because no text may hold a NUL.
struct TellingRow {
    int textNumber;
    std::array<const char*, kColumnCount> bytes;
};

// Literals are split where a hex digit follows a hex escape: in text 239 the Japanese ends in the
// bytes 81 and 46, and the second is the letter F, which would otherwise be drawn into the escape.
// Keep these splits when adding rows. An "x" in the Swedish column is an expected value too: those
// texts have no translation.
const std::vector<TellingRow> kTellingRows = {
    {1,
     {"&Drucken", "&Print", "&Imprimer", "\x88\xF3\x8D\xFC(&P)",
      "\xA6"
      "C\xA6L(&P)",
      "\xC1\xD0\xD3\xA1(&P)", "&Print", "S&kriv ut", "&Afdrukken"}},
    {6,
     {"&OK", "&OK", "&OK", "\x82n\x82j(&O)", "\xBDT\xA9w(&O)", "\xC8\xB7\xB6\xA8(&O)", "&OK", "&OK",
      "&OK"}},
    {31,
     {"&Abbruch", "&Cancel", "&Annuler", "\x83L\x83\x83\x83\x93\x83Z\x83\x8B(&C)",
      "\xA8\xFA\xAE\xF8(&C)", "\xC8\xA1\xCF\xFB(&C)", "&Cancel", "&Avbryt", "&Afbreken"}},
    {169,
     {"Sprache w\xE4hlen", "Select language", "S\xE9lection de la langue",
      "\x8C\xBE\x8C\xEA\x82\xCC\x91I\x91\xF0", "\xBF\xEF\xBE\xDC\xBBy\xA8\xA5",
      "\xD1\xA1\xD4\xF1\xD3\xEF\xD1\xD4", "Select language", "V\xE4lj spr\xE5k", "Taal keuze"}},
    {239,
     {"von", "of", "de",
      "\x8C\x9F\x8D\xF5\x90\x94\x81"
      "F",
      "\xA4\xA7", "\xD6\xAE", "of", "av", "van"}},
    {264,
     {"Fehler beim Lesen der Datei /$", "Error reading file /$", "Erreur de lecture du fichier /$",
      "/$ \x83t\x83@\x83"
      "C\x83\x8B\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x83G\x83\x89\x81[",
      "\xC5\xAA\xA8\xFA /$ \xC0\xC9\xAE\xD7\xAE\xC9\xA5X\xB2{\xBF\xF9\xBB~",
      "\xB6\xC1\xC8\xA1 /$ \xB5\xB5\xB0\xB8\xCA\xB1\xB3\xF6\xCF\xD6\xB4\xED\xCE\xF3",
      "Error reading file /$", "Kan inte l\xE4sa filen /$", "Fout bij lezen van bestand /$"}},
    {12230,
     {"Ausgew\xE4hlt:", "Selected:", "Selectionn\xE9:",
      "\x91I\x91\xF0\x81"
      "F",
      "\xA4w\xBF\xEF\xBE\xDC\xA1G", "\xD2\xD1\xD1\xA1\xD4\xF1\xA3\xBA", "Selected:", "x",
      "Geselecteerd:"}},
    {12236,
     {"Satz", "Record", "Dossier", "\x83\x8C\x83R\x81[\x83h", "\xB0O\xBF\xFD", "\xBC\xC7\xC2\xBC",
      "Record", "x", "Record"}},
    {12472, {"V", "F", "R", "\x91O\x90i", "F", "F", "F", "x", "V"}},
    {12473, {"R", "B", "V", "\x8C\xE3\x91\xDE", "B", "B", "B", "x", "A"}},
};

// Goes by text number, so rowOfTextNumber has to find the row first; the numbers have gaps and
// cannot serve as indexes, as text 10258 shows in a table of 1,960 rows. Meant for cells that hold
// a text: one without text is reported as a failure here.
std::string cell(int textNumber, int column) {
    const auto row = rowOfTextNumber(textNumber);
    EXPECT_TRUE(row.has_value()) << textNumber;
    tvx::BStrPtr text(GetLangText(static_cast<uint32_t>(*row * kColumnCount + column)));
    EXPECT_NE(text, nullptr) << "text " << textNumber << " column " << column;
    return tvx::bstrBytes(text.get());
}

// Compares bytes without decoding them, so a text that looks right but is stored in the wrong code
// page still fails.
TEST(TellingRows, EveryColumnHoldsTheExactBytesOfItsCodePage) {
    for (const auto& row : kTellingRows) {
        for (int column = 0; column < kColumnCount; ++column) {
            EXPECT_EQ(cell(row.textNumber, column), row.bytes[static_cast<size_t>(column)])
                << "text " << row.textNumber << " column " << column;
        }
    }
}

// Two cases that are easy to mix up: an unused text number still holds the text "x", while an
// empty row gives NULL.
TEST(TellingRows, FreeRowIsXInEveryColumnAndEmptyRowHasNoText) {
    for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(cell(47, column), "x") << column;
        // Asks the library directly, because cell() would count the expected NULL as a failure.
        const uint32_t index =
            static_cast<uint32_t>(*rowOfTextNumber(10258) * kColumnCount + column);
        EXPECT_EQ(GetLangText(index), nullptr) << column;
    }
}

TEST(TellingRows, SecondEnglishSetDiffersWhereItsOwnWordingIsGiven) {
    // The second set (language 7) keeps the earlier, mostly American wording.
    EXPECT_EQ(cell(12257, 1), "Greyscale");
    EXPECT_EQ(cell(12257, 6), "Grayscale");
    EXPECT_EQ(cell(13099, 1), "Choose &colour");
    EXPECT_EQ(cell(13099, 6), "Choose &color");
    EXPECT_EQ(cell(12283, 1), "Please be patient, your database is being upgraded.");
    EXPECT_EQ(cell(12283, 6), "Please be patient, your database will be upgraded.");
    // Where the second set has no wording of its own, both columns must hold the same text; the
    // comparison does not depend on what it says.
    EXPECT_EQ(cell(185, 6), cell(185, 1));
}

// Uses fixed cell indexes and leaves rowOfTextNumber out, so an error in that mapping cannot hide
// a shifted table.
TEST(TellingRows, StartUpAndMessageTextsAtTheirDocumentedIndexes) {
    auto at = [](uint32_t index) {
        tvx::BStrPtr text(GetLangText(index));
        return tvx::bstrBytes(text.get());
    };
    // 1234 = 137 * 9 + 1, the English cell of row 137; 1233 is the German cell of the same row.
    EXPECT_EQ(at(1234), "To activate the new language, the program must be restarted.");
    // The literal is split after the first escape because the b that follows is a hex digit.
    EXPECT_EQ(at(1233), "Damit die neue Sprache \xFC"
                        "berall aktualisiert wird, mu\xDF das Programm neu "
                        "gestartet werden.");
    // 7408 = 823 * 9 + 1, again the English column; the wording is the one expected above for text
    // 12283.
    EXPECT_EQ(at(7408), "Please be patient, your database is being upgraded.");
    EXPECT_EQ(cell(13381, 1), "Warning: Foldersize has reached /$% of maximum capacity!");
}

} // namespace
