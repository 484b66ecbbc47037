// Exports of the print settings.

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/print/PrintParameters.h"
#include "imaging/core/print/PrintTitle.h"
#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"

#include <cstddef>

extern "C" int16_t KVSetPrintTitle(const char* title) {
    return tvx::kvscan::setPrintTitle(title);
}

extern "C" int16_t KVSetCommonDialog(const void* settings) {
    if (settings == nullptr) {
        return tvx::kvscan::rc::BadArgument;
    }
    const auto* p = static_cast<const uint8_t*>(settings);
    tvx::kvscan::PrintDialogSettings in;
    uint32_t* fields[] = {&in.nFromPage, &in.nToPage, &in.nMinPage,    &in.nMaxPage,
                          &in.nCopies,   &in.Flags,   &in.DialogResult};
    for (std::size_t i = 0; i < 7; ++i) {
        *fields[i] = tvx::le::u32(p + 4 * i);
    }
    return tvx::kvscan::setCommonDialog(in);
}

extern "C" int16_t KVGetCommonDialog(void* settings) {
    if (settings == nullptr) {
        return tvx::kvscan::rc::BadArgument;
    }
    tvx::kvscan::PrintDialogSettings out;
    tvx::kvscan::getCommonDialog(out);
    auto* p = static_cast<uint8_t*>(settings);
    const uint32_t fields[] = {out.nFromPage, out.nToPage, out.nMinPage,    out.nMaxPage,
                               out.nCopies,   out.Flags,   out.DialogResult};
    for (std::size_t i = 0; i < 7; ++i) {
        tvx::le::put32(p + 4 * i, fields[i]);
    }
    return 1;
}

extern "C" int16_t KVSetPrintParameter(int16_t slot, const char* header, const char* trailer,
                                       uint16_t notePage, uint16_t duplexPadding) {
    return tvx::kvscan::setPrintParameter(slot, header, trailer, notePage, duplexPadding);
}
