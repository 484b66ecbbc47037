// Reading and changing field values: AddNew, Edit, Update, CancelUpdate and
// Delete.

#include "platform/dao/internal/RecordsetImpl.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Layout.h"
#include "platform/dao/internal/Schema.h"

namespace tvx::dao::internal {

// Where two fields share a name the first one wins. The result is an index into fields_, as
// value() and setValue() expect it.
int RecordsetImpl::fieldIndex(const std::string& name) const {
    check();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    throwJet(JetError::ItemNotFound);
}

// Looks first at the pending edit, then at the row under the cursor. The index is not checked
// here, so it has to come from fieldIndex or lie within fields_.
Variant RecordsetImpl::value(int field) {
    auto i = static_cast<std::size_t>(field);
    if (editMode_ == EditMode::None && position_ == Position::At && current_ && !stream_ &&
        isOpen()) {
        return current_->values.variant(i, db_->codec); // the common case: the current row
    }
    check();
    if (editMode_ != EditMode::None) {
        // A field set since AddNew or Edit shows its pending value. During an Edit the others fall
        // through to the current row, which edit() has just read afresh.
        if (editValues_[i]) {
            return *editValues_[i];
        }
        if (editMode_ == EditMode::Add) {
            if (fields_[i].autoIncrement) {
                // The number is taken now, as the program reads it before
                // the row is saved.
                if (!reservedKey_) {
                    // Kept until the edit ends, so repeated reads give the same number and
                    // update() inserts the row under it.
                    reservedKey_ = reserveAutoNumber();
                }
                return Variant::longValue(static_cast<std::int32_t>(*reservedKey_));
            }
            return {};
        }
    }
    requireCurrent();
    if (stream_) {
        return variantFromColumn(stream_->get(), field, fields_[i].type, fields_[i].typeKnown,
                                 db_->codec);
    }
    return current_->values.variant(i, db_->codec);
}

// Only notes the value in editValues_; nothing reaches the database before update().
void RecordsetImpl::setValue(int field, const Variant& v) {
    check();
    if (editMode_ == EditMode::None) {
        throwJet(JetError::UpdateWithoutEdit);
    }
    const FieldMeta& f = fields_[static_cast<std::size_t>(field)];
    // A field without a table is an expression or comes from another table than the one being
    // edited, so there is no column to write it to.
    if (f.table.empty() || f.autoIncrement) {
        throwJet(JetError::ReadOnly);
    }
    // Converted here, so that value() returns the field's own form while the edit is still
    // pending.
    editValues_[static_cast<std::size_t>(field)] = convertForField(f, v);
}

sqlite3_int64 RecordsetImpl::reserveAutoNumber() {
    // Jet gives the number at AddNew. Here it is taken from the table's
    // sequence in a short write of its own (or inside the open
    // transaction), so no other workstation can get it.
    WriteScope scope(*db_);
    Connection& conn = db_->connection();
    sqlite3_int64 next = 1;
    {
        // The higher of the recorded sequence and the largest rowid, plus one: 7 and 9 give 10, an
        // empty table gives 1. Each half needs its coalesce, because SQLite's two-argument max()
        // is null as soon as one argument is.
        Statement s = conn.prepare(
            "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0), "
            "coalesce((SELECT max(rowid) FROM " +
            quoteName(table_) + "), 0)) + 1");
        sqlite3_bind_text(s.get(), 1, table_.c_str(), -1, SQLITE_TRANSIENT);
        if (s.step()) {
            next = sqlite3_column_int64(s.get(), 0);
        }
    }
    {
        Statement s = conn.prepare("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1");
        sqlite3_bind_text(s.get(), 1, table_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s.get(), 2, next);
        s.step();
    }
    // No row changed means the table has no sequence entry yet, so one is added. This must
    // directly follow the UPDATE, as another write on the connection would replace the count.
    if (sqlite3_changes(conn.handle()) == 0) {
        Statement s = conn.prepare("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
        sqlite3_bind_text(s.get(), 1, table_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s.get(), 2, next);
        s.step();
    }
    // From here the number is used up: cancelUpdate() forgets it but does not give it back, so a
    // cancelled AddNew can leave a gap.
    scope.commit();
    return next;
}

void RecordsetImpl::addNew() {
    requireWritable();
    // An edit still in progress is dropped unsaved.
    cancelUpdate();
    editMode_ = EditMode::Add;
    // An empty slot means "not set", which differs from a slot holding a null: update() leaves
    // unset fields out of its SQL.
    editValues_.assign(fields_.size(), std::nullopt);
    reservedKey_.reset();
}

void RecordsetImpl::edit() {
    requireWritable();
    requireCurrent();
    cancelUpdate();
    // The row is read again by its key, since the buffered copy may be older than what the table
    // now holds.
    std::optional<Row> fresh = fetchByKey(current_->key);
    if (!fresh) {
        position_ = Position::Deleted;
        throwJet(JetError::RecordDeleted);
    }
    current_->values = fresh->values;
    // update() compares the row with this copy to notice a change made by someone else in the
    // meantime.
    editOriginal_ = fresh->values;
    editMode_ = EditMode::InProgress;
    editValues_.assign(fields_.size(), std::nullopt);
}

// Also ends a successful update(), so it must leave no trace of the edit in any of the four
// members.
void RecordsetImpl::cancelUpdate() {
    editMode_ = EditMode::None;
    editValues_.clear();
    editOriginal_ = RowCells();
    reservedKey_.reset();
}

void RecordsetImpl::update() {
    check();
    if (editMode_ == EditMode::None) {
        throwJet(JetError::UpdateWithoutEdit);
    }
    requireWritable();
    Connection& conn = db_->connection();
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (editValues_[i]) {
            changed.push_back(i);
        }
    }
    if (editMode_ == EditMode::Add) {
        std::string cols;
        std::string vals;
        int n = 0;
        for (std::size_t i : changed) {
            cols += (n > 0 ? ", " : "") + quoteName(fields_[i].column);
            vals += (n > 0 ? ", ?" : "?") + std::to_string(n + 1);
            ++n;
        }
        const TableInfo* info = db_->schema->find(table_);
        const ColumnInfo* key = info != nullptr ? info->rowidColumn() : nullptr;
        // The number is written only if value() handed it out; otherwise the key column goes
        // unnamed and SQLite picks the number itself.
        if (reservedKey_ && key != nullptr) {
            cols += (n > 0 ? ", " : "") + quoteName(key->name);
            vals += (n > 0 ? ", ?" : "?") + std::to_string(n + 1);
        }
        // With no field set the column list would be empty, which SQLite does not accept, hence
        // DEFAULT VALUES.
        std::string sql =
            "INSERT INTO " + quoteName(table_) +
            (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + vals + ")");
        WriteScope scope(*db_);
        {
            Statement s = conn.prepare(sql);
            int p = 1;
            for (std::size_t i : changed) {
                // Binds in the order in which the placeholders were numbered: two set fields are
                // ?1 and ?2, and a reserved key is ?3.
                db_->bindVariant(s.get(), p++, *editValues_[i]);
            }
            if (reservedKey_ && key != nullptr) {
                sqlite3_bind_int64(s.get(), p, *reservedKey_);
            }
            s.step();
        }
        // Read before anything else can insert on this connection and replace the value.
        sqlite3_int64 rowid = sqlite3_last_insert_rowid(conn.handle());
        scope.commit();
        lastModified_ = std::to_string(rowid);
        cancelUpdate();
        // The new row makes the remembered count stale. The cursor stays where it was;
        // lastModified_ leads to the new row.
        count_.reset();
        return;
    }
    // Edit: the row must still be as it was read at Edit.
    WriteScope scope(*db_);
    // Read within the same write scope as the UPDATE below, so that the comparison still holds
    // when the row is written.
    std::optional<Row> now = fetchByKey(current_->key);
    if (!now) {
        cancelUpdate();
        position_ = Position::Deleted;
        throwJet(JetError::RecordDeleted);
    }
    // Compares each field of the table, not just the changed ones: another user's change to a
    // field this edit left alone is a conflict too.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].table.empty() &&
            !(now->values.variant(i, db_->codec) == editOriginal_.variant(i, db_->codec))) {
            cancelUpdate();
            // The caller sees the other user's values after the error; the pending ones are gone,
            // and a new Edit is needed.
            current_->values = now->values;
            throwJet(JetError::WriteConflict);
        }
    }
    // An edit that set nothing writes nothing, but it has still been through the deletion and
    // conflict checks.
    if (!changed.empty()) {
        std::string sets;
        int n = 0;
        for (std::size_t i : changed) {
            sets +=
                (n > 0 ? ", " : "") + quoteName(fields_[i].column) + " = ?" + std::to_string(n + 1);
            ++n;
        }
        // With two changed fields this reads SET a = ?1, b = ?2 WHERE rowid = ?3, so the key is
        // bound last.
        Statement s = conn.prepare("UPDATE " + quoteName(table_) + " SET " + sets +
                                   " WHERE rowid = ?" + std::to_string(n + 1));
        int p = 1;
        for (std::size_t i : changed) {
            db_->bindVariant(s.get(), p++, *editValues_[i]);
        }
        sqlite3_bind_int64(s.get(), p, current_->key);
        s.step();
    }
    scope.commit();
    lastModified_ = std::to_string(current_->key);
    cancelUpdate();
    // Shows the row as it was stored. If it can no longer be found, the earlier copy stays
    // current.
    if (std::optional<Row> fresh = fetchByKey(current_->key)) {
        current_ = std::move(*fresh);
    }
}

void RecordsetImpl::remove() {
    requireWritable();
    requireCurrent();
    cancelUpdate();
    WriteScope scope(*db_);
    {
        Statement s =
            db_->connection().prepare("DELETE FROM " + quoteName(table_) + " WHERE rowid = ?1");
        sqlite3_bind_int64(s.get(), 1, current_->key);
        s.step();
    }
    scope.commit();
    // current_ keeps the old row, but requireCurrent() now reports a deleted record until the
    // cursor moves. A row that was already gone ends the same way, as the DELETE then simply finds
    // nothing.
    position_ = Position::Deleted;
    count_.reset();
}

} // namespace tvx::dao::internal
