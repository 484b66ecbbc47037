#pragma once
// The hit list copied out of the program as text, every row of the result
// in hit-list order, each row the cells of the columns the grid shows as
// the grid shows them: to a file (each cell in double quotes, cells
// separated by commas, lines ending in CR LF, the archive's code page) or
// as the clipboard's text (cells without their surrounding blanks,
// separated by TAB, CR LF after every row; refused when it grows past a
// limit). Rows are read through a cursor of the caller's own, so the grid's
// current row and selection stay as they are; memory stays flat however
// many rows the result holds.

#include "search/HitListColumns.h"
#include "search/HitListSource.h"

#include "platform/dao/Recordset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tvx::search {

// The hit list's rows once more, in its order, for one pass from the first
// to the last: the source's query run as a forward-only recordset (the
// grid's cursor stays where it is, and nothing is kept of a row passed).
dao::Recordset forwardRowsOf(HitListSource& source, int codePage = 1252);

struct HitListExportRequest {
    // A cursor over the hit list's result (forwardRowsOf, or a clone of its
    // recordset); read from its first row to its end.
    dao::Recordset rows;
    // The grid's shown columns, in column order.
    std::vector<ColumnSpec> columns;
    int codePage = 1252;
    // Told the rows done so far now and then (the window keeps painting).
    std::function<void(long long rows)> progress;
};

struct HitListFileExport {
    bool written = false;
    long long rows = 0;
    // Why the file could not be written (its path included); empty when
    // it was. A file that was there before stays as it was then.
    QString error;
};

// Writes the file in one piece: it is replaced only once every row is
// written.
HitListFileExport exportHitListToFile(HitListExportRequest request, const QString& path);

struct HitListClipboardText {
    QString text;
    long long rows = 0;
    // The text passed the limit after row `rows`: nothing is to be put on
    // the clipboard.
    bool tooLong = false;
};

constexpr qsizetype kClipboardLimit = 64'000;

HitListClipboardText hitListClipboardText(HitListExportRequest request,
                                          qsizetype limit = kClipboardLimit);

} // namespace tvx::search
