/*
 * Holds the print dialog values for the whole process in one static record and attaches header and
 * trailer texts to image slots. The dialog values are copied in and out whole, while a slot's text
 * lives in its own global memory block that belongs to the slot, so setPrintParameter frees the
 * old block before it stores the new handle.
 */
#include "imaging/core/print/PrintParameters.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"

#include <cstring>

namespace tvx::kvscan {

namespace {

PrintDialogSettings g_settings;

// A copy of a non-empty text in a new block, or null for none; `ok` false
// when the memory ran out.
GlobalHandle copyText(const char* text, bool& ok) {
    ok = true;
    if (text == nullptr || *text == '\0') {
        return nullptr;
    }
    const std::size_t n = std::strlen(text);
    GlobalHandle h = globalAlloc(n + 1);
    if (h == nullptr) {
        ok = false;
        return nullptr;
    }
    std::memcpy(globalLock(h), text, n + 1);
    return h;
}

} // namespace

PrintDialogSettings& printDialogSettings() {
    return g_settings;
}

int16_t setCommonDialog(const PrintDialogSettings& in) {
    g_settings = in;
    g_settings.DialogResult = 0;
    return rc::Ok;
}

int16_t getCommonDialog(PrintDialogSettings& out) {
    out = g_settings;
    return rc::Ok;
}

int16_t setPrintParameter(int slot, const char* header, const char* trailer, uint16_t notePage,
                          uint16_t duplexPadding) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    bool ok = true;
    globalFree(s->HeaderText);
    // copyText returns null on failure too, so the field never keeps the handle of the block just
    // freed.
    s->HeaderText = copyText(header, ok);
    if (!ok) {
        return rc::NoMemory;
    }
    globalFree(s->TrailerText);
    s->TrailerText = copyText(trailer, ok);
    if (!ok) {
        return rc::NoMemory;
    }
    s->NotePage = notePage;
    s->DuplexPadding = duplexPadding;
    return rc::Ok;
}

} // namespace tvx::kvscan
