// Sizing and writing a page's directory block: the file header on a first
// page, the "bit", "txt", "thm", "for" and "bac" directories back to back,
// the two resolution values and the name texts.
#pragma once

#include "codec/container/PageDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

// Layout facts shared by the writer and the size computation. A first page
// (one that starts at file offset 0) always has "for" and "bac" directories.
struct PageLayout {
    bool firstPage = false;
    bool mask = false;
    bool text = false;
    bool thumb = false;
    bool fore = false;
    bool back = false;
    uint32_t nameBytes = 0;
};

PageLayout pageLayoutOf(const PageDescriptor& page, bool firstPage);

// Page_DirectorySize: the bytes of the directory block.
uint32_t pageDirectorySize(const PageDescriptor& page, bool firstPage);

// Page_WriteDirectory: fills `buffer` (pageDirectorySize bytes) and assigns the
// layer data offsets in `page` in the order text, thumbnail, mask, foreground,
// background. `pageStart` 0 writes the file header.
void pageWriteDirectory(PageDescriptor& page, uint8_t* buffer, uint32_t pageStart,
                        uint32_t nextOffset);

// Chain_Relocate: moves every offset held in one directory (at `dir`, with
// `available` bytes readable from there) by `shift`. Returns false for a
// directory that is not valid (too many entries, cut short).
bool chainRelocate(uint8_t* dir, size_t available, int64_t shift);

} // namespace pvc
