#pragma once
// What the print and page-text runs hand to the imaging library: the print
// data a slot carries into its next printing, and the text stored in a page
// file.

#include <QString>

#include <cstdint>

namespace tvx::pages {

// Attaches a header (lines separated by CR LF), a trailer text, the
// note-page flag and the duplex-padding flag to a loaded slot; its next
// printing uses them up. Empty texts attach none. The imaging library's
// result (1, -11 for a slot not in use, -200 out of memory).
std::int16_t Set_PrintParameter(std::int16_t slot, const QString& header, const QString& trailer,
                                bool notePage, bool duplexPadding);

// The page file's COLD text, else its OCR text; empty when it has none or
// cannot be read.
QString pageFileText(const QString& pagePath);

} // namespace tvx::pages
