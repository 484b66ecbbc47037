#pragma once
// The text order and the functions the translated queries call, registered
// on every connection. All are free of side effects and flagged innocuous, so
// they stay usable with trusted_schema=OFF.

#include <sqlite3.h>

namespace tvx::dao::internal {

class Connection;

// `owner`: the connection of `db`, whose statement budget a long LIKE
// heeds (the engine's progress handler does not run inside a function).
void registerArchiveFunctions(sqlite3* db, Connection* owner);

} // namespace tvx::dao::internal
