#pragma once
// Small helpers that the store's operations share.

#include "services/messages/Notice.h"

#include "platform/dao/Database.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <vector>

namespace tvx::archive {

class ArchiveStore;

// The path of page file `number` inside the open archive's folder.
QString pagePathOf(const ArchiveStore& store, std::int32_t number);

// Now as a day number with the time of day, as date columns store it.
double nowAsDate();

// A field's value as a whole number, Null counting as 0.
std::int32_t longOf(const dao::Variant& v);

bool hasTableNamed(dao::Database& db, const char* upperName);

// (page number, page file number) of the rows a statement gives.
struct PageRow {
    std::int16_t number = 0;
    std::int32_t imageFile = 0;
};
std::vector<PageRow> pageRowsOf(dao::Database& db, const std::string& sql);
// True when rows (ordered by number) are numbered 1 .. pages, each once.
bool numberedInOrder(const std::vector<PageRow>& rows, std::int32_t pages);

// After a change of the archive, both as best they can: the read locks
// freed at once (that only spares the other workstations a wait, so a
// failure is not reported), and the change marker renamed (its errors are
// not reported: the change is made, and the others see it at their next
// reading all the same).
void freeReadLocks(dao::Database& db);
void markArchiveChanged();

// The notice of a failure that has no text number of its own: "Error (n): "
// and the engine's or the system's description.
services::Notice errorNotice(const std::exception& failure);

} // namespace tvx::archive
