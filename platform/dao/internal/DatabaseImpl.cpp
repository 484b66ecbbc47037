/*
 * Carries out the work of an open database: it translates statements, moves values between Variant
 * and SQLite, keeps properties in the table tvx_properties and brackets writes in transactions.
 * bindVariant and variantFromColumn are the two directions of one conversion, so a change to how a
 * type is stored belongs in both. Text crosses the codec each way, since SQLite holds UTF-8.
 * Writes end by raising the connection's generation, which tells readers that rows they hold may
 * be stale. After close the connection is gone, and connection() reports that as an error.
 */
#include "platform/dao/internal/DatabaseImpl.h"

#include "platform/dao/DaoError.h"

#include <cmath>

namespace tvx::dao::internal {
namespace {
constexpr std::size_t kTranslationCache = 64;
}

Connection& DatabaseImpl::connection() {
    if (!conn) {
        throwJet(JetError::ObjectInvalid);
    }
    return *conn;
}

void DatabaseImpl::requireWritable() {
    // Called for its check alone: a closed database reports ObjectInvalid before the question of
    // read-only arises.
    connection();
    if (readOnly) {
        throwJet(JetError::ReadOnly);
    }
}

// Can be called again: with conn empty nothing is rolled back and the resets have no effect.
void DatabaseImpl::close() {
    if (conn && transactionLevel > 0) {
        try {
            // One ROLLBACK ends the outermost transaction together with any savepoints inside it,
            // whatever the level.
            conn->execute("ROLLBACK");
        } catch (const DaoError&) {
            // Closing the connection rolls back what is left all the same.
        }
    }
    transactionLevel = 0;
    translations_.clear();
    schema.reset();
    conn.reset();
    share.reset();
}

// Looks the text up exactly as written, most recently used first, and translates it on a miss.
// Callers share ownership, so a translation that drops out of the cache stays valid for whoever
// still holds it.
std::shared_ptr<const Translation> DatabaseImpl::translate(const std::string& utf8Sql) {
    for (auto it = translations_.begin(); it != translations_.end(); ++it) {
        if (it->first == utf8Sql) {
            translations_.splice(translations_.begin(), translations_, it);
            return it->second;
        }
    }
    // If translating throws, nothing has been stored yet, and the next call tries again.
    auto t = std::make_shared<const Translation>(translateStatement(utf8Sql, *schema));
    translations_.emplace_front(utf8Sql, t);
    if (translations_.size() > kTranslationCache) {
        translations_.pop_back();
    }
    return t;
}

// Binds by position; SQLite counts parameters from 1, the vector from 0. Surplus values are
// ignored, and on a freshly cleared statement parameters without a value stay Null.
void DatabaseImpl::bindParams(sqlite3_stmt* stmt, const std::vector<BoundParam>& params) {
    int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i) {
        const BoundParam& p = params[static_cast<std::size_t>(i)];
        switch (p.kind) {
        case BoundParam::Kind::Null:
            sqlite3_bind_null(stmt, i + 1);
            break;
        case BoundParam::Kind::Text:
            // SQLite keeps the pointer and makes no copy, so params must stay alive and unchanged
            // until the statement is reset and unbound.
            sqlite3_bind_text(stmt, i + 1, p.text.data(), static_cast<int>(p.text.size()),
                              SQLITE_STATIC);
            break;
        case BoundParam::Kind::Integer:
            sqlite3_bind_int64(stmt, i + 1, p.integer);
            break;
        case BoundParam::Kind::Real:
            sqlite3_bind_double(stmt, i + 1, p.real);
            break;
        }
    }
}

