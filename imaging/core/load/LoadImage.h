#pragma once
// Loading a page of an image file into a new slot, and telling a file's
// kind by its first bytes.

#include <cstdint>

namespace tvx::kvscan::load {

// Loads page `page` (1, 2, 3 ..., counting every directory of a TIFF file)
// into a new slot and returns it, or 32000 for a page file that holds an
// embedded document. Page 0 answers the number of image pages, page -1 the
// number of revisions appended to a page file; page -2 loads the first page
// for the layered loader's reduced picture. Failures leave no slot behind.
int16_t loadImage(void* window, const char* fileName, int32_t page);
// 1 for a page file with index data; 2 when every page of the file would
// load; -1 when it has no page; else the first failing page's code.
int16_t testTiff(const char* fileName);
// The kind of a file by its first bytes (0 unknown, 1, 4, 5, 6, 8, 9, 10,
// 11, 12), or the code of opening or reading it.
int16_t fileType(const char* fileName);

} // namespace tvx::kvscan::load
