#pragma once
// Print data that stays in the imaging core: the texts and flags the
// archive window attaches to a slot before it prints it, and the print
// dialog's values that the whole process shares.

#include <cstdint>

namespace tvx::kvscan {

// The seven values shared with the print dialog: page range, copies (the
// low 16 bits reach the dialog), dialog flags, result of the last dialog.
struct PrintDialogSettings {
    uint32_t nFromPage = 0;
    uint32_t nToPage = 0;
    uint32_t nMinPage = 0;
    uint32_t nMaxPage = 0;
    uint32_t nCopies = 0;
    uint32_t Flags = 0;
    uint32_t DialogResult = 0;
};

PrintDialogSettings& printDialogSettings();

// Copies the seven values in (DialogResult then 0) or out; 1.
int16_t setCommonDialog(const PrintDialogSettings& in);
int16_t getCommonDialog(PrintDialogSettings& out);

// Replaces the slot's header and trailer texts (an empty or null text
// leaves none) and sets its note-page and duplex-padding flags. 1, -11 a
// slot outside 1..32 or not in use, -200 out of memory (the fields after
// the failing one keep their values).
int16_t setPrintParameter(int slot, const char* header, const char* trailer, uint16_t notePage,
                          uint16_t duplexPadding);

} // namespace tvx::kvscan
