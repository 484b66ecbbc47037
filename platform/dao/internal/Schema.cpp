#include "platform/dao/internal/Schema.h"

#include "platform/dao/internal/Collation.h"
#include "platform/dao/internal/Connection.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tvx::dao::internal {
namespace {

std::string upperAscii(std::string s) {
    for (char& c : s) {
        // The cast to unsigned char is needed: toupper is undefined for negative values, which
        // bytes of UTF-8 text can be.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string columnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    // Null reads as an empty string, since a std::string can't be made from a null pointer.
    return p == nullptr ? std::string() : std::string(p);
}

} // namespace

bool sameName(const std::string& a, const std::string& b) {
    // Only ASCII letters are compared without regard to case, as in SQLite's own names: "Name"
    // equals "NAME", but "É" and "é" differ.
    return a.size() == b.size() && sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out.push_back(c);
        // A quote inside the name is doubled, or it would end the identifier early: a"b becomes
        // "a""b".
        if (c == '"') {
            out.push_back('"');
        }
    }
    out.push_back('"');
    return out;
}

const ColumnInfo* TableInfo::column(const std::string& n) const {
    int i = columnIndex(n);
    // The pointer leads into columns and lasts only as long as that vector is unchanged.
    return i < 0 ? nullptr : &columns[static_cast<std::size_t>(i)];
}

int TableInfo::columnIndex(const std::string& n) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (sameName(columns[i].name, n)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const ColumnInfo* TableInfo::rowidColumn() const {
    for (const auto& c : columns) {
        if (c.rowidAlias) {
            return &c;
        }
    }
    return nullptr;
}

// Bytes of a value of the type; 0 stands for types without a fixed size.
int fixedSizeOf(DataType type) {
    switch (type) {
    case DataType::Boolean:
        return 1;
    case DataType::Byte:
        return 1;
    case DataType::Integer:
        return 2;
    case DataType::Long:
        return 4;
    case DataType::Currency:
        return 8;
    case DataType::Single:
        return 4;
    case DataType::Double:
        return 8;
    case DataType::Date:
        return 8;
    default:
        return 0;
    }
}

// dataTypeOfDeclared reads these names back, so the two lists must agree: a Text of size 50
// becomes TEXT(50) and returns as Text with size 50. A size of 0 or less becomes 255.
std::string declaredTypeOf(DataType type, int size) {
    switch (type) {
    case DataType::Boolean:
        return "BIT";
    case DataType::Byte:
        return "BYTE";
    case DataType::Integer:
        return "SMALLINT";
    case DataType::Long:
        // This exact word also matters to find, which takes a sole primary key as the rowid only
        // if it is declared INTEGER.
        return "INTEGER";
    case DataType::Currency:
        return "CURRENCY";
    case DataType::Single:
        return "REAL";
    case DataType::Double:
        return "DOUBLE";
    case DataType::Date:
        return "DATETIME";
    case DataType::Binary:
        return "BINARY(" + std::to_string(size > 0 ? size : 255) + ")";
    case DataType::Text:
        return "TEXT(" + std::to_string(size > 0 ? size : 255) + ")";
    case DataType::LongBinary:
        return "LONGBINARY";
    case DataType::Memo:
        return "LONGTEXT";
    }
    return "TEXT(255)";
}

DataType dataTypeOfDeclared(const std::string& declared, int* size) {
    std::string d = upperAscii(declared);
    int n = 0;
    if (auto open = d.find('('); open != std::string::npos) {
        // atoi stops at the first character that isn't a digit: DECIMAL(10,2) gives 10, and the
        // name left over is DECIMAL.
        n = std::atoi(d.c_str() + open + 1);
        d = d.substr(0, open);
    }
    // Drops the space before a parenthesis, so "TEXT (50)" is found as TEXT.
    while (!d.empty() && d.back() == ' ') {
        d.pop_back();
    }
    struct Named {
        const char* name;
        DataType type;
    };
    static const Named names[] = {
        {"BIT", DataType::Boolean},           {"BYTE", DataType::Byte},
        {"SMALLINT", DataType::Integer},      {"INTEGER", DataType::Long},
        {"CURRENCY", DataType::Currency},     {"REAL", DataType::Single},
        {"DOUBLE", DataType::Double},         {"DATETIME", DataType::Date},
        {"BINARY", DataType::Binary},         {"TEXT", DataType::Text},
        {"LONGBINARY", DataType::LongBinary}, {"LONGTEXT", DataType::Memo},
    };
    DataType type = DataType::Double;
    bool known = false;
    // These names must match whole; matching by part of the name comes only after this fails.
    for (const auto& nm : names) {
        if (d == nm.name) {
            type = nm.type;
            known = true;
        }
    }
    if (!known) {
        // A layout of another program: go by SQLite's affinity rules.
        if (d.find("INT") != std::string::npos) {
            // Tested first, as SQLite does, so a type with INT anywhere in it, such as BIGINT, is
            // a Long.
            type = DataType::Long;
        } else if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
                   d.find("TEXT") != std::string::npos) {
            // The length decides: VARCHAR(40) is Text, while VARCHAR(1000) and a plain CLOB are
            // Memo.
            type = n > 0 && n <= 255 ? DataType::Text : DataType::Memo;
        } else if (d.empty() || d.find("BLOB") != std::string::npos) {
            type = DataType::LongBinary;
        } else {
            type = DataType::Double;
        }
    }
    // Only Text and Binary take the declared size, 255 without one; other types get their fixed
    // size, which is 0 for Memo and LongBinary.
    if (size != nullptr) {
        *size = (type == DataType::Text || type == DataType::Binary) ? (n > 0 ? n : 255)
                                                                     : fixedSizeOf(type);
    }
    return type;
}

