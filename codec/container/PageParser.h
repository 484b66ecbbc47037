// Checking and parsing a received page's directory block from the page's
// accumulated bytes. The bytes are hostile: every offset is checked against
// what has arrived before it is followed.
#pragma once

#include "codec/container/PageDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

inline constexpr int kCheckComplete = 0;
inline constexpr int kCheckMoreBytes = 2;
inline constexpr int kCheckInvalid = 3;

struct PageScan {
    static constexpr int kMaxDirectories = 8;
    uint32_t dirs[kMaxDirectories] = {}; // relative to the page start
    int dirCount = 0;
    uint32_t blockEnd = 0; // relative end of the last directory
    uint32_t nextPage = 0; // absolute offset of the next page's first directory, 0 for none
};

// Page_Check: 0 complete and valid, 2 more bytes needed, 3 not a layered page.
int pageCheck(const uint8_t* bytes, size_t size, uint32_t pageStart, PageScan& scan);

// Page_Parse: fills `page` (0) or refuses the page (3). `knownCount` is the
// page count the handle knows (0 for none).
int pageParse(const uint8_t* bytes, size_t size, uint32_t pageStart, const PageScan& scan,
              uint16_t knownCount, PageDescriptor& page);

// Finds the 12-byte entry of `tag` in the directory at `dir` (relative), or null.
const uint8_t* findEntry(const uint8_t* bytes, size_t size, uint32_t dir, uint16_t tag);
// The value of a SHORT, LONG or BYTE entry with count 1 (0 for a null entry).
uint32_t entryValue(const uint8_t* entry);

} // namespace pvc
