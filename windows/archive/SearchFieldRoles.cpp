// What the extended search reads of the window (the field captions and the
// chosen library folder) and what the switch to the personal hit list asks
// of it (clearing the library's range fields).

#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"

namespace tvx::windows {

QString frm_Archiv::fieldCaption(std::int16_t field) {
    return services::programState().LibraryMode ? lblFieldname(field).caption()
                                                : lblScan(field).caption();
}

std::int32_t frm_Archiv::chosenFolder() const {
    const std::int16_t chosen = lst_folders_ListIndex();
    return chosen >= 0 ? lst_folders_ItemData(chosen) : -1;
}

void frm_Archiv::clearLibraryFields() {
    cmd_ClearFields().setValue(true);
}

} // namespace tvx::windows
