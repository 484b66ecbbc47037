#pragma once
// What start-up hands to the imaging library: the interface language with
// its fonts, and the document name of print jobs.

#include <QString>

#include <cstdint>

namespace tvx::pages {

// Passes the language, the two font names (as bytes in the language's code
// page) and the font character set to the imaging library; its result is
// not used.
void Pass_LanguageToImaging(std::int16_t Language, const QString& FontName1,
                            const QString& FontName2, std::int16_t CharSet);

// Makes Title the document name of the imaging library's later print jobs.
void Set_ImagingPrintTitle(const QString& Title);

// The print dialog's values that the imaging library shares with its viewers
// (a viewer's print dialog starts from them and leaves its answer there).
struct PrintDialogSettings {
    std::uint32_t FromPage = 0;
    std::uint32_t ToPage = 0;
    std::uint32_t MinPage = 0;
    std::uint32_t MaxPage = 0;
    std::uint32_t Copies = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Result = 0; // 1: the last dialog was confirmed
};
// Without a page selection, with the driver's copies, without "print to file".
inline constexpr std::uint32_t kPrintRangeDialogFlags = 0x140004;
void Set_PrintDialogSettings(const PrintDialogSettings& settings);
PrintDialogSettings Get_PrintDialogSettings();

} // namespace tvx::pages
