// A recordset: its checks, opening it on a table or a statement, cloning.

#include "platform/dao/internal/RecordsetImpl.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Layout.h"
#include "platform/dao/internal/Schema.h"

namespace tvx::dao::internal {

DatabaseImpl& RecordsetImpl::db() const {
    return *db_;
}

// Closing the database ends its recordsets as well, without their having to be told.
bool RecordsetImpl::isOpen() const {
    return !closed_ && db_ && db_->isOpen();
}

void RecordsetImpl::close() {
    closed_ = true;
    // Lets go of a forward-only recordset's statement at once instead of when the object dies.
    // Closing twice does no harm.
    stream_.reset();
}

void RecordsetImpl::check() const {
    if (!isOpen()) {
        throwJet(JetError::ObjectInvalid);
    }
}

void RecordsetImpl::requireCurrent() const {
    check();
    // Tested before the general case, so that the caller learns the record was deleted and not
    // merely that there is none.
    if (position_ == Position::Deleted) {
        throwJet(JetError::RecordDeleted);
    }
    if (position_ != Position::At || !current_) {
        throwJet(JetError::NoCurrentRecord);
    }
}

void RecordsetImpl::requireWritable() const {
    check();
    // Two hurdles: the recordset must be updatable, and then the database itself must accept
    // writes.
    if (!updatable()) {
        throwJet(JetError::ReadOnly);
    }
    db_->requireWritable();
}

// Builds fields_ from a prepared statement, which need not have been stepped. `firstItem` skips
// leading columns that are not fields, such as the rowid that describeSource() puts first. Without
// a table each field stays without a source and so cannot be written.
void RecordsetImpl::describeFields(sqlite3_stmt* stmt, int firstItem, const TableInfo* table) {
    fields_.clear();
    int count = sqlite3_column_count(stmt);
    std::vector<FieldDef> tableFields;
    if (table != nullptr) {
        tableFields = loadFields(*db_, table->name);
    }
    for (int i = firstItem; i < count; ++i) {
        FieldMeta f;
        const char* name = sqlite3_column_name(stmt, i);
        f.name = name != nullptr ? name : "";
        const char* decl = sqlite3_column_decltype(stmt, i);
        f.typeKnown = decl != nullptr;
        // SQLite declares no type for an expression. Text stands in for it, and materialize()
        // replaces it once it has seen a value.
        f.type = decl != nullptr ? dataTypeOfDeclared(decl, &f.size) : DataType::Text;
        if (!f.typeKnown) {
            f.size = 0;
        }
        const char* origin = sqlite3_column_origin_name(stmt, i);
        const char* originTable = sqlite3_column_table_name(stmt, i);
        // Only columns that come straight from the edited table can be written; those of a joined
        // table stay without one, and setValue() refuses them.
        if (table != nullptr && origin != nullptr && originTable != nullptr &&
            sameName(originTable, table->name)) {
            f.table = table->name;
            // The name in the table, which an alias hides: for "Name AS N" the program asks for N
            // while update() writes Name.
            f.column = origin;
            for (const FieldDef& def : tableFields) {
                if (sameName(def.name, origin)) {
                    f.allowZeroLength = def.allowZeroLength;
                    f.required = def.required;
                    f.autoIncrement = (def.attributes & FieldAttribute::AutoIncrement) != 0;
                }
            }
        }
        // Comes after the loop above, because the attributes depend on autoIncrement.
        f.attributes = attributesOf(f.type, f.autoIncrement);
        if (f.table.empty()) {
            f.attributes &= ~FieldAttribute::Updatable;
        }
        fields_.push_back(std::move(f));
    }
}

// The layout of an ordered source, looked up once per schema.
void RecordsetImpl::describeSource(const TableInfo* table) {
    // LIMIT 0 yields the columns without reading a row. The rowid comes first, as column 0, so the
    // fields start at 1.
    std::string sql = "SELECT " + rowid_ + ", " + items_ + " FROM " + source_ + " LIMIT 0";
    DatabaseImpl& db = *db_;
    // A changed schema may have altered any layout, so all of them are dropped together.
    if (db.fieldLayoutsEpoch != db.schema->epoch()) {
        db.fieldLayouts.clear();
        db.fieldLayoutsEpoch = db.schema->epoch();
    }
    if (auto it = db.fieldLayouts.find(sql); it != db.fieldLayouts.end()) {
        fields_ = it->second;
    } else {
        Statement s = db.connection().prepare(sql);
        describeFields(s.get(), 1, table);
        db.fieldLayouts[sql] = fields_;
    }
    // Runs for a cached layout too; the cache holds the fields as they were before this step.
    placeSortKey();
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::openTable(std::shared_ptr<DatabaseImpl> db,
                                                        const TableInfo& table, bool readOnly) {
    // Rows are ordered and found again by rowid, so a table declared WITHOUT ROWID cannot be
    // opened this way.
    if (!table.hasRowid) {
        throwJet(JetError::OperationNotSupported);
    }
    std::shared_ptr<RecordsetImpl> rs(new RecordsetImpl());
    rs->db_ = std::move(db);
    rs->type_ = RecordsetType::Table;
    rs->readOnly_ = readOnly || rs->db_->readOnly;
    rs->table_ = table.name;
    rs->source_ = quoteName(table.name);
    rs->rowid_ = quoteName(table.name) + ".rowid";
    rs->items_ = "*";
    // Ordered by rowid alone, which is unique and so needs no further term to settle ties.
    rs->terms_ = {{rs->rowid_, false}};
    rs->describeSource(&table);
    rs->moveFirstOrEmpty();
    return rs;
}

// Picks one of three ways to hold the result: a forward-only recordset steps a live statement, a
// query that can be paged is read through its ordered source, and anything else is read into
// memory whole.
std::shared_ptr<RecordsetImpl> RecordsetImpl::openQuery(std::shared_ptr<DatabaseImpl> db,
                                                        std::shared_ptr<const Translation> query,
                                                        RecordsetType type, bool readOnly) {
    std::shared_ptr<RecordsetImpl> rs(new RecordsetImpl());
    rs->db_ = std::move(db);
    rs->query_ = std::move(query);
    rs->type_ = type;
    // Snapshots and forward-only recordsets are read-only whatever the caller asked for.
    rs->readOnly_ = readOnly || rs->db_->readOnly || type == RecordsetType::Snapshot ||
                    type == RecordsetType::ForwardOnly;
    rs->paramCount_ = static_cast<int>(rs->query_->params.size());
    if (type == RecordsetType::ForwardOnly) {
        rs->openStream();
    } else if (rs->query_->paged) {
        const PagedQuery& q = *rs->query_->paged;
        rs->table_ = q.table;
        rs->source_ = q.source;
        rs->rowid_ = q.rowid;
        rs->items_ = q.items;
        rs->where_ = q.where;
        rs->terms_ = q.order;
        // Rows with equal sort values have no fixed order among themselves. The rowid as last term
        // gives each its own place, so none is skipped or repeated when reading resumes after a
        // given row.
        if (!q.orderIsUnique) {
            rs->terms_.push_back({q.rowid, false});
        }
        rs->describeSource(rs->db_->schema->find(q.table));
        rs->moveFirstOrEmpty();
    } else {
        rs->materialized_ = true;
        rs->materialize();
    }
    return rs;
}

// Reads the whole result into memory and stands on its first row. Memory grows with the result,
// but moving about needs no further query.
void RecordsetImpl::materialize() {
    Connection& conn = db_->connection();
    Statement s = conn.prepare(query_->sql);
    db_->bindParams(s.get(), query_->params);
    describeFields(s.get(), 0, nullptr);
    auto rows = std::make_shared<std::vector<Row>>();
    RowBuffers buffers(fields_.size(), SIZE_MAX);
    while (s.step()) {
        Row r;
        // The key is the row's position, counted from 0, and not a rowid; it must not be used to
        // look a row up in a table.
        r.key = static_cast<sqlite3_int64>(rows->size());
        r.values.startIn(buffers.next());
        r.values.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            r.values.append(s.get(), static_cast<int>(i), fields_[i].type, fields_[i].typeKnown);
        }
        rows->push_back(std::move(r));
    }
    // Fields of expressions take the kind of their first value.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].typeKnown) {
            // Looks for the first value that is not null: for null, null, 5 the field becomes
            // Long. A column of nothing but nulls keeps Text.
            for (const Row& r : *rows) {
                if (r.values.isNull(i)) {
                    continue;
                }
                switch (r.values.kind(i)) {
                case VarType::Long:
                    fields_[i].type = DataType::Long;
                    break;
                case VarType::Double:
                    fields_[i].type = DataType::Double;
                    break;
                case VarType::Binary:
                    fields_[i].type = DataType::LongBinary;
                    break;
                default:
                    fields_[i].type = DataType::Text;
                    break;
                }
                // Leaves the loop over the rows; the breaks above only leave the switch.
                break;
            }
            fields_[i].size = fixedSizeOf(fields_[i].type);
        }
    }
    rows_ = std::move(rows);
    empty_ = rows_->empty();
    rowIndex_ = empty_ ? -1 : 0;
    position_ = empty_ ? Position::Before : Position::At;
    current_.reset();
    if (!empty_) {
        current_ = (*rows_)[0];
    }
}

