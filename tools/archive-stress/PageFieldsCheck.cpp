/*
 * Compares what each page file carries with what the database says about its record. A first pass
 * reads Search into a map from Connect to the five index fields and the keyword cells; a second
 * walks Images, finds each page's record in that map and its file under `folder`, and compares the
 * two. The map must be complete before the second pass starts, since a Connect not found there is
 * passed over. Differences are appended to `problems`; rows that can't be matched to a record and
 * an existing file are skipped without a message.
 */
#include "tools/archive-stress/PageFieldsCheck.h"

#include "archive/location/PagePaths.h"
#include "pages/PageIndexRecord.h"
#include "services/text/AnsiText.h"

#include "platform/errors/NumberedError.h"

#include <QFileInfo>

#include <array>
#include <map>
#include <optional>

namespace tvx::stress {

namespace {

struct RowValues {
    // Field1 to Field5 at indexes 0 to 4, without trailing padding.
    std::array<QString, 5> fields;
    // Empty when the table has no Cells column or the row holds null there; the keywords of such a
    // record are not compared.
    std::optional<QString> cells;
};

// Drops blanks and NULs from the end in any mixture, so "AB \0 " gives "AB" and a value of padding
// alone becomes empty. Leading blanks stay and count as a difference.
QString trimmedRight(QString s) {
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\0')) {
        s.chop(1);
    }
    return s;
}

} // namespace

void checkPageFields(dao::Database& db, const QString& folder, const std::set<std::int32_t>& saved,
                     QStringList& problems) {
    std::map<std::int32_t, RowValues> records;
    {
        dao::Recordset rs = db.OpenRecordset("SELECT * FROM Search", dao::RecordsetType::Snapshot);
        // Asking for Cells depends on this flag, so an archive whose Search table lacks that
        // column can still have its fields checked.
        bool hasCells = false;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            hasCells =
                hasCells || QString::fromStdString(rs.Fields(i).Name())
                                    .compare(QStringLiteral("Cells"), Qt::CaseInsensitive) == 0;
        }
        for (; !rs.Eof(); rs.MoveNext()) {
            RowValues v;
            for (int i = 0; i < 5; ++i) {
                v.fields[static_cast<std::size_t>(i)] = trimmedRight(
                    services::fromAnsi(rs.Value("Field" + std::to_string(i + 1)).toText()));
            }
            if (hasCells && !rs.Value("Cells").isNull()) {
                v.cells = services::fromAnsi(rs.Value("Cells").toText());
            }
            try {
                const dao::Variant connect = rs.Value("Connect");
                if (!connect.isNull()) {
                    // Should two rows share a Connect, the later one read replaces the earlier.
                    records[connect.toLong()] = v;
                }
            } catch (const errors::NumberedError&) {
                // a row that holds no number: told by the checks of rows
            }
        }
    }
    dao::Recordset rs =
        db.OpenRecordset("SELECT Connect, ImageFile FROM Images", dao::RecordsetType::Snapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        std::int32_t connect = 0;
        std::int32_t file = 0;
        try {
            const dao::Variant c = rs.Value("Connect");
            const dao::Variant f = rs.Value("ImageFile");
            if (c.isNull() || f.isNull()) {
                continue;
            }
            connect = c.toLong();
            file = f.toLong();
        } catch (const errors::NumberedError&) {
            continue; // told by the checks of rows
        }
        // Looked up with find, as operator[] would add an empty record for an unknown Connect.
        const auto record = records.find(connect);
        const QString path = archive::Get_ImagePath(folder, file);
        if (record == records.end() || !QFileInfo::exists(path)) {
            continue; // told by the checks of rows and files
        }
        pages::ImageIndexData index;
        if (pages::readPageIndex(path, index) != 1) {
            continue;
        }
        // A page stored from the post-index row holds what that row held
        // (a page appended to a record another workstation edited
        // meanwhile too) until the record is next saved.
        if (index.identification().endsWith(pages::kImportTag.trimmed()) &&
            saved.count(connect) == 0) {
            // Leaves out the keyword comparison as well as the fields.
            continue;
        }
        for (int i = 0; i < 5; ++i) {
            if (index.field(i) != record->second.fields[static_cast<std::size_t>(i)]) {
                problems << QStringLiteral("page file %1 holds \"%2\" as field %3 of record %4, "
                                           "its row \"%5\"")
                                .arg(file)
                                .arg(index.field(i))
                                .arg(i + 1)
                                .arg(connect)
                                .arg(record->second.fields[static_cast<std::size_t>(i)]);
                // One message per page file is enough for the fields: if fields 2 and 4 differ,
                // only field 2 is told. The keywords are still compared afterwards.
                break;
            }
        }
        if (record->second.cells) {
            const QString cells = services::fromAnsi(pages::readPageCells(path));
            // Compared exactly, with no trimming on either side, so a trailing blank counts here.
            if (cells != *record->second.cells) {
                problems << QStringLiteral("page file %1 holds the keywords \"%2\" of record %3, "
                                           "its row \"%4\"")
                                .arg(file)
                                .arg(cells)
                                .arg(connect)
                                .arg(*record->second.cells);
            }
        }
    }
}

} // namespace tvx::stress
