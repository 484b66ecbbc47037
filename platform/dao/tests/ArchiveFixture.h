#pragma once
// A small archive database made through the layer itself: the record table
// Search (AutoNumber Connect in the middle, as the archive lays it out), the
// page table Images with its two-field index, and the full-text tables.

#include "platform/dao/Database.h"
#include "testsupport/TempDir.h"

#include <string>
#include <vector>

namespace tvx::dao::test {

struct RecordSpec {
    std::string field1;
    std::string field2;
    int pages = 1;
    std::string note = "    ";
    std::string cells;
    double scanDay = 36951.5;
};

// Creates Search, Images, OCRSearch and OCRImages in a new database.
Database makeArchive(const std::filesystem::path& file);
// Adds records (Connect 1, 2, ... in order) with `pages` page rows each.
void addRecords(Database& db, const std::vector<RecordSpec>& records);
// Connect of every row of a statement, in the statement's order.
std::vector<int> connectsOf(Database& db, const std::string& sql);

} // namespace tvx::dao::test
