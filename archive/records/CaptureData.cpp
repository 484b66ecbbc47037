/*
 * Turns the name and contents list of an Ascent row into fields, clipboard text or export lines,
 * and copies or deletes such rows. The export looks up the capture row for each row it is given,
 * has it parsed, and passes the fields to captureExportLine. The functions share no state beyond
 * the database handed in; one that is closed or lacks the table counts as holding no capture data.
 * Copy and delete swallow database errors, while the export turns them into a notice.
 */
#include "archive/records/CaptureData.h"

#include "archive/store/StoreSupport.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"

#include <QDir>
#include <QSaveFile>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextErrorOpening = 89;  // "Error opening file."
constexpr std::int16_t kTextWriteError = 12859; // "Error writing to disk."

// A message of the table, the export file on a line of its own and the
// system's reason after it.
services::Notice fileNotice(std::int16_t number, const QString& path, const QString& reason) {
    return services::Notice::warning(services::Get_Text(number) + QStringLiteral("\r\n") +
                                     QDir::toNativeSeparators(path) + QStringLiteral("\r\n") +
                                     reason);
}

// An item without its enclosing characters.
QString unquoted(const QString& item) {
    // Drops the outer characters whatever they are; an item shorter than two characters has no
    // pair to drop and comes out empty.
    return item.size() < 2 ? QString() : item.mid(1, item.size() - 2);
}

// The open test comes first, so a closed database is never asked for its tables.
bool hasCaptureTable(dao::Database& db) {
    return db.IsOpen() && hasTableNamed(db, "ASCENT");
}

} // namespace

std::vector<CaptureField> parseCaptureFields(const QString& indexFields) {
    std::vector<CaptureField> fields;
    // The added comma closes the last item, so the loop needs no special case for it: "A","1","B"
    // gives A with contents 1, then B with empty contents. An empty text still gives one field,
    // with both parts empty.
    QString rest = indexFields + u',';
    for (qsizetype comma = rest.indexOf(u','); comma >= 0; comma = rest.indexOf(u',')) {
        CaptureField field;
        field.name = unquoted(rest.left(comma));
        rest = rest.mid(comma + 1);
        comma = rest.indexOf(u',');
        // No comma here means the list ended after a name; rest is then empty, and the loop's own
        // search ends it.
        if (comma >= 0) {
            field.value = unquoted(rest.left(comma));
            rest = rest.mid(comma + 1);
        }
        fields.push_back(field);
    }
    return fields;
}

std::optional<std::vector<CaptureField>> readCaptureFields(dao::Database& db, std::int32_t connect,
                                                           const std::optional<QString>& crypt) {
    if (!hasCaptureTable(db)) {
        return std::nullopt;
    }
    dao::Recordset table = db.OpenRecordset("Ascent", dao::RecordsetType::Table);
    if (crypt) {
        // The index must be chosen before Seek, and the key values must follow its column order:
        // member folder first, then record number.
        table.SetIndex("CryptConnect");
        table.Seek(
            "=", {dao::Variant::text(services::toAnsi(*crypt)), dao::Variant::longValue(connect)});
    } else {
        table.SetIndex("Connect");
        table.Seek("=", {dao::Variant::longValue(connect)});
    }
    if (table.NoMatch()) {
        return std::nullopt;
    }
    const dao::Variant text = table.Value("IndexFields");
    return parseCaptureFields(text.isNull() ? QString() : services::fromAnsi(text.toText()));
}

QString captureClipboardText(const std::vector<CaptureField>& fields) {
    QString text;
    for (const CaptureField& f : fields) {
        if (f.marked) {
            text += f.name + u'\t' + f.value + QStringLiteral("\r\n");
        }
    }
    return text;
}

QString captureExportLine(const std::vector<CaptureField>& fields, const std::vector<bool>& marks) {
    QStringList cells;
    // Stops at the shorter list: marks {true, false, true} over contents A, B, C give "A","C",
    // while a row with only field A gives "A" with no cell to fill the gap.
    for (std::size_t k = 0; k < fields.size() && k < marks.size(); ++k) {
        if (marks[k]) {
            cells << u'"' + fields[k].value + u'"';
        }
    }
    return cells.join(u',') + QStringLiteral("\r\n");
}

