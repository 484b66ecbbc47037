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

} // namespace tvx::pages
