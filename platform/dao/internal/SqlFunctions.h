#pragma once
// The text order and the functions the translated queries call, registered
// on every connection. All are free of side effects and flagged innocuous, so
// they stay usable with trusted_schema=OFF.

#include <sqlite3.h>

namespace tvx::dao::internal {

void registerArchiveFunctions(sqlite3* db);

} // namespace tvx::dao::internal
