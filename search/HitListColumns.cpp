/*
 * Builds the column table of either grid, where an entry's position is its HitlistColumn index, so
 * moving or inserting one shifts the columns other windows address.
 */
#include "search/HitListColumns.h"

namespace tvx::search {

std::vector<ColumnSpec> hitlistColumns(bool personal) {
    // The normal grid keeps entries 19 to 21 with kind None, which show nothing but hold their
    // indexes.
    std::vector<ColumnSpec> columns = {
        {"", CellKind::RowNumber},
        {"Field1", CellKind::Value},
        {"Field2", CellKind::Value},
        {"Field3", CellKind::Value},
        {"Field4", CellKind::Value},
        {"Field5", CellKind::Value},
        {"Pages", CellKind::Value},
        {"Note", CellKind::Value},
        {"Hits", CellKind::Value},
        {"Disknumber", CellKind::MediaId},
        {"Crypt", CellKind::FolderName},
        {"Disknumber", CellKind::Value},
        {"UserName", CellKind::Value},
        {"ScanDateTime", CellKind::Date},
        {"Changer", CellKind::Value},
        {"LastChangeDateTime", CellKind::Date},
        {"ScanDateTime", CellKind::DayNumber},
        {"LastChangeDateTime", CellKind::DayNumber},
        {"Crypt", CellKind::Value},
        {personal ? "FromFolder" : "", personal ? CellKind::Value : CellKind::None},
        {personal ? "FromUser" : "", personal ? CellKind::Value : CellKind::None},
        {personal ? "SendDate" : "", personal ? CellKind::Date : CellKind::None},
    };
    // This entry gets index 22, SendDayColumn, and makes 23 columns; it has to stay last.
    if (personal) {
        columns.push_back({"SendDate", CellKind::DayNumber});
    }
    return columns;
}

} // namespace tvx::search
