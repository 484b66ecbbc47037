#include "testsupport/ArchiveStandIns.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

#include <stdexcept>

namespace tvx::test {

namespace {

[[noreturn]] void notStoodIn() {
    throw std::logic_error("the keyword-cell pane stand-in has no such control");
}

} // namespace

kvcontrols::KVLabel& KeywordCellPaneStandIn::panCells(std::int16_t) {
    notStoodIn();
}
KVFPic& KeywordCellPaneStandIn::kvfCells(std::int16_t) {
    notStoodIn();
}
kvcontrols::KVLabel& KeywordCellPaneStandIn::lblCells() {
    notStoodIn();
}

ArchiveStandIn::ArchiveStandIn() {
    forms::registerForm(*this, commands::kArchiveWindow);
}

} // namespace tvx::test
