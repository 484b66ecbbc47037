#pragma once
// The archive window's work rows (scan, search, edit, post-index), its
// function panel and its view settings, as the main and image windows use
// them.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::archive {
struct ViewSettings;
} // namespace tvx::archive

namespace tvx::commands {

class WorkRows : public virtual FormInterface {
  public:
    // Switches the work row: 0 scan, 1 search, 2 edit, 3 post-index.
    virtual void cmdCommand1_Click(std::int16_t Index) = 0;
    // Whether the field-row panel Index (0-3) is shown: 2 while the edit
    // row is the work row, 3 while the post-index row is.
    virtual bool workRowShown(std::int16_t Index) const = 0;
    // Whether the edit row's switch is shown: the record keys then store
    // the edit row first.
    virtual bool editSwitchShown() const = 0;
    // True while the post-index row is the work row.
    virtual bool PostindexMode() = 0;
    // The field (0-4) of the edit row, or of the post-index row, that had
    // the focus last.
    virtual std::int16_t EditPos() = 0;
    virtual std::int16_t PostIndexPos() = 0;
    // The function panel rolled out (True) or up.
    virtual bool ctlRollUp1_State() const = 0;
    virtual void ctlRollUp1_SetState(bool rolledOut) = 0;
    // The window's view settings (full-text options, image areas of the
    // edit and post-index fields ...).
    virtual archive::ViewSettings& viewSettings() = 0;
};

} // namespace tvx::commands
