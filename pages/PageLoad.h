#pragma once
// Loading archive pages through the imaging library: how many image pages
// a page file holds, and a page loaded into an image slot that the caller
// owns (for printing and text export; the viewer loads the pages it shows
// itself).

#include <QString>

#include <cstdint>

namespace tvx::pages {

// The number of image pages of the file (page 0 of the loader); 0 or a
// negative result of the imaging library when it cannot be read.
std::int16_t pageFileImageCount(const QString& pagePath);

// Loads image page `page` (1 the page, k + 2 its revision k) into a new
// slot: the slot (1-32), 32000 for an embedded-document file, or 0 / a
// negative result when it cannot be loaded.
std::int16_t loadPageSlot(const QString& pagePath, std::int32_t page);

// What is wrong with a page file the imaging library could not load with
// result `code` (0 when it gave none), in the system's words: "Error (321):
// Invalid file format" for a damaged or foreign file, "Error (53): File not
// found" for one that is not there, and so on.
QString pageLoadFailure(const QString& pagePath, std::int16_t code);

// Frees a slot loaded with loadPageSlot.
void unloadPageSlot(std::int16_t slot);

} // namespace tvx::pages
