#include "testsupport/ArchiveStandIns.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::test {

ArchiveStandIn::ArchiveStandIn() {
    forms::registerForm(*this, commands::kArchiveWindow);
}

} // namespace tvx::test
