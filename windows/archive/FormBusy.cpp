#include "windows/archive/FormBusy.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::windows {

FormBusy::FormBusy() : main_(forms::findForm(commands::kMainWindow)) {
    if (main_) {
        wasEnabled_ = main_->isEnabled();
        main_->setEnabled(false);
    }
}

FormBusy::~FormBusy() {
    if (main_) {
        main_->setEnabled(wasEnabled_);
    }
}

} // namespace tvx::windows
