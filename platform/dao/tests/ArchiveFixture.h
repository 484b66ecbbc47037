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
    RecordSpec(std::string f1 = {}, std::string f2 = {}, int p = 1, std::string n = "    ",
               std::string c = {}, double day = 36951.5)
        : field1(std::move(f1)), field2(std::move(f2)), pages(p), note(std::move(n)),
          cells(std::move(c)), scanDay(day) {}
    std::string field1;
    std::string field2;
    int pages;
    std::string note;
    std::string cells;
    double scanDay;
};

// Creates Search, Images, OCRSearch and OCRImages in a new database.
Database makeArchive(const std::filesystem::path& file);
// Adds records (Connect 1, 2, ... in order) with `pages` page rows each.
void addRecords(Database& db, const std::vector<RecordSpec>& records);
// Connect of every row of a statement, in the statement's order.
std::vector<int> connectsOf(Database& db, const std::string& sql);

} // namespace tvx::dao::test
