#pragma once
// The capture data stored with a document that came in through a capture
// station: one row of table Ascent per document (in a library, per member
// folder: column Crypt names it), holding its document class and a list of
// index-field names and contents.
//
// IndexFields is a list of items separated by single commas, names and
// contents taking turns, each item enclosed in one character on each side
// (a double quote) that is not part of it. The format has no escape: a
// comma inside an item splits it.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::dao {
class Database;
class Recordset;
} // namespace tvx::dao

namespace tvx::archive {

struct CaptureField {
    bool marked = true; // exported and copied
    QString name;
    QString value;
    bool operator==(const CaptureField&) const = default;
};

// The fields of an IndexFields text, every one marked. A last name
// without contents gets empty contents.
std::vector<CaptureField> parseCaptureFields(const QString& indexFields);

// The capture fields of record `connect` in the table Ascent of `db`; in a
// library (`crypt` given) only the row of that member folder. Nothing when
// the database has no such table or the record no row.
std::optional<std::vector<CaptureField>>
readCaptureFields(dao::Database& db, std::int32_t connect,
                  const std::optional<QString>& crypt = std::nullopt);

// The clipboard text of the marked fields: name, TAB, contents, CR LF each.
QString captureClipboardText(const std::vector<CaptureField>& fields);

// One export line: the contents of field k wherever marks[k] is set (k by
// list position), each in double quotes, separated by commas, ended by CR
// LF.
QString captureExportLine(const std::vector<CaptureField>& fields, const std::vector<bool>& marks);

// What an export wrote.
struct CaptureExportOutcome {
    bool written = false;
    int lines = 0;
    services::Notices notices;
};

// Writes one line for every row of `rows` (Search rows, in their order)
// that has capture data, into `path` as code-page text. A library's rows
// are looked up with their own member folder. The file is replaced only
// when the whole export was written.
CaptureExportOutcome exportCaptureData(dao::Database& db, dao::Recordset rows,
                                       const std::vector<bool>& marks, bool library,
                                       const QString& path);

// Copies the capture row of OldConnect to a new row for NewConnect (the
// member folder is not copied), in a transaction of its own; nothing for a
// record without one. Reports nothing: a failure leaves the table as it was.
void Split_Ascent(dao::Database& db, std::int32_t OldConnect, std::int32_t NewConnect);

// Deletes the capture rows of record Connect (in a library, of member
// CryptID only), in a transaction of its own; reports nothing.
void Delete_Ascent(dao::Database& TargetDB, std::int32_t Connect,
                   const std::optional<QString>& CryptID = std::nullopt);

} // namespace tvx::archive