void DatabaseImpl::bindVariant(sqlite3_stmt* stmt, int index, const Variant& v) const {
    switch (v.type()) {
    case VarType::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
        sqlite3_bind_int64(stmt, index, v.rawInt());
        break;
    case VarType::Currency:
        // Currency is held as a whole number of ten-thousandths: 125000 is stored as 12.5.
        sqlite3_bind_double(stmt, index, static_cast<double>(v.rawInt()) / 10000.0);
        break;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        sqlite3_bind_double(stmt, index, v.rawDouble());
        break;
    case VarType::Text:
    case VarType::Memo: {
        std::string utf8 = codec.toUtf8(v.rawText());
        // The UTF-8 text is local to this case, so SQLite has to take its own copy.
        sqlite3_bind_text(stmt, index, utf8.data(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    case VarType::Binary:
        sqlite3_bind_blob(stmt, index, v.bytes().data(), static_cast<int>(v.bytes().size()),
                          SQLITE_TRANSIENT);
        break;
    }
}

// No value means that the property was never stored; a property stored as Null comes back as a
// Null Variant.
std::optional<Variant> DatabaseImpl::storedProperty(const std::string& owner,
                                                    const std::string& name) {
    // The table is created with the first property, so a database may lack it, and the query would
    // then fail.
    if (schema->find("tvx_properties") == nullptr) {
        return std::nullopt;
    }
    Statement s =
        conn->prepare("SELECT type, value FROM tvx_properties WHERE owner = ?1 COLLATE NOCASE AND "
                      "name = ?2 COLLATE NOCASE");
    sqlite3_bind_text(s.get(), 1, owner.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (!s.step()) {
        return std::nullopt;
    }
    auto type = static_cast<DataType>(sqlite3_column_int(s.get(), 0));
    return variantFromColumn(s.get(), 1, type, true, codec);
}

std::string DatabaseImpl::propertyKey(const std::string& owner, const std::string& name) {
    // The separator keeps the halves apart, so that "ab" with "c" and "a" with "bc" give different
    // keys. Folding only a to z matches the NOCASE comparison of the table's primary key.
    std::string key = owner + '\x1f' + name;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

// Reads the properties of all fields and indexes of a table in one query. The result is keyed by
// propertyKey, so lookups must build their key the same way.
DatabaseImpl::PropertyMap DatabaseImpl::tableProperties(const std::string& table) {
    PropertyMap out;
    if (schema->find("tvx_properties") == nullptr) {
        return out;
    }
    // Owners are "<table>.<field>" and "<table>#<index>".
    std::string pattern;
    for (char c : table) {
        // In LIKE these characters are wildcards or the escape itself. The table my_t becomes
        // my\_t, so that its underscore matches only an underscore.
        if (c == '%' || c == '_' || c == '\\') {
            pattern.push_back('\\');
        }
        pattern.push_back(c);
    }
    // Asks for at least one more character after the table name.
    pattern += "_%";
    Statement s = conn->prepare(
        "SELECT owner, name, type, value FROM tvx_properties WHERE owner LIKE ?1 ESCAPE '\\'");
    sqlite3_bind_text(s.get(), 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    while (s.step()) {
        auto text = [&](int i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
            return p != nullptr ? std::string(p) : std::string();
        };
        const std::string owner = text(0);
        // For the table Search the pattern also finds "SearchOld.Name"; the character after the
        // name is O there, not a dot or #. The length test comes first to keep the index in range.
        if (owner.size() <= table.size() ||
            (owner[table.size()] != '.' && owner[table.size()] != '#')) {
            continue; // another table whose name starts with this one's
        }
        auto type = static_cast<DataType>(sqlite3_column_int(s.get(), 2));
        out[propertyKey(owner, text(1))] = variantFromColumn(s.get(), 3, type, true, codec);
    }
    return out;
}

void DatabaseImpl::storeProperty(const std::string& owner, const std::string& name, DataType type,
                                 const Variant& v) {
    requireWritable();
    if (schema->find("tvx_properties") == nullptr) {
        // IF NOT EXISTS covers a table that another connection has created since the schema was
        // last read.
        conn->execute(
            "CREATE TABLE IF NOT EXISTS tvx_properties (owner TEXT NOT NULL, name TEXT NOT NULL, "
            "type INTEGER NOT NULL, value, PRIMARY KEY (owner COLLATE NOCASE, name COLLATE "
            "NOCASE))");
        // Lets the next find see the new table.
        schema->invalidate();
    }
    // An existing row keeps its spelling of owner and name; only type and value are replaced.
    Statement s = conn->prepare(
        "INSERT INTO tvx_properties (owner, name, type, value) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT DO UPDATE SET type = excluded.type, value = excluded.value");
    sqlite3_bind_text(s.get(), 1, owner.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s.get(), 3, static_cast<int>(type));
    bindVariant(s.get(), 4, v);
    s.step();
    // Reached only after a successful write, since step throws on failure.
    conn->bumpGeneration();
    schema->layouts().clear();
}

// Inside a running transaction a savepoint is used, because SQLite refuses a second BEGIN. The
// scope itself doesn't raise transactionLevel, so at level 0 another scope must not be opened
// within this one.
WriteScope::WriteScope(DatabaseImpl& db) : db_(db), nested_(db.transactionLevel > 0) {
    db_.requireWritable();
    // IMMEDIATE takes the write lock at the start, so waiting for other writers happens here and
    // not halfway through the changes.
    db_.conn->execute(nested_ ? "SAVEPOINT tvx_write" : "BEGIN IMMEDIATE");
}

WriteScope::~WriteScope() {
    if (!done_) {
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint standing; RELEASE removes
            // it.
            db_.conn->execute(nested_ ? "ROLLBACK TO tvx_write; RELEASE tvx_write" : "ROLLBACK");
        } catch (const DaoError&) {
            // A destructor must not throw; the error that ended the write is
            // the one reported.
        }
    }
    // Needed after a rollback too: rows read within the scope may show values that no longer
    // exist.
    db_.conn->bumpGeneration();
}

void WriteScope::commit() {
    // For a nested scope this only merges the changes into the outer transaction, which can still
    // undo them. If the call throws, done_ stays false and the destructor rolls back.
    db_.conn->execute(nested_ ? "RELEASE tvx_write" : "COMMIT");
    done_ = true;
}

// Uses the declared type when it is known and the type of the stored value otherwise. SQLite lets
// a column hold values of other types, so both have to be looked at.
Variant variantFromColumn(sqlite3_stmt* stmt, int column, DataType type, bool typeKnown,
                          const TextCodec& codec) {
    if (typeKnown && (type == DataType::Text || type == DataType::Memo)) {
        // Most values of a row: one call tells Null (no text) from a text.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        if (p == nullptr) {
            return {};
        }
        // The length is asked after the text, because fetching the text may convert the value and
        // change its size. Using it also keeps characters behind an embedded zero.
        std::string bytes = codec.fromUtf8(
            std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
        return type == DataType::Text ? Variant::ownText(std::move(bytes))
                                      : Variant::ownMemo(std::move(bytes));
    }
    // Has to come before any column_text or column_blob call: after a conversion the reported type
    // is undefined.
    int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) {
        return {};
    }
    auto text = [&] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return codec.fromUtf8(
            std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    };
    if (!typeKnown) {
        switch (storage) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            // A whole number beyond 32 bits becomes a Double: 3000000000 does not fit a Long.
            if (v >= INT32_MIN && v <= INT32_MAX) {
                return Variant::longValue(static_cast<std::int32_t>(v));
            }
            return Variant::doubleValue(static_cast<double>(v));
        }
        case SQLITE_FLOAT:
            return Variant::doubleValue(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT:
            return Variant::ownText(text());
        default:
            break;
        }
        // Only a blob gets here, and it is read as binary below.
        type = DataType::LongBinary;
    }
    // A text in a numeric column, such as "n/a", is returned as it stands; asking SQLite for a
    // number would turn it into 0.
    auto numberOrText = [&](auto make) -> Variant {
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
            return Variant::ownText(text());
        }
        return make();
    };
    switch (type) {
    case DataType::Boolean:
        return numberOrText(
            [&] { return Variant::boolean(sqlite3_column_int64(stmt, column) != 0); });
    case DataType::Byte:
    case DataType::Integer:
        return numberOrText([&] {
            return Variant::integer(static_cast<std::int16_t>(sqlite3_column_int64(stmt, column)));
        });
    case DataType::Long:
        return numberOrText([&] {
            return Variant::longValue(
                static_cast<std::int32_t>(sqlite3_column_int64(stmt, column)));
        });
    case DataType::Currency:
        return numberOrText([&] {
            // Rounds and does not truncate, because the product can land just below the whole
            // number: 2899.9999 must give 2900.
            return Variant::currency(std::llround(sqlite3_column_double(stmt, column) * 10000.0));
        });
    case DataType::Single:
        return numberOrText([&] {
            return Variant::single(static_cast<float>(sqlite3_column_double(stmt, column)));
        });
    case DataType::Double:
        return numberOrText(
            [&] { return Variant::doubleValue(sqlite3_column_double(stmt, column)); });
    case DataType::Date:
        return numberOrText([&] { return Variant::date(sqlite3_column_double(stmt, column)); });
    case DataType::Text:
        return Variant::ownText(text());
    case DataType::Memo:
        return Variant::ownMemo(text());
    case DataType::Binary:
    case DataType::LongBinary: {
        // A blob of length zero comes back as a null pointer with a size of 0, which makes an
        // empty vector.
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
        int n = sqlite3_column_bytes(stmt, column);
        return Variant::binary(std::vector<std::uint8_t>(p, p + n));
    }
    }
    return {};
}

} // namespace tvx::dao::internal
