#pragma once
// The free-text memo of a record (column Memo of table Search) and the memo
// mark in its note: character 2 of Note is "M" while the memo holds text.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tvx::dao {
class Database;
class Variant;
} // namespace tvx::dao

namespace tvx::archive {

class ArchiveStore;

// The memo as the memo window shows it: without leading blanks, "" for
// none.
QString memoShown(const dao::Variant& memo);

// The note after saving a memo: Null or empty is four blanks, a shorter
// note is filled up with blanks, and character 2 becomes "M" when the memo
// holds more than blanks, else a blank. The other characters (the hidden
// mark first) stay.
std::string noteWithMemoMark(const std::optional<std::string>& note, const QString& memo);

enum class MemoStatus {
    Saved,
    Refused, // a read-only archive, or a user who may not: nothing written
    Gone,    // the record does not exist any more: nothing written
    Failed,  // the engine refused the write: nothing written; `error` says why
};

struct MemoOutcome {
    MemoStatus status = MemoStatus::Refused;
    services::Notices notices;
    QString error;
};

// Saves `text` as the memo of record `connect` in `db` (the open archive's
// database, or the personal hit list's), with the memo mark of its note, in
// one write of the row. An empty memo is stored as one blank where the
// column takes no empty text.
MemoOutcome Save_Memo(const ArchiveStore& store, dao::Database& db, std::int32_t connect,
                      const QString& text);

} // namespace tvx::archive
