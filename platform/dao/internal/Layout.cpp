#include "platform/dao/internal/Layout.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/Collation.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/SqlParser.h"
#include "platform/dao/internal/Translator.h"

namespace tvx::dao::internal {
namespace {

// SQL NULL becomes an empty string. The text is copied because SQLite's pointer does not outlast
// the next step of the statement.
std::string columnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p == nullptr ? std::string() : std::string(p);
}

// A default value is a constant of the query language ("0", "'    '", True).
std::string defaultClause(const FieldDef& f) {
    if (f.defaultValue.empty()) {
        return {};
    }
    // The default is parsed and written out again rather than pasted into the SQL, so an
    // expression that is no constant ends in the InvalidArgument below.
    ExprPtr e = parseExpression(f.defaultValue);
    switch (e->kind) {
    case Expr::Kind::Integer:
    case Expr::Kind::Real:
        return " DEFAULT " + e->text;
    case Expr::Kind::Boolean:
        // True is stored as -1, the query language's value for it, not as SQLite's 1.
        return e->number != 0 ? " DEFAULT -1" : " DEFAULT 0";
    case Expr::Kind::Null:
        return " DEFAULT NULL";
    // Quotes inside the text are doubled for SQL: O'Neil becomes 'O''Neil'.
    case Expr::Kind::String: {
        std::string q = "'";
        for (char c : e->text) {
            q.push_back(c);
            if (c == '\'') {
                q.push_back('\'');
            }
        }
        return " DEFAULT " + q + "'";
    }
    // A negative number is parsed as a minus applied to a constant, so -5 arrives here and not as
    // an Integer. A minus before anything else is refused.
    case Expr::Kind::Unary:
        if (e->text == "-" &&
            (e->args[0]->kind == Expr::Kind::Integer || e->args[0]->kind == Expr::Kind::Real)) {
            return " DEFAULT -" + e->args[0]->text;
        }
        break;
    default:
        break;
    }
    throwJet(JetError::InvalidArgument, "default value " + f.defaultValue);
}

// Gives one column's part of CREATE TABLE (inCreate) or of ALTER TABLE ADD COLUMN, where SQLite
// allows less.
std::string columnDefinition(const FieldDef& f, bool inCreate) {
    bool autoNumber = (f.attributes & FieldAttribute::AutoIncrement) != 0;
    if (autoNumber) {
        // SQLite cannot add a PRIMARY KEY column to an existing table.
        if (!inCreate) {
            throwJet(JetError::InvalidArgument,
                     "an AutoNumber field can only be part of a new table");
        }
        return quoteName(f.name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    std::string def = quoteName(f.name) + " " + declaredTypeOf(f.type, f.size);
    if (f.type == DataType::Text || f.type == DataType::Memo) {
        // Declared on the column, the collation also governs comparisons and indexes that name
        // none of their own.
        def += std::string(" COLLATE ") + kCollationName;
        // The check stops empty text only: for NULL the comparison is NULL, which SQLite lets
        // pass. Refusing NULL is left to NOT NULL below.
        if (!f.allowZeroLength) {
            // Named so the error names the field (3315).
            def += " CONSTRAINT " + quoteName("nonempty:" + f.name) + " CHECK (" +
                   quoteName(f.name) + " <> '')";
        }
    }
    if (f.required) {
        // The rows already in the table need a value for the new column, and SQLite refuses NOT
        // NULL without a default there.
        if (!inCreate && f.defaultValue.empty()) {
            throwJet(JetError::InvalidArgument,
                     "a required field added to a table needs a default value");
        }
        def += " NOT NULL";
    }
    return def + defaultClause(f);
}

// loadFields learns AllowZeroLength from this property alone, not from the CHECK constraint, so
// both must be written from the same FieldDef.
void storeFieldProperties(DatabaseImpl& db, const std::string& table, const FieldDef& f) {
    db.storeProperty(table + "." + f.name, "AllowZeroLength", DataType::Boolean,
                     Variant::boolean(f.allowZeroLength));
    db.storeProperty(table + "." + f.name, "Required", DataType::Boolean,
                     Variant::boolean(f.required));
}

// A primary index is an ordinary UNIQUE index here; the Primary property tells it apart. Table and
// index name are quoted together as one name, since SQL would take a bare dot for a schema
// qualifier. For table Orders and index ByDate on Day descending, then No, the result reads,
// quoting aside: CREATE INDEX Orders.ByDate ON Orders (Day DESC, No).
std::string indexSql(const std::string& table, const IndexDef& idx) {
    if (idx.fields.empty()) {
        throwJet(JetError::NoFieldsDefined);
    }
    std::string sql = std::string("CREATE ") + (idx.unique || idx.primary ? "UNIQUE " : "") +
                      "INDEX " + quoteName(table + "." + idx.name) + " ON " + quoteName(table) +
                      " (";
    for (std::size_t i = 0; i < idx.fields.size(); ++i) {
        sql += (i > 0 ? ", " : "") + quoteName(idx.fields[i].first) +
               (idx.fields[i].second ? " DESC" : "");
    }
    return sql + ")";
}

} // namespace

std::vector<IndexDef> loadIndexes(DatabaseImpl& db, const std::string& table) {
    std::vector<IndexDef> out;
    Connection& conn = db.connection();
    // The names are gathered first, so the list query is out of scope before the property query
    // and the query for each index begin.
    std::vector<std::pair<std::string, bool>> names;
    {
        Statement s =
            conn.prepare("SELECT name, \"unique\" FROM pragma_index_list(?1) ORDER BY name");
        sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (s.step()) {
            names.emplace_back(columnText(s.get(), 0), sqlite3_column_int(s.get(), 1) != 0);
        }
    }
    std::string prefix = table + ".";
    const DatabaseImpl::PropertyMap properties = db.tableProperties(table);
    // Returns a pointer into `properties`, or null when nothing is stored; it holds only as long
    // as that map.
    auto stored = [&](const std::string& owner, const char* name) -> const Variant* {
        auto it = properties.find(DatabaseImpl::propertyKey(owner, name));
        return it != properties.end() ? &it->second : nullptr;
    };
    for (auto& [full, unique] : names) {
        if (full.size() <= prefix.size() || !sameName(full.substr(0, prefix.size()), prefix)) {
            continue; // an index of SQLite's own or of another program
        }
        IndexDef idx;
        idx.name = full.substr(prefix.size());
        idx.unique = unique;
        // The filter key = 1 leaves out the rowid that SQLite appends to an index, and seqno keeps
        // the fields in index order.
        Statement s = conn.prepare(
            "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
        sqlite3_bind_text(s.get(), 1, full.c_str(), -1, SQLITE_TRANSIENT);
        while (s.step()) {
            idx.fields.emplace_back(columnText(s.get(), 0), sqlite3_column_int(s.get(), 1) != 0);
        }
        // Without a stored property the IndexDef's own default stands.
        if (const Variant* p = stored(table + "#" + idx.name, "Primary")) {
            idx.primary = p->toBool();
        }
        if (const Variant* p = stored(table + "#" + idx.name, "IgnoreNulls")) {
            idx.ignoreNulls = p->toBool();
        }
        out.push_back(std::move(idx));
    }
    return out;
}

std::vector<FieldDef> loadFields(DatabaseImpl& db, const std::string& table) {
    const TableInfo* info = db.schema->find(table);
    if (info == nullptr) {
        throwJet(JetError::ItemNotFound);
    }
    // Layouts are cached under the schema's spelling of the name, not the caller's, so each
    // spelling that find accepts shares one entry.
    auto& cache = db.schema->layouts();
    if (auto it = cache.find(info->name); it != cache.end()) {
        return it->second;
    }
    std::vector<FieldDef> out;
    int position = 0;
    const DatabaseImpl::PropertyMap properties = db.tableProperties(info->name);
    auto stored = [&](const std::string& owner, const char* name) -> const Variant* {
        auto it = properties.find(DatabaseImpl::propertyKey(owner, name));
        return it != properties.end() ? &it->second : nullptr;
    };
    for (const ColumnInfo& c : info->columns) {
        FieldDef f;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        f.ordinalPosition = position++;
        // Updatable is not set here, unlike in attributesOf.
        f.attributes = (f.type == DataType::Text || f.type == DataType::Memo ||
                        f.type == DataType::Binary || f.type == DataType::LongBinary)
                           ? FieldAttribute::Variable
                           : FieldAttribute::Fixed;
        if (c.autoIncrement) {
            f.attributes |= FieldAttribute::AutoIncrement;
        }
        f.allowZeroLength = true;
        if (const Variant* p = stored(info->name + "." + c.name, "AllowZeroLength")) {
            f.allowZeroLength = p->toBool();
        }
        f.required = c.notNull;
        if (const Variant* p = stored(info->name + "." + c.name, "Required")) {
            // Either source makes the field required: a stored False cannot lift a NOT NULL of the
            // column itself.
            f.required = f.required || p->toBool();
        }
        out.push_back(std::move(f));
    }
    cache[info->name] = out;
    return out;
}

void createTable(DatabaseImpl& db, const std::string& table, const std::vector<FieldDef>& fields,
                 const std::vector<IndexDef>& indexes) {
    if (fields.empty()) {
        throwJet(JetError::NoFieldsDefined);
    }
    if (db.schema->find(table) != nullptr) {
        throwJet(JetError::NameExists);
    }
    // The whole statement is built before the transaction starts, so a duplicate field name or an
    // unusable default throws with the database untouched.
    std::string sql = "CREATE TABLE " + quoteName(table) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (sameName(fields[i].name, fields[j].name)) {
                throwJet(JetError::FieldExists, fields[i].name);
            }
        }
        sql += (i > 0 ? ", " : "") + columnDefinition(fields[i], true);
    }
    sql += ")";
    // SQLite's schema changes are transactional: if an index below fails, for instance because it
    // has no fields, the new table is rolled back with it.
    WriteScope scope(db);
    db.conn->execute(sql);
    for (const auto& f : fields) {
        storeFieldProperties(db, table, f);
    }
    for (const auto& idx : indexes) {
        db.conn->execute(indexSql(table, idx));
        db.storeProperty(table + "#" + idx.name, "Primary", DataType::Boolean,
                         Variant::boolean(idx.primary));
        db.storeProperty(table + "#" + idx.name, "IgnoreNulls", DataType::Boolean,
                         Variant::boolean(idx.ignoreNulls));
    }
    scope.commit();
    // Comes after the commit, as in the functions below: when a step throws, this is not reached,
    // and the rollback keeps the layout that the cache describes.
    db.schema->invalidate();
}

void addColumn(DatabaseImpl& db, const std::string& table, const FieldDef& field) {
    const TableInfo* info = db.schema->find(table);
    if (info == nullptr) {
        throwJet(JetError::ItemNotFound);
    }
    if (info->column(field.name) != nullptr) {
        throwJet(JetError::FieldExists, field.name);
    }
    WriteScope scope(db);
    db.conn->execute("ALTER TABLE " + quoteName(info->name) + " ADD COLUMN " +
                     columnDefinition(field, false));
    // Uses the schema's spelling of the table, and must come before invalidate, while `info` can
    // still be relied on.
    storeFieldProperties(db, info->name, field);
    scope.commit();
    db.schema->invalidate();
}

void createIndex(DatabaseImpl& db, const std::string& table, const IndexDef& idx) {
    const TableInfo* info = db.schema->find(table);
    if (info == nullptr) {
        throwJet(JetError::ItemNotFound);
    }
    // A copy of the name, so nothing after this line depends on the TableInfo pointer.
    std::string real = info->name;
    WriteScope scope(db);
    // SQLite refuses a unique index when existing rows hold duplicates, so this comes before the
    // properties are stored.
    db.conn->execute(indexSql(real, idx));
    db.storeProperty(real + "#" + idx.name, "Primary", DataType::Boolean,
                     Variant::boolean(idx.primary));
    db.storeProperty(real + "#" + idx.name, "IgnoreNulls", DataType::Boolean,
                     Variant::boolean(idx.ignoreNulls));
    scope.commit();
    db.schema->invalidate();
}

} // namespace tvx::dao::internal
