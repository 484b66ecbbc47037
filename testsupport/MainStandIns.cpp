#include "testsupport/MainStandIns.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::test {

void PageBoxStandIn::showPagePosition(std::int16_t page, std::int16_t pages) {
    pageField = QString::number(page);
    pageCount = QString::number(pages);
}

void PageBoxStandIn::clearPagePosition() {
    pageField.clear();
    pageCount.clear();
}

MainStandIn::MainStandIn() {
    forms::registerForm(*this, commands::kMainWindow);
}

} // namespace tvx::test
