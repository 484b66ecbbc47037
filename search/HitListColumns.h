#pragma once
// The columns of the hit-list grids: what each column shows of a Search row.
// Both grids share columns 0-21; the personal grid has a 23rd. Other windows
// address a column by these indexes.

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::search {

enum HitlistColumn : std::int16_t {
    RowNumberColumn = 0,
    Field1Column = 1, // up to Field5Column = 5
    Field5Column = 5,
    PagesColumn = 6,
    NoteColumn = 7,
    HitsColumn = 8,
    MediaIdColumn = 9,
    FolderNameColumn = 10,
    DisknumberColumn = 11,
    ScannedByColumn = 12,
    ScannedOnColumn = 13,
    ChangedByColumn = 14,
    ChangedOnColumn = 15,
    ScanDayColumn = 16,
    ChangeDayColumn = 17,
    CryptColumn = 18,
    FromFolderColumn = 19,
    FromUserColumn = 20,
    SentOnColumn = 21,
    SendDayColumn = 22,
};

constexpr std::int16_t kNormalColumnCount = 22;
constexpr std::int16_t kPersonalColumnCount = 23;

// How a column turns its field into the text shown.
enum class CellKind {
    RowNumber,  // the row's place in the result, from 1
    Value,      // the field as it stands (dates as general dates)
    Date,       // a day number as a general date
    DayNumber,  // a date as its stored day number
    MediaId,    // the disk number with five digits
    FolderName, // the name of the library member whose id is the row's Crypt
    None,       // nothing
};

struct ColumnSpec {
    std::string field; // data field of the Search row; empty when computed
    CellKind kind = CellKind::Value;
};

// The columns of the normal (personal = false) or the personal grid.
std::vector<ColumnSpec> hitlistColumns(bool personal);

} // namespace tvx::search