CaptureExportOutcome exportCaptureData(dao::Database& db, dao::Recordset rows,
                                       const std::vector<bool>& marks, bool library,
                                       const QString& path) {
    CaptureExportOutcome out;
    // QSaveFile collects the output aside and puts it at path only in commit(), so each early
    // return below leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.notices.push_back(fileNotice(kTextErrorOpening, path, file.errorString()));
        return out;
    }
    try {
        // MoveFirst raises an error on an empty recordset, which is the case where Bof and Eof are
        // both true.
        if (!rows.Bof() || !rows.Eof()) {
            rows.MoveFirst();
        }
        for (; !rows.Eof(); rows.MoveNext()) {
            std::optional<QString> crypt;
            if (library) {
                const dao::Variant c = rows.Value("Crypt");
                // A Null member folder becomes an empty text, not an absent one, so a library row
                // is still looked up by folder and record number together.
                crypt = c.isNull() ? QString() : services::fromAnsi(c.toText());
            }
            const auto fields = readCaptureFields(db, longOf(rows.Value("Connect")), crypt);
            if (!fields) {
                continue;
            }
            const std::string line = services::toAnsi(captureExportLine(*fields, marks));
            if (file.write(line.data(), static_cast<qint64>(line.size())) !=
                static_cast<qint64>(line.size())) {
                out.notices.push_back(fileNotice(kTextWriteError, path, file.errorString()));
                file.cancelWriting();
                return out;
            }
            ++out.lines;
        }
    } catch (const dao::DaoError& e) {
        file.cancelWriting();
        out.notices.push_back(errorNotice(e));
        return out;
    }
    if (!file.commit()) {
        out.notices.push_back(fileNotice(kTextWriteError, path, file.errorString()));
        return out;
    }
    // Set only after the commit. After a failure lines may be above zero, so written alone tells
    // whether the file was replaced.
    out.written = true;
    return out;
}

void Split_Ascent(dao::Database& db, std::int32_t OldConnect, std::int32_t NewConnect) {
    try {
        if (!hasCaptureTable(db)) {
            return;
        }
        dao::Transaction transaction(db);
        dao::Recordset table = db.OpenRecordset("Ascent", dao::RecordsetType::Table);
        table.SetIndex("Connect");
        table.Seek("=", {dao::Variant::longValue(OldConnect)});
        if (table.NoMatch()) {
            // Leaves without a commit, so the transaction ends by rolling back; nothing has been
            // changed at this point.
            return;
        }
        // Both values are read before AddNew, because from then on the recordset works on the new
        // row's buffer and no longer on the row found.
        const dao::Variant docClass = table.Value("DokuClass");
        const dao::Variant fields = table.Value("IndexFields");
        table.AddNew();
        table.SetValue("Connect", dao::Variant::longValue(NewConnect));
        table.SetValue("DokuClass", docClass);
        table.SetValue("IndexFields", fields);
        table.Update();
        transaction.commit();
    } catch (const dao::DaoError&) {
        // Rolled back with its transaction; the callers report nothing.
    }
}

void Delete_Ascent(dao::Database& TargetDB, std::int32_t Connect,
                   const std::optional<QString>& CryptID) {
    try {
        if (!hasCaptureTable(TargetDB)) {
            return;
        }
        dao::Transaction transaction(TargetDB);
        // Without CryptID this condition stands alone and removes the rows of that record number
        // under every member folder.
        std::string sql = "DELETE FROM Ascent WHERE Connect = " + std::to_string(Connect);
        if (CryptID) {
            sql += " AND Crypt = " + dao::QuoteLiteral(services::toAnsi(*CryptID));
        }
        TargetDB.Execute(sql);
        transaction.commit();
    } catch (const dao::DaoError&) {
        // Rolled back with its transaction; the callers report nothing.
    }
}

} // namespace tvx::archive
