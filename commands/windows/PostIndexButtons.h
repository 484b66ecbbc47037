#pragma once
// The main window's buttons while the archive window works through the pages
// that wait for post-indexing: the page buttons, the view buttons and the
// copy and print buttons, each group enabled (State not 0) or not; with
// State -1 they show, else they hide unless inactive buttons are shown.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class PostIndexButtons : public virtual FormInterface {
  public:
    // The page buttons; the record steps only while the hit list has rows.
    virtual void Set_PostPageButtons(std::int16_t State) = 0;
    // The view buttons; a toggle comes back up unless State is -1.
    virtual void Set_PostViewButtons(std::int16_t State) = 0;
    virtual void Set_PostFileButtons(std::int16_t State) = 0;
};

} // namespace tvx::commands
