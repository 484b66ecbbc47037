// The two exports of the language library. They read the constant table and
// nothing else, so any thread may call them at any time.

#include "langtext/include/kvlang32.h"

#include "langtext/TextTable.h"
#include "platform/bstr/BStr.h"

#include <cstring>

namespace {

using tvx::langtext::kCellCount;
using tvx::langtext::kCellOffsets;
using tvx::langtext::kNoText;
using tvx::langtext::kTextBytes;

// The text of a cell, or null for an index past the table or a cell that has
// no text.
const char* cellText(uint32_t index) {
    if (index >= kCellCount) {
        return nullptr;
    }
    const uint32_t offset = kCellOffsets[index];
    return offset == kNoText ? nullptr : kTextBytes + offset;
}

} // namespace

extern "C" char* GetLangText(uint32_t index) {
    const char* text = cellText(index);
    if (text == nullptr) {
        return nullptr;
    }
    return tvx_bstr_alloc(text, static_cast<uint32_t>(std::strlen(text)));
}

extern "C" int32_t GetLangText_ext(uint32_t index, char* buffer, int32_t size) {
    // Only the low word counts: callers that pass a 16-bit index sign- or
    // garbage-extended still reach the cell they meant.
    const char* text = cellText(index & 0xFFFFu);
    if (text == nullptr || buffer == nullptr || size < 1) {
        return 0;
    }
    size_t count = std::strlen(text);
    if (count >= static_cast<size_t>(size)) {
        count = static_cast<size_t>(size) - 1;
    }
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
    return static_cast<int32_t>(count);
}
