#pragma once
// The archive window as the target of the archive command codes: the menus,
// the button bar, the context menus, the other windows and DDE send their
// commands here (found as kArchiveWindow).

#include "commands/ArchiveCommand.h"
#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class ArchiveCommandTarget : public virtual FormInterface {
  public:
    // Carries out an archive command code (1-75); a code without a handler,
    // or outside the range, does nothing. Returns when the command is done.
    virtual void Action(std::int16_t ActionNumber) = 0;
    void Action(ArchiveCommand command) { Action(codeOf(command)); }
};

} // namespace tvx::commands
