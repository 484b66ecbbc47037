#pragma once
// The modal dialog that asks what to do with an area marked in the viewer
// (frm_CopyOption, found as kCopyOptionWindow; a QDialog). The caller shows
// it modally and reads the answer after it closed.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class CopyOptionWindow : public virtual FormInterface {
  public:
    // 0 nothing (cancelled or closed), 1 copy to the clipboard, 2 print.
    virtual std::int16_t CopyTarget() const = 0;
    // True when "exact print" was ticked.
    virtual bool ExactScale() const = 0;
};

} // namespace tvx::commands
