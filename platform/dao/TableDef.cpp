/*
 * Makes field and index definitions and adds them to a table's layout. The Create calls only
 * return a value; the Append calls put it into the lists and, for an attached table, into the
 * database first. If the database refuses, the exception leaves the list as it was. Counting rows
 * reads the database and needs an attached table.
 */
#include "platform/dao/TableDef.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Layout.h"
#include "platform/dao/internal/Schema.h"

namespace tvx::dao {

FieldDef TableDef::CreateField(std::string_view name, DataType type, int size) const {
    FieldDef f;
    f.name = std::string(name);
    f.type = type;
    // A size of zero or less asks for the default, so a Text field made without a size gets 50.
    if (size <= 0) {
        size = type == DataType::Text     ? 50
               : type == DataType::Binary ? 255
                                          : internal::fixedSizeOf(type);
    }
    f.size = size;
    return f;
}

IndexDef TableDef::CreateIndex(std::string_view name) const {
    IndexDef idx;
    idx.name = std::string(name);
    return idx;
}

namespace {

// Collections refuse a second member of one name, as the engine's did.
template <typename Item>
void requireNewName(const std::vector<Item>& items, const std::string& name) {
    for (const auto& item : items) {
        if (internal::sameName(item.name, name)) {
            throwJet(JetError::NameExists);
        }
    }
}

// The database of a table that exists, ready for a layout change.
internal::DatabaseImpl& writableDatabase(const std::shared_ptr<internal::DatabaseImpl>& db) {
    // Checked first because the calls below dereference `db`.
    if (!db || !db->isOpen()) {
        throwJet(JetError::ObjectInvalid);
    }
    db->requireWritable();
    db->schema->revalidate();
    return *db;
}

} // namespace

void TableDef::AppendField(FieldDef field) {
    requireNewName(fields_, field.name);
    if (attached_) {
        writableDatabase(db_);
        // The database gets a copy with a UTF-8 name, while the list keeps the name in the code
        // page.
        FieldDef utf8 = field;
        utf8.name = db_->codec.toUtf8(field.name);
        internal::addColumn(*db_, db_->codec.toUtf8(name_), utf8);
    }
    // Positions count from zero: after three fields, the new one gets 3. It must be set before the
    // push changes the size.
    field.ordinalPosition = static_cast<int>(fields_.size());
    fields_.push_back(std::move(field));
}

void TableDef::AppendIndex(IndexDef index) {
    requireNewName(indexes_, index.name);
    if (attached_) {
        writableDatabase(db_);
        IndexDef utf8 = index;
        utf8.name = db_->codec.toUtf8(index.name);
        // The first part of each entry is text in the code page too, so it is converted along with
        // the index name.
        for (auto& f : utf8.fields) {
            f.first = db_->codec.toUtf8(f.first);
        }
        internal::createIndex(*db_, db_->codec.toUtf8(name_), utf8);
    }
    indexes_.push_back(std::move(index));
}

long long TableDef::RecordCount() const {
    if (!attached_ || !db_ || !db_->isOpen()) {
        throwJet(JetError::ObjectInvalid);
    }
    internal::Statement s =
        db_->conn->prepare("SELECT count(*) FROM " + internal::quoteName(db_->codec.toUtf8(name_)));
    return s.step() ? sqlite3_column_int64(s.get(), 0) : 0;
}

} // namespace tvx::dao
