#pragma once
// Page files as whole files: a stored page copied out of the archive (from
// its own file or from the archive's cluster file), and the thumbnail pages
// of a page file written from the image a slot holds.

#include <QString>

#include <cstdint>

namespace tvx::pages {

// Copies the stored page `storedPath` (or its record in the cluster file of
// its page tree when the file itself is missing) to `target`: 1, or the
// imaging library's negative result.
std::int16_t extractPageFile(const QString& storedPath, const QString& target);

// Gives the page file its thumbnail pages from the image in `slot`: 1, or
// the imaging library's negative result.
std::int16_t writeThumbnailPages(std::int16_t slot, const QString& pagePath);

} // namespace tvx::pages
