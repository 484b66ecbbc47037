#include "windows/popup/frm_PopUp.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::windows {

frm_PopUp::frm_PopUp(QWidget* parent) : QWidget(parent) {
    forms::registerForm(*this, QStringLiteral("frm_PopUp"));
}

} // namespace tvx::windows
