#pragma once
// The archive window as the hit list switches between the normal and the
// personal hit list: the archive it works on (its path without the folder
// extension; the personal list's while that is shown), its menus and panes
// set anew for the list shown, and its field rows cleared.

#include "commands/windows/FormInterface.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class ListSwitch : public virtual FormInterface {
  public:
    // The archive worked on; the second form returns it and then works on
    // NewName.
    virtual QString SetGet_FullArchivName() = 0;
    virtual QString SetGet_FullArchivName(const QString& NewName) = 0;
    // The main window's menus and buttons, and the window's panes, for the
    // list now shown.
    virtual void Set_Menue_And_Buttons() = 0;
    virtual void Set_WindowDimensions() = 0;
    // Clears a field row (1 = search row) to its start values; in a
    // library, its range search fields.
    virtual void Do_ClearFields(std::int16_t Index) = 0;
    virtual void clearLibraryFields() = 0;
};

} // namespace tvx::commands
