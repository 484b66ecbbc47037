#pragma once
// Table layouts: the columns (in creation order, which `SELECT *` and the
// program's by-position reads rely on) and indexes of a table, and the calls
// that create tables and add columns and indexes to existing ones, as the
// layout upgrades of the archive need them.

#include "platform/dao/Constants.h"
#include "platform/dao/FieldDef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao {

namespace internal {
struct DatabaseImpl;
}

class TableDef {
  public:
    TableDef() = default;
    const std::string& Name() const { return name_; }
    const std::vector<FieldDef>& Fields() const { return fields_; }
    const std::vector<IndexDef>& Indexes() const { return indexes_; }
    // True once the table exists in its database.
    bool Attached() const { return attached_; }

    FieldDef CreateField(std::string_view name, DataType type, int size = 0) const;
    IndexDef CreateIndex(std::string_view name) const;
    // Fields.Append / Indexes.Append: on a table that exists, the column or
    // index is added to the database at once (a new column goes last).
    void AppendField(FieldDef field);
    void AppendIndex(IndexDef index);
    long long RecordCount() const;

  private:
    friend class Database;
    std::shared_ptr<internal::DatabaseImpl> db_;
    std::string name_;
    std::vector<FieldDef> fields_;
    std::vector<IndexDef> indexes_;
    bool attached_ = false;
};

} // namespace tvx::dao
