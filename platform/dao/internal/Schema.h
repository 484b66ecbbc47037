#pragma once
// What the layer knows of a table: its columns in creation order with their
// field types, read from the declared types the layer writes (TEXT(50),
// LONGTEXT, DATETIME ...; a database made by another program is read by its
// type affinities). Cached per connection until the schema cookie changes.

#include "platform/dao/Constants.h"
#include "platform/dao/FieldDef.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvx::dao::internal {

class Connection;

struct ColumnInfo {
    std::string name; // UTF-8
    std::string declaredType;
    DataType type = DataType::Text;
    int size = 0;
    bool rowidAlias = false; // INTEGER PRIMARY KEY
    bool autoIncrement = false;
    bool notNull = false;
    bool orderedText = false; // text kept in the archive's text order
};

struct TableInfo {
    std::string name;
    bool isView = false;
    bool hasRowid = true;
    std::vector<ColumnInfo> columns;
    const ColumnInfo* column(const std::string& name) const;
    int columnIndex(const std::string& name) const;
    const ColumnInfo* rowidColumn() const;
};

// The declared type that stores a field type, and back.
std::string declaredTypeOf(DataType type, int size);
DataType dataTypeOfDeclared(const std::string& declared, int* size);
int fixedSizeOf(DataType type);

// Compares names as the database engine does (ASCII letters without case).
bool sameName(const std::string& a, const std::string& b);
std::string quoteName(const std::string& name);

class SchemaCache {
  public:
    explicit SchemaCache(Connection& conn) : conn_(conn) {}
    // The table or view of that name, or nothing.
    const TableInfo* find(const std::string& name);
    // Every table of the program's (not the engine's or the layer's own).
    std::vector<std::string> tableNames();
    // Forget everything (after a layout change of our own).
    void invalidate();
    // Layouts with their stored properties, kept with the tables.
    std::map<std::string, std::vector<FieldDef>>& layouts() { return layouts_; }
    // Changes whenever the cache is dropped; caches built on it compare it.
    std::uint64_t epoch() const { return epoch_; }
    // Called before each operation: drops the cache when another
    // connection changed the layout.
    void revalidate();

  private:
    Connection& conn_;
    std::optional<int> version_;
    std::optional<unsigned int> dataVersion_;
    std::uint64_t epoch_ = 0;
    std::map<std::string, std::optional<TableInfo>> tables_; // key: upper-case ASCII
    std::map<std::string, std::vector<FieldDef>> layouts_;
};

} // namespace tvx::dao::internal
