/*
 * Reads and writes a record's memo and keeps the second character of Note in step with it.
 * Save_Memo checks the archive and the user's rights before it opens the row, then sets both
 * columns between one Edit and one Update, with the mark supplied by noteWithMemoMark. memoShown
 * is the reading side: it drops leading blanks, so the lone blank that Save_Memo may store comes
 * back as empty text.
 */
#include "archive/records/RecordMemo.h"

#include "archive/access/AccessRights.h"
#include "archive/store/ArchiveStore.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/Database.h"

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextWriteError = 92;
constexpr std::int16_t kTextWriteProtected = 12953;

} // namespace

QString memoShown(const dao::Variant& memo) {
    if (memo.isNull()) {
        return {};
    }
    QString text = services::fromAnsi(memo.toText());
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u' ') {
        ++first;
    }
    return text.mid(first);
}

std::string noteWithMemoMark(const std::optional<std::string>& note, const QString& memo) {
    std::string n = note.value_or(std::string());
    // Index 1 must exist before the mark is set: "H" grows to "H   " and ends as "HM  ". A note of
    // two or more characters keeps its length.
    if (n.empty()) {
        n = "    ";
    } else if (n.size() < 2) {
        n.resize(4, ' ');
    }
    n[1] = memo.trimmed().isEmpty() ? ' ' : 'M';
    return n;
}

MemoOutcome Save_Memo(const ArchiveStore& store, dao::Database& db, std::int32_t connect,
                      const QString& text) {
    MemoOutcome out;
    if (store.readOnly()) {
        out.notices.push_back(services::Notice::warning(services::Get_Text(kTextWriteProtected)));
        return out;
    }
    // Leaves with the default status Refused and no notice, unlike the read-only case above.
    if (!mayWriteMemos(store.access()) || !db.IsOpen()) {
        return out;
    }
    try {
        dao::Recordset row =
            db.OpenRecordset("SELECT * FROM Search WHERE Connect = " + std::to_string(connect),
                             dao::RecordsetType::Dynaset);
        if (row.Eof()) {
            out.status = MemoStatus::Gone;
            out.notices.push_back(services::Notice::warning(services::Get_Text(
                kTextWriteError, QStringLiteral("#3, ") + QString::number(connect))));
            return out;
        }
        row.Edit();
        std::string memo = services::toAnsi(text);
        // A column that takes no empty text keeps an empty memo as a blank,
        // which the window's load takes off again.
        if (memo.empty() && !row.Fields("Memo").AllowZeroLength()) {
            memo = " ";
        }
        // The mark is judged from the text passed in, not from the blank that may stand in for it
        // in the column.
        const dao::Variant note = row.Value("Note");
        row.SetValue("Memo", dao::Variant::memo(memo));
        row.SetValue(
            "Note",
            dao::Variant::text(noteWithMemoMark(
                note.isNull() ? std::nullopt : std::optional<std::string>(note.toText()), text)));
        row.Update();
        db.Idle(dao::dbFreeLocks);
        out.status = MemoStatus::Saved;
    } catch (const dao::DaoError& e) {
        out.status = MemoStatus::Failed;
        out.error = QString::fromStdString(e.description());
    }
    return out;
}

} // namespace tvx::archive