// Clearing both versions makes the next revalidate read the schema cookie instead of taking its
// shortcut.
void SchemaCache::invalidate() {
    conn_.layoutChanged();
    ++epoch_;
    tables_.clear();
    layouts_.clear();
    version_.reset();
    dataVersion_.reset();
}

void SchemaCache::revalidate() {
    // The data version the pager saw last costs no file access; only when
    // it moved (a commit here or elsewhere) is the schema cookie read.
    unsigned int dataVersion = 0;
    if (sqlite3_file_control(conn_.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) ==
            SQLITE_OK &&
        version_ && dataVersion_ && *dataVersion_ == dataVersion) {
        return;
    }
    dataVersion_ = dataVersion;
    int v = conn_.schemaVersion();
    // Data can change without the layout: then the cookie is the same and the cached tables stay.
    if (!version_ || *version_ != v) {
        invalidate();
        // Set after invalidate, which clears it.
        version_ = v;
    }
}

const TableInfo* SchemaCache::find(const std::string& name) {
    std::string key = upperAscii(name);
    if (auto it = tables_.find(key); it != tables_.end()) {
        // An entry without a value means the name was looked up and doesn't exist, so no query is
        // repeated for it.
        return it->second ? &*it->second : nullptr;
    }
    std::optional<TableInfo> info;
    {
        Statement s = conn_.prepare(
            "SELECT name, type FROM sqlite_schema WHERE type IN ('table','view') AND name = ?1 "
            "COLLATE NOCASE");
        sqlite3_bind_text(s.get(), 1, name.c_str(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        if (s.step()) {
            info.emplace();
            info->name = columnText(s.get(), 0);
            info->isView = columnText(s.get(), 1) == "view";
        }
    }
    if (info) {
        if (!info->isView) {
            // This comparison is case-sensitive, so it uses the name as the schema spells it, not
            // as the caller did.
            Statement s = conn_.prepare("SELECT sql FROM sqlite_schema WHERE name = ?1");
            sqlite3_bind_text(s.get(), 1, info->name.c_str(), -1, SQLITE_TRANSIENT);
            if (s.step()) {
                std::string sql = upperAscii(columnText(s.get(), 0));
                info->hasRowid = sql.find("WITHOUT ROWID") == std::string::npos;
            }
        } else {
            info->hasRowid = false;
        }
        // hidden = 0 leaves out generated columns and the hidden columns of virtual tables.
        Statement s =
            conn_.prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_xinfo(?1) "
                          "WHERE hidden = 0 ORDER BY cid");
        sqlite3_bind_text(s.get(), 1, info->name.c_str(), -1, SQLITE_TRANSIENT);
        int pkCount = 0;
        while (s.step()) {
            ColumnInfo c;
            c.name = columnText(s.get(), 0);
            c.declaredType = columnText(s.get(), 1);
            c.type = dataTypeOfDeclared(c.declaredType, &c.size);
            c.notNull = sqlite3_column_int(s.get(), 2) != 0;
            int pk = sqlite3_column_int(s.get(), 3);
            pkCount += pk > 0 ? 1 : 0;
            // SQLite makes a primary key the rowid only if its type is exactly INTEGER: a key
            // declared INT has the type Long here but is no alias.
            c.rowidAlias = pk == 1 && upperAscii(c.declaredType) == "INTEGER";
            info->columns.push_back(std::move(c));
        }
        // In a key of two columns the first has pk 1 and may have passed the test above, yet
        // neither is the rowid. The same goes for a table without a rowid.
        if (pkCount != 1 || !info->hasRowid) {
            for (auto& c : info->columns) {
                c.rowidAlias = false;
            }
        }
        for (auto& c : info->columns) {
            const char* collation = nullptr;
            int autoinc = 0;
            // For a view this call fails, and the columns keep the defaults of these two fields.
            if (sqlite3_table_column_metadata(conn_.handle(), nullptr, info->name.c_str(),
                                              c.name.c_str(), nullptr, &collation, nullptr, nullptr,
                                              &autoinc) == SQLITE_OK) {
                c.autoIncrement = autoinc != 0 && c.rowidAlias;
                // True only if the column itself sorts by this layer's collation.
                c.orderedText =
                    collation != nullptr && sqlite3_stricmp(collation, kCollationName) == 0;
            }
        }
    }
    // Stored even when nothing was found, which is what lets the lookup above answer for missing
    // names.
    auto [it, ok] = tables_.emplace(key, std::move(info));
    return it->second ? &*it->second : nullptr;
}

std::vector<std::string> SchemaCache::tableNames() {
    std::vector<std::string> names;
    // The underscore is escaped because LIKE takes it for any character: without that, a table
    // named tvxdata would be left out along with the tvx_ tables.
    Statement s =
        conn_.prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT "
                      "LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'tvx\\_%' ESCAPE '\\'");
    while (s.step()) {
        names.push_back(columnText(s.get(), 0));
    }
    // Sorted without regard to ASCII case, so "apple" comes before "Banana".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return sqlite3_stricmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

} // namespace tvx::dao::internal
