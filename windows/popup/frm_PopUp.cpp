#include "windows/popup/frm_PopUp.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::windows {

frm_PopUp::frm_PopUp(QWidget* parent) : QWidget(parent) {
    forms::registerForm(*this, commands::kPopUpWindow);
}

} // namespace tvx::windows
