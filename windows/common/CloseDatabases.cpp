/*
 * The body is empty, so calling it repeatedly changes nothing.
 */
#include "windows/common/CloseDatabases.h"

namespace tvx::windows {

void Close_Databases() {}

} // namespace tvx::windows
