/*
 * Copies every row of a result into text through the cursor in the request, as a quoted file or as
 * clipboard text. Both exports first resolve each column to a field position with fieldsOf, then
 * walk the cursor once from first row to end, handing each value to the cell formatters together
 * with a zero-based row number. The file export collects bytes in a buffer and replaces the target
 * only at the final commit; the clipboard export builds one string and gives up once it passes the
 * limit.
 */
#include "search/HitListExport.h"

#include "search/HitListCells.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/vbrt/Trim.h"

#include <QSaveFile>

#include <string>

namespace tvx::search {

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr long long kProgressEvery = 20'000;

// The fields the columns read, resolved once against the cursor.
std::vector<int> fieldsOf(const dao::Recordset& rows, const std::vector<ColumnSpec>& columns) {
    std::vector<int> fields(columns.size(), -1);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].field.empty() || columns[c].kind == CellKind::RowNumber ||
            columns[c].kind == CellKind::None) {
            continue;
        }
        for (int f = 0; f < rows.FieldCount(); ++f) {
            const std::string name = rows.Fields(f).Name();
            if (name.size() == columns[c].field.size() &&
                std::equal(name.begin(), name.end(), columns[c].field.begin(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                })) {
                fields[c] = f;
                break;
            }
        }
    }
    return fields;
}

dao::Variant valueOf(const dao::Recordset& rows, int field) {
    return field >= 0 ? rows.Fields(field).Value() : dao::Variant();
}

} // namespace

dao::Recordset forwardRowsOf(HitListSource& source, int codePage) {
    return source.Database().OpenRecordset(codepage::fromQString(source.RecordSource(), codePage),
                                           dao::RecordsetType::ForwardOnly);
}

// QSaveFile writes beside the target and puts the new file in its place at commit, so each early
// return through failed leaves an existing file untouched. On failure rows stays 0.
HitListFileExport exportHitListToFile(HitListExportRequest request, const QString& path) {
    HitListFileExport out;
    QSaveFile file(path);
    const auto failed = [&](const QString& reason) {
        file.cancelWriting();
        out.written = false;
        out.error = path + QStringLiteral("\r\n") + reason;
        return out;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return failed(file.errorString());
    }
    const std::vector<int> fields = fieldsOf(request.rows, request.columns);
    std::string buffer;
    // The buffer is flushed only after a whole row, so it can run past the chunk size; the extra
    // 4096 bytes usually spare a reallocation.
    buffer.reserve(kWriteChunk + 4096);
    const auto flush = [&] {
        if (!buffer.empty() && file.write(buffer.data(), static_cast<qint64>(buffer.size())) !=
                                   static_cast<qint64>(buffer.size())) {
            return false;
        }
        buffer.clear();
        return true;
    };
    try {
        dao::Recordset& rows = request.rows;
        // An empty result is both Bof and Eof; it has no first row to move to and yields an empty
        // file.
        if (!(rows.Bof() && rows.Eof())) {
            rows.MoveFirst();
        }
        long long row = 0;
        for (; !rows.Eof(); rows.MoveNext(), ++row) {
            if (!request.columns.empty()) {
                // The separator closes one quote and opens the next, so cells a, b and c become
                // "a","b","c" and CR LF.
                buffer += '"';
                for (std::size_t c = 0; c < request.columns.size(); ++c) {
                    if (c > 0) {
                        buffer += "\",\"";
                    }
                    appendHitListCellBytes(buffer, request.columns[c], valueOf(rows, fields[c]),
                                           row, request.codePage);
                }
                buffer += "\"\r\n";
            }
            if (buffer.size() >= kWriteChunk && !flush()) {
                return failed(file.errorString());
            }
            // row is zero-based, so the first call comes at row 19,999 and reports 20,000 rows
            // done.
            if (request.progress && (row + 1) % kProgressEvery == 0) {
                request.progress(row + 1);
            }
        }
        out.rows = row;
    } catch (const dao::DaoError& e) {
        return failed(QString::fromStdString(e.description()));
    }
    if (!flush() || !file.commit()) {
        return failed(file.errorString());
    }
    out.written = true;
    return out;
}

// Unlike the file export, this catches no DaoError: one raised by the cursor reaches the caller.
HitListClipboardText hitListClipboardText(HitListExportRequest request, qsizetype limit) {
    HitListClipboardText out;
    const std::vector<int> fields = fieldsOf(request.rows, request.columns);
    dao::Recordset& rows = request.rows;
    if (!(rows.Bof() && rows.Eof())) {
        rows.MoveFirst();
    }
    long long row = 0;
    for (; !rows.Eof(); rows.MoveNext(), ++row) {
        for (std::size_t c = 0; c < request.columns.size(); ++c) {
            if (c > 0) {
                out.text += u'\t';
            }
            out.text += vbrt::Trim(hitListCellText(request.columns[c], valueOf(rows, fields[c]),
                                                   row, request.codePage));
        }
        // Checked before this row's CR LF is added. With a limit of 10, a first row of 5
        // characters makes 7 with its line end; a second of 4 makes 11, so the text is dropped and
        // rows is 2.
        if (out.text.size() > limit) {
            out.tooLong = true;
            out.rows = row + 1;
            out.text.clear();
            return out;
        }
        out.text += QStringLiteral("\r\n");
    }
    out.rows = row;
    return out;
}

} // namespace tvx::search