void RecordsetImpl::openStream() {
    Connection& conn = db_->connection();
    stream_ = std::make_shared<Statement>(conn.prepareOwned(query_->sql));
    db_->bindParams(stream_->get(), query_->params);
    describeFields(stream_->get(), 0, nullptr);
    // Takes the first row straight away, since only a step can tell whether there is one.
    stepStream();
    empty_ = position_ != Position::At;
    if (empty_) {
        // stepStream() leaves an exhausted statement at After, but an empty result stands at
        // Before, as in materialize().
        position_ = Position::Before;
    }
}

void RecordsetImpl::stepStream() {
    if (stream_->step()) {
        position_ = Position::At;
        // The row is the statement's; the current row only marks it.
        current_ = Row{};
        return;
    }
    position_ = Position::After;
    current_.reset();
    // An empty statement takes the finished one's place, which releases it while stream_ stays
    // non-null and still marks this as a stream.
    stream_ = std::make_shared<Statement>(Statement(db_->connection(), nullptr, true));
}

void RecordsetImpl::requireScrollable() const {
    if (type_ == RecordsetType::ForwardOnly) {
        throwJet(JetError::OperationNotSupported);
    }
}

// The clone shares the database, the query and any rows in memory, but has its own cursor, which
// stands nowhere until it is moved, and no pending edit.
std::shared_ptr<RecordsetImpl> RecordsetImpl::clone() const {
    check();
    requireScrollable();
    std::shared_ptr<RecordsetImpl> rs(new RecordsetImpl(*this));
    rs->position_ = Position::None;
    rs->current_.reset();
    rs->ahead_.clear();
    rs->behind_.clear();
    rs->rowIndex_ = -1;
    rs->editMode_ = EditMode::None;
    rs->editValues_.clear();
    rs->reservedKey_.reset();
    rs->noMatch_ = false;
    // This and the next line clear the copy only; the test below reads the original's own flag.
    rs->firstBatchIntact_ = false;
    rs->firstRows_.reset();
    const std::uint64_t generation = db_->connection().generation();
    // Saves the clone a query for its first rows. That is right only while this recordset still
    // stands on its first row with the first batch whole, and while the connection's generation
    // shows no change since the rows were read.
    if (!materialized_ && firstBatchIntact_ && position_ == Position::At && current_ &&
        bufferGeneration_ == generation) {
        auto first = std::make_shared<FirstRows>();
        first->generation = generation;
        first->rows.reserve(ahead_.size() + 1);
        // The current row is not part of ahead_, so it goes in first: with three rows ahead the
        // clone receives four, in order.
        first->rows.push_back(*current_);
        first->rows.insert(first->rows.end(), ahead_.begin(), ahead_.end());
        rs->firstRows_ = std::move(first);
    }
    return rs;
}

// Gives either a known count or the SQL and parameters to find it; it runs nothing itself.
RecordsetImpl::CountStatement RecordsetImpl::countStatement() const {
    check();
    CountStatement out;
    if (materialized_) {
        out.known = static_cast<long long>(rows_->size());
        return out;
    }
    if (query_) {
        out.params = query_->params;
    }
    if (stream_ || source_.empty()) {
        // Wraps the whole query, so that its own grouping or limit still shapes the count. A table
        // recordset has no query_, but it has a source_ and does not come here.
        out.sql = "SELECT count(*) FROM (" + query_->sql + ")";
        return out;
    }
    // Leaves out the order and the items, which do not affect the number of rows.
    out.sql = "SELECT count(*) FROM " + source_ + (where_.empty() ? "" : " WHERE " + where_);
    return out;
}

} // namespace tvx::dao::internal
