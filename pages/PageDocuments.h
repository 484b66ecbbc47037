#pragma once
// What the image window asks of the imaging library beside the viewer: the
// document wrapped in an embedded-document page, a copy of a shown page for
// a working copy, and the text of a page.

#include <QString>

#include <cstdint>

namespace tvx::pages {

// The file name under which the document was wrapped into the page file (a
// plain file name); empty when the file is no embedded-document page or
// cannot be read.
QString embeddedDocumentName(const QString& pageFile);

// Writes the wrapped document of the page file to `output`: 1, or the
// imaging library's negative result (the output is then deleted).
std::int16_t extractEmbeddedDocument(const QString& pageFile, const QString& output);

// A new slot holding a copy of slot `slot` (the caller owns it); 0 or a
// negative result when no copy could be made.
std::int16_t duplicatePageSlot(std::int16_t slot);

// The page's COLD text when it has one, else its OCR text; empty when it
// has neither.
QString pageText(const QString& pagePath);

} // namespace tvx::pages
