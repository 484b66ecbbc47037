#pragma once
// Reading and writing table layouts: columns with their field types and
// properties, and the indexes. An index of the program is named
// "<table>.<index>" in the file, because index names are per table in the
// program and per database in SQLite.

#include "platform/dao/FieldDef.h"

#include <string>
#include <vector>

namespace tvx::dao::internal {

struct DatabaseImpl;

std::vector<IndexDef> loadIndexes(DatabaseImpl& db, const std::string& utf8Table);
// The table's layout with names in UTF-8.
std::vector<FieldDef> loadFields(DatabaseImpl& db, const std::string& utf8Table);

void createTable(DatabaseImpl& db, const std::string& utf8Table,
                 const std::vector<FieldDef>& utf8Fields, const std::vector<IndexDef>& utf8Indexes);
void addColumn(DatabaseImpl& db, const std::string& utf8Table, const FieldDef& utf8Field);
void createIndex(DatabaseImpl& db, const std::string& utf8Table, const IndexDef& utf8Index);

} // namespace tvx::dao::internal
