#pragma once
// The text a hit-list cell shows: one rule for the grid, the export, the
// column sum and printing, so all of them read the same text. A column's
// kind decides: the row's place from 1, the field as it stands (dates as
// general dates), a day number as a date or as its number, a disk number
// with five digits, the library member named by the row's Crypt.

#include "search/HitListColumns.h"

#include "platform/dao/Variant.h"

#include <QString>

#include <string>

namespace tvx::search {

// `row` counts from 0; `codePage` is the archive's.
QString hitListCellText(const ColumnSpec& column, const dao::Variant& value, long long row,
                        int codePage);

// The same text as bytes of the archive's code page, appended to `out`
// (the export writes them as they stand).
void appendHitListCellBytes(std::string& out, const ColumnSpec& column, const dao::Variant& value,
                            long long row, int codePage);

} // namespace tvx::search
