#include "platform/dao/internal/RecordsetImpl.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/Collation.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Layout.h"
#include "platform/dao/internal/OleDate.h"
#include "platform/dao/internal/Schema.h"

#include <cmath>
#include <limits>

namespace tvx::dao::internal {
namespace {

// A screenful of a hit list: the first batch is what a grid shows at once.
constexpr std::size_t kFirstBatch = 50;
constexpr std::size_t kLargestBatch = 1024;
constexpr std::size_t kKeptBehind = 256;

SqlValue copyValue(sqlite3_stmt* s, int i) {
    SqlValue v;
    v.type = sqlite3_column_type(s, i);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(s, i);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(s, i);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        v.bytes.assign(p == nullptr ? "" : p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        break;
    }
    default:
        break;
    }
    return v;
}

void bindValue(sqlite3_stmt* s, int i, const SqlValue& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(s, i, v.integer);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(s, i, v.real);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(s, i);
        break;
    }
}

int attributesOf(DataType t, bool autoIncrement) {
    bool variable = t == DataType::Text || t == DataType::Memo || t == DataType::Binary ||
                    t == DataType::LongBinary;
    return (variable ? FieldAttribute::Variable : FieldAttribute::Fixed) |
           (autoIncrement ? FieldAttribute::AutoIncrement : FieldAttribute::Updatable);
}

// Converts a value to what a field of `type` stores.
Variant convertForField(const FieldMeta& f, const Variant& v) {
    if (v.isNull()) {
        return v;
    }
    switch (f.type) {
    case DataType::Boolean:
        return Variant::boolean(v.toBool());
    case DataType::Byte: {
        auto n = v.toLong();
        if (n < 0 || n > 255) {
            throwJet(JetError::NumericOverflow);
        }
        return Variant::integer(static_cast<std::int16_t>(n));
    }
    case DataType::Integer: {
        auto n = v.toLong();
        if (n < std::numeric_limits<std::int16_t>::min() ||
            n > std::numeric_limits<std::int16_t>::max()) {
            throwJet(JetError::NumericOverflow);
        }
        return Variant::integer(static_cast<std::int16_t>(n));
    }
    case DataType::Long:
        return Variant::longValue(v.toLong());
    case DataType::Currency:
        return v.type() == VarType::Currency
                   ? v
                   : Variant::currency(std::llround(v.toDouble() * 10000.0));
    case DataType::Single:
        return Variant::single(static_cast<float>(v.toDouble()));
    case DataType::Double:
        return Variant::doubleValue(v.toDouble());
    case DataType::Date:
        if (v.isText()) {
            if (auto d = parseDateLiteral(v.rawText())) {
                return Variant::date(*d);
            }
        }
        return Variant::date(v.toDouble());
    case DataType::Text:
    case DataType::Memo: {
        std::string text = v.toText();
        if (f.type == DataType::Text && f.size > 0 && static_cast<int>(text.size()) > f.size) {
            throwJet(JetError::FieldTooSmall);
        }
        return f.type == DataType::Memo ? Variant::memo(text) : Variant::text(text);
    }
    case DataType::Binary:
    case DataType::LongBinary:
        if (v.type() == VarType::Binary) {
            return v;
        }
        {
            std::string s = v.toText();
            return Variant::binary(std::vector<std::uint8_t>(s.begin(), s.end()));
        }
    }
    return v;
}

} // namespace

DatabaseImpl& RecordsetImpl::db() const {
    return *db_;
}

bool RecordsetImpl::isOpen() const {
    return !closed_ && db_ && db_->isOpen();
}

void RecordsetImpl::check() const {
    if (!isOpen()) {
        throwJet(JetError::ObjectInvalid);
    }
}

void RecordsetImpl::requireCurrent() const {
    check();
    if (position_ == Position::Deleted) {
        throwJet(JetError::RecordDeleted);
    }
    if (position_ != Position::At || !current_) {
        throwJet(JetError::NoCurrentRecord);
    }
}

void RecordsetImpl::requireWritable() const {
    check();
    if (!updatable()) {
        throwJet(JetError::ReadOnly);
    }
    db_->requireWritable();
}

// ---- opening ----------------------------------------------------------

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
        f.type = decl != nullptr ? dataTypeOfDeclared(decl, &f.size) : DataType::Text;
        if (!f.typeKnown) {
            f.size = 0;
        }
        const char* origin = sqlite3_column_origin_name(stmt, i);
        const char* originTable = sqlite3_column_table_name(stmt, i);
        if (table != nullptr && origin != nullptr && originTable != nullptr &&
            sameName(originTable, table->name)) {
            f.table = table->name;
            f.column = origin;
            for (const FieldDef& def : tableFields) {
                if (sameName(def.name, origin)) {
                    f.allowZeroLength = def.allowZeroLength;
                    f.required = def.required;
                    f.autoIncrement = (def.attributes & FieldAttribute::AutoIncrement) != 0;
                }
            }
        }
        f.attributes = attributesOf(f.type, f.autoIncrement);
        if (f.table.empty()) {
            f.attributes &= ~FieldAttribute::Updatable;
        }
        fields_.push_back(std::move(f));
    }
}

// The layout of an ordered source, looked up once per schema.
void RecordsetImpl::describeSource(const TableInfo* table) {
    std::string sql = "SELECT " + columnsSql() + " FROM " + source_ + " LIMIT 0";
    DatabaseImpl& db = *db_;
    if (db.fieldLayoutsEpoch != db.schema->epoch()) {
        db.fieldLayouts.clear();
        db.fieldLayoutsEpoch = db.schema->epoch();
    }
    if (auto it = db.fieldLayouts.find(sql); it != db.fieldLayouts.end()) {
        fields_ = it->second;
        return;
    }
    Statement s = db.connection().prepare(sql);
    describeFields(s.get(), 1 + static_cast<int>(terms_.size()), table);
    db.fieldLayouts[sql] = fields_;
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::openTable(std::shared_ptr<DatabaseImpl> db,
                                                        const TableInfo& table, bool readOnly) {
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
    rs->terms_ = {{rs->rowid_, false}};
    rs->describeSource(&table);
    rs->moveFirstOrEmpty();
    return rs;
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::openQuery(std::shared_ptr<DatabaseImpl> db,
                                                        std::shared_ptr<const Translation> query,
                                                        RecordsetType type, bool readOnly) {
    std::shared_ptr<RecordsetImpl> rs(new RecordsetImpl());
    rs->db_ = std::move(db);
    rs->query_ = std::move(query);
    rs->type_ = type;
    rs->readOnly_ = readOnly || rs->db_->readOnly || type == RecordsetType::Snapshot ||
                    type == RecordsetType::ForwardOnly;
    rs->paramCount_ = static_cast<int>(rs->query_->params.size());
    if (rs->query_->paged) {
        const PagedQuery& q = *rs->query_->paged;
        rs->table_ = q.table;
        rs->source_ = q.source;
        rs->rowid_ = q.rowid;
        rs->items_ = q.items;
        rs->where_ = q.where;
        rs->terms_ = q.order;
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

void RecordsetImpl::materialize() {
    Connection& conn = db_->connection();
    Statement s = conn.prepare(query_->sql);
    db_->bindParams(s.get(), query_->params);
    describeFields(s.get(), 0, nullptr);
    auto rows = std::make_shared<std::vector<Row>>();
    while (s.step()) {
        Row r;
        r.key = static_cast<sqlite3_int64>(rows->size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            r.values.push_back(variantFromColumn(s.get(), static_cast<int>(i), fields_[i].type,
                                                 fields_[i].typeKnown, db_->codec));
        }
        rows->push_back(std::move(r));
    }
    // Fields of expressions take the kind of their first value.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].typeKnown) {
            for (const Row& r : *rows) {
                if (r.values[i].isNull()) {
                    continue;
                }
                switch (r.values[i].type()) {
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

std::shared_ptr<RecordsetImpl> RecordsetImpl::clone() const {
    check();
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
    return rs;
}

// ---- reading the ordered source ---------------------------------------

std::string RecordsetImpl::columnsSql() const {
    std::string cols = rowid_;
    for (const auto& t : terms_) {
        cols += ", " + t.sql;
    }
    return cols + ", " + items_;
}

std::string RecordsetImpl::orderSql(bool reversed) const {
    std::string out;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        bool desc = terms_[i].descending != reversed;
        out += (i > 0 ? ", " : "") + terms_[i].sql + (desc ? " DESC" : "");
    }
    return out;
}

// Rows after (forward) or before (backward) `key` in the order: the
// comparison of sort keys written out term by term, Nulls first in an
// ascending term as SQLite sorts them.
std::string RecordsetImpl::keyPredicate(const std::vector<SqlValue>& key, bool forward,
                                        bool orEqual, int firstParam,
                                        std::vector<const SqlValue*>& binds,
                                        std::size_t termCount) const {
    auto param = [&](const SqlValue& v) {
        binds.push_back(&v);
        return "?" + std::to_string(firstParam + static_cast<int>(binds.size()) - 1);
    };
    auto equal = [&](std::size_t i) {
        const SqlValue& v = key[i];
        return v.type == SQLITE_NULL ? terms_[i].sql + " IS NULL"
                                     : terms_[i].sql + " = " + param(v);
    };
    auto beyond = [&](std::size_t i) -> std::string {
        const SqlValue& v = key[i];
        bool greater = forward != terms_[i].descending; // greater in value
        const std::string& t = terms_[i].sql;
        if (v.type == SQLITE_NULL) {
            return greater ? t + " IS NOT NULL" : "0";
        }
        return greater ? t + " > " + param(v)
                       : "(" + t + " < " + param(v) + " OR " + t + " IS NULL)";
    };
    std::string out = "(";
    // A plain range on the first term lets SQLite start inside its index.
    if (forward && !terms_[0].descending && key[0].type != SQLITE_NULL) {
        out += terms_[0].sql + " >= " + param(key[0]) + " AND (";
    } else {
        out += "(";
    }
    for (std::size_t i = 0; i < termCount; ++i) {
        out += i > 0 ? " OR (" : "(";
        for (std::size_t j = 0; j < i; ++j) {
            out += equal(j) + " AND ";
        }
        out += beyond(i) + ")";
    }
    if (orEqual) {
        out += " OR (";
        for (std::size_t j = 0; j < termCount; ++j) {
            out += (j > 0 ? " AND " : "") + equal(j);
        }
        out += ")";
    }
    return out + "))";
}

void RecordsetImpl::bindQuery(sqlite3_stmt* stmt) const {
    if (query_) {
        db_->bindParams(stmt, query_->params);
    }
}

Row RecordsetImpl::readRow(sqlite3_stmt* s) const {
    Row r;
    r.key = sqlite3_column_int64(s, 0);
    int t = static_cast<int>(terms_.size());
    for (int i = 0; i < t; ++i) {
        r.sortKey.push_back(copyValue(s, 1 + i));
    }
    r.values.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        r.values.push_back(variantFromColumn(s, 1 + t + static_cast<int>(i), fields_[i].type,
                                             fields_[i].typeKnown, db_->codec));
    }
    return r;
}

std::vector<Row> RecordsetImpl::fetch(const Row* from, bool forward, std::size_t limit,
                                      const std::string& extraCondition,
                                      const std::vector<Variant>* extraValues) {
    std::vector<const SqlValue*> binds;
    int next = paramCount_ + 1;
    std::string conditions = where_;
    auto add = [&](const std::string& c) {
        conditions = conditions.empty() ? c : "(" + conditions + ") AND " + c;
    };
    if (!extraCondition.empty()) {
        add(extraCondition);
        next += extraValues != nullptr ? static_cast<int>(extraValues->size()) : 0;
    }
    if (from != nullptr) {
        add(keyPredicate(from->sortKey, forward, false, next, binds, terms_.size()));
    }
    std::string sql = "SELECT " + columnsSql() + " FROM " + source_;
    if (!conditions.empty()) {
        sql += " WHERE " + conditions;
    }
    sql += " ORDER BY " + orderSql(!forward) + " LIMIT " + std::to_string(limit);
    Statement s = db_->connection().prepare(sql);
    bindQuery(s.get());
    if (extraValues != nullptr) {
        for (std::size_t i = 0; i < extraValues->size(); ++i) {
            db_->bindVariant(s.get(), paramCount_ + 1 + static_cast<int>(i), (*extraValues)[i]);
        }
    }
    for (std::size_t i = 0; i < binds.size(); ++i) {
        bindValue(s.get(), next + static_cast<int>(i), *binds[i]);
    }
    std::vector<Row> rows;
    while (rows.size() < limit && s.step()) {
        rows.push_back(readRow(s.get()));
    }
    return rows;
}

std::optional<Row> RecordsetImpl::fetchByKey(sqlite3_int64 key) {
    Statement s =
        db_->connection().prepare("SELECT " + columnsSql() + " FROM " + source_ + " WHERE " +
                                  rowid_ + " = ?" + std::to_string(paramCount_ + 1));
    bindQuery(s.get());
    sqlite3_bind_int64(s.get(), paramCount_ + 1, key);
    if (!s.step()) {
        return std::nullopt;
    }
    return readRow(s.get());
}

// Rows read ahead are dropped once the database was written or idled.
void RecordsetImpl::freshen() {
    if (bufferGeneration_ != db_->connection().generation()) {
        ahead_.clear();
        behind_.clear();
        bufferGeneration_ = db_->connection().generation();
    }
}

void RecordsetImpl::setCurrent(Row row) {
    current_ = std::move(row);
    position_ = Position::At;
    empty_ = false;
}

// ---- moving -------------------------------------------------------------

bool RecordsetImpl::eof() const {
    return empty_ || position_ == Position::After;
}
bool RecordsetImpl::bof() const {
    return empty_ || position_ == Position::Before;
}

void RecordsetImpl::moveFirstOrEmpty() {
    noMatch_ = false;
    if (materialized_) {
        empty_ = rows_->empty();
        rowIndex_ = empty_ ? -1 : 0;
        position_ = empty_ ? Position::Before : Position::At;
        if (!empty_) {
            current_ = (*rows_)[0];
        }
        return;
    }
    freshen();
    batch_ = kFirstBatch;
    // One row more than the first batch: a client that shows the first rows
    // and steps past the last of them learns whether more follow without
    // running the statement again.
    std::vector<Row> rows = fetch(nullptr, true, batch_ + 1);
    ahead_.clear();
    behind_.clear();
    if (rows.empty()) {
        empty_ = true;
        position_ = Position::Before;
        current_.reset();
        return;
    }
    setCurrent(std::move(rows[0]));
    ahead_.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
}

void RecordsetImpl::moveFirst() {
    check();
    cancelUpdate();
    moveFirstOrEmpty();
    if (empty_) {
        throwJet(JetError::NoCurrentRecord);
    }
}

void RecordsetImpl::moveLast() {
    check();
    cancelUpdate();
    noMatch_ = false;
    if (materialized_) {
        if (rows_->empty()) {
            throwJet(JetError::NoCurrentRecord);
        }
        rowIndex_ = static_cast<long long>(rows_->size()) - 1;
        current_ = rows_->back();
        position_ = Position::At;
        return;
    }
    freshen();
    batch_ = kFirstBatch;
    std::vector<Row> rows = fetch(nullptr, false, batch_);
    ahead_.clear();
    behind_.clear();
    if (rows.empty()) {
        empty_ = true;
        position_ = Position::After;
        throwJet(JetError::NoCurrentRecord);
    }
    setCurrent(std::move(rows[0]));
    behind_.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
}

void RecordsetImpl::moveNext() {
    check();
    cancelUpdate();
    noMatch_ = false;
    if (position_ == Position::After || position_ == Position::None || empty_) {
        throwJet(JetError::NoCurrentRecord);
    }
    if (materialized_) {
        if (position_ == Position::Before) {
            rowIndex_ = -1;
        }
        if (++rowIndex_ >= static_cast<long long>(rows_->size())) {
            rowIndex_ = static_cast<long long>(rows_->size());
            position_ = Position::After;
            current_.reset();
        } else {
            current_ = (*rows_)[static_cast<std::size_t>(rowIndex_)];
            position_ = Position::At;
        }
        return;
    }
    if (position_ == Position::Before) {
        moveFirstOrEmpty();
        return;
    }
    freshen();
    if (ahead_.empty()) {
        batch_ = std::min(std::max(batch_ * 2, kFirstBatch), kLargestBatch);
        std::vector<Row> rows = fetch(&*current_, true, batch_);
        ahead_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    if (ahead_.empty()) {
        behind_.push_front(std::move(*current_));
        current_.reset();
        position_ = Position::After;
        return;
    }
    if (position_ == Position::At) {
        behind_.push_front(std::move(*current_));
        if (behind_.size() > kKeptBehind) {
            behind_.pop_back();
        }
    } else {
        behind_.clear();
    }
    setCurrent(std::move(ahead_.front()));
    ahead_.pop_front();
}

void RecordsetImpl::movePrevious() {
    check();
    cancelUpdate();
    noMatch_ = false;
    if (position_ == Position::Before || position_ == Position::None || empty_) {
        throwJet(JetError::NoCurrentRecord);
    }
    if (materialized_) {
        if (position_ == Position::After) {
            rowIndex_ = static_cast<long long>(rows_->size());
        }
        if (--rowIndex_ < 0) {
            rowIndex_ = -1;
            position_ = Position::Before;
            current_.reset();
        } else {
            current_ = (*rows_)[static_cast<std::size_t>(rowIndex_)];
            position_ = Position::At;
        }
        return;
    }
    if (position_ == Position::After && !current_ && behind_.empty()) {
        moveLast();
        return;
    }
    freshen();
    if (position_ == Position::After && !behind_.empty()) {
        setCurrent(std::move(behind_.front()));
        behind_.pop_front();
        return;
    }
    if (behind_.empty()) {
        batch_ = std::min(std::max(batch_ * 2, kFirstBatch), kLargestBatch);
        std::vector<Row> rows = fetch(&*current_, false, batch_);
        behind_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    if (behind_.empty()) {
        if (position_ == Position::At) {
            ahead_.push_front(std::move(*current_));
        }
        current_.reset();
        position_ = Position::Before;
        return;
    }
    if (position_ == Position::At) {
        ahead_.push_front(std::move(*current_));
        if (ahead_.size() > kLargestBatch) {
            ahead_.pop_back();
        }
    } else {
        ahead_.clear();
    }
    setCurrent(std::move(behind_.front()));
    behind_.pop_front();
}

void RecordsetImpl::move(long long rows) {
    check();
    if (rows == 0) {
        requireCurrent();
        return;
    }
    if (materialized_) {
        requireCurrent();
        long long target = rowIndex_ + rows;
        if (target < 0) {
            rowIndex_ = -1;
            position_ = Position::Before;
            current_.reset();
        } else if (target >= static_cast<long long>(rows_->size())) {
            rowIndex_ = static_cast<long long>(rows_->size());
            position_ = Position::After;
            current_.reset();
        } else {
            rowIndex_ = target;
            current_ = (*rows_)[static_cast<std::size_t>(target)];
        }
        return;
    }
    for (long long i = 0; i < std::llabs(rows) && position_ == Position::At; ++i) {
        rows > 0 ? moveNext() : movePrevious();
    }
}

long long RecordsetImpl::recordCount() {
    check();
    if (materialized_) {
        return static_cast<long long>(rows_->size());
    }
    std::uint64_t gen = db_->connection().generation();
    if (count_ && count_->first == gen) {
        return count_->second;
    }
    std::string sql =
        "SELECT count(*) FROM " + source_ + (where_.empty() ? "" : " WHERE " + where_);
    Statement s = db_->connection().prepare(sql);
    bindQuery(s.get());
    long long n = s.step() ? sqlite3_column_int64(s.get(), 0) : 0;
    count_ = std::make_pair(gen, n);
    return n;
}

long long RecordsetImpl::absolutePosition() {
    check();
    if (position_ != Position::At) {
        return -1;
    }
    if (materialized_) {
        return rowIndex_;
    }
    std::vector<const SqlValue*> binds;
    int first = paramCount_ + 1;
    std::string cond = keyPredicate(current_->sortKey, false, false, first, binds, terms_.size());
    std::string sql = "SELECT count(*) FROM " + source_ + " WHERE " +
                      (where_.empty() ? "" : "(" + where_ + ") AND ") + cond;
    Statement s = db_->connection().prepare(sql);
    bindQuery(s.get());
    for (std::size_t i = 0; i < binds.size(); ++i) {
        bindValue(s.get(), first + static_cast<int>(i), *binds[i]);
    }
    return s.step() ? sqlite3_column_int64(s.get(), 0) : -1;
}

void RecordsetImpl::setAbsolutePosition(long long position) {
    check();
    cancelUpdate();
    if (position < 0) {
        throwJet(JetError::InvalidArgument);
    }
    if (materialized_) {
        if (position >= static_cast<long long>(rows_->size())) {
            throwJet(JetError::InvalidArgument);
        }
        rowIndex_ = position;
        current_ = (*rows_)[static_cast<std::size_t>(position)];
        position_ = Position::At;
        return;
    }
    std::string sql = "SELECT " + columnsSql() + " FROM " + source_ +
                      (where_.empty() ? "" : " WHERE " + where_) + " ORDER BY " + orderSql(false) +
                      " LIMIT 1 OFFSET " + std::to_string(position);
    std::optional<Row> row;
    {
        Statement s = db_->connection().prepare(sql);
        bindQuery(s.get());
        if (s.step()) {
            row = readRow(s.get());
        }
    }
    if (!row) {
        throwJet(JetError::InvalidArgument);
    }
    freshen();
    ahead_.clear();
    behind_.clear();
    batch_ = kFirstBatch;
    setCurrent(std::move(*row));
}

// ---- finding ------------------------------------------------------------

void RecordsetImpl::find(const std::string& criteria, bool fromStart, bool forward) {
    check();
    if (type_ == RecordsetType::Table) {
        throwJet(JetError::OperationNotSupported);
    }
    if (criteria != findCriteria_ || findSql_.empty()) {
        findParams_.clear();
        std::string cond =
            translateCriterion(criteria, static_cast<int>(fields_.size()) + 1, findParams_);
        std::string row;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            std::string p = "?" + std::to_string(i + 1);
            switch (fields_[i].type) {
            case DataType::Text:
            case DataType::Memo:
                p = "CAST(" + p + " AS TEXT) COLLATE " + kCollationName;
                break;
            case DataType::Binary:
            case DataType::LongBinary:
                break;
            default:
                p = "CAST(" + p + " AS NUMERIC)";
                break;
            }
            row += (i > 0 ? ", " : "") + p + " AS " + quoteName(fields_[i].name);
        }
        findSql_ = "SELECT 1 FROM (SELECT " + row + ") WHERE " + cond;
        findCriteria_ = criteria;
        db_->connection().prepare(findSql_); // reports a bad criterion before moving
    }
    auto matches = [&]() {
        Statement s = db_->connection().prepare(findSql_);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            db_->bindVariant(s.get(), static_cast<int>(i) + 1, current_->values[i]);
        }
        int count = s.parameterCount();
        for (std::size_t i = 0; i < findParams_.size(); ++i) {
            int index = static_cast<int>(fields_.size() + i) + 1;
            if (index <= count) {
                sqlite3_bind_text(s.get(), index, findParams_[i].text.data(),
                                  static_cast<int>(findParams_[i].text.size()), SQLITE_STATIC);
            }
        }
        return s.step();
    };
    // Remember where the recordset stands; a search without a match
    // returns there.
    auto savedPosition = position_;
    auto savedCurrent = current_;
    auto savedAhead = ahead_;
    auto savedBehind = behind_;
    auto savedIndex = rowIndex_;
    cancelUpdate();
    try {
        if (fromStart) {
            forward ? moveFirstOrEmpty() : moveLast();
        } else {
            requireCurrent();
            forward ? moveNext() : movePrevious();
        }
        while (position_ == Position::At) {
            if (matches()) {
                noMatch_ = false;
                return;
            }
            forward ? moveNext() : movePrevious();
        }
    } catch (const DaoError& e) {
        if (e.number() != JetError::NoCurrentRecord) {
            throw;
        }
    }
    position_ = savedPosition;
    current_ = savedCurrent;
    ahead_ = savedAhead;
    behind_ = savedBehind;
    rowIndex_ = savedIndex;
    noMatch_ = true;
}

// ---- table indexes and Seek ---------------------------------------------

void RecordsetImpl::setIndex(const std::string& name) {
    check();
    if (type_ != RecordsetType::Table) {
        throwJet(JetError::OperationNotSupported);
    }
    cancelUpdate();
    std::vector<PagedQuery::Term> terms;
    std::string found;
    if (!name.empty()) {
        for (const IndexDef& idx : loadIndexes(*db_, table_)) {
            if (sameName(idx.name, name)) {
                found = idx.name;
                for (const auto& [col, desc] : idx.fields) {
                    terms.push_back({quoteName(col), desc});
                }
            }
        }
        if (found.empty()) {
            throwJet(JetError::NotAnIndex, name);
        }
    }
    const TableInfo* info = db_->schema->find(table_);
    const ColumnInfo* key = info != nullptr ? info->rowidColumn() : nullptr;
    bool unique = !terms.empty() && key != nullptr && terms.back().sql == quoteName(key->name) &&
                  !terms.back().descending;
    if (!unique) {
        terms.push_back({rowid_, false});
    }
    terms_ = std::move(terms);
    indexName_ = found;
    moveFirstOrEmpty();
}

void RecordsetImpl::seek(const std::string& comparison, const std::vector<Variant>& keys) {
    check();
    if (type_ != RecordsetType::Table) {
        throwJet(JetError::OperationNotSupported);
    }
    if (indexName_.empty()) {
        throwJet(JetError::NoCurrentIndex);
    }
    cancelUpdate();
    std::size_t n = keys.size();
    if (n == 0 || n > terms_.size()) {
        throwJet(JetError::InvalidArgument);
    }
    bool forward = comparison == "=" || comparison == ">=" || comparison == ">";
    bool orEqual = comparison == ">=" || comparison == "<=";
    if (!forward && comparison != "<" && comparison != "<=") {
        throwJet(JetError::InvalidArgument);
    }
    // The keys as the columns store them.
    std::vector<Variant> values;
    std::vector<SqlValue> key;
    {
        const TableInfo* info = db_->schema->find(table_);
        for (std::size_t i = 0; i < n; ++i) {
            FieldMeta meta;
            std::string col = terms_[i].sql.substr(1, terms_[i].sql.size() - 2);
            if (info != nullptr) {
                if (const ColumnInfo* c = info->column(col)) {
                    meta.type = c->type;
                    meta.size = 0;
                }
            }
            values.push_back(convertForField(meta, keys[i]));
        }
    }
    std::string cond;
    int first = paramCount_ + 1;
    if (comparison == "=") {
        for (std::size_t i = 0; i < n; ++i) {
            cond += (i > 0 ? " AND " : "") + terms_[i].sql +
                    (values[i].isNull() ? " IS NULL"
                                        : " = ?" + std::to_string(first + static_cast<int>(i)));
        }
    } else {
        // Compare only the leading key fields; bind through SqlValues.
        for (const Variant& v : values) {
            SqlValue sv;
            switch (v.type()) {
            case VarType::Null:
                break;
            case VarType::Boolean:
            case VarType::Integer:
            case VarType::Long:
                sv.type = SQLITE_INTEGER;
                sv.integer = v.rawInt();
                break;
            case VarType::Currency:
                sv.type = SQLITE_FLOAT;
                sv.real = static_cast<double>(v.rawInt()) / 10000.0;
                break;
            case VarType::Text:
            case VarType::Memo:
                sv.type = SQLITE_TEXT;
                sv.bytes = db_->codec.toUtf8(v.rawText());
                break;
            case VarType::Binary:
                sv.type = SQLITE_BLOB;
                sv.bytes.assign(v.bytes().begin(), v.bytes().end());
                break;
            default:
                sv.type = SQLITE_FLOAT;
                sv.real = v.rawDouble();
                break;
            }
            key.push_back(std::move(sv));
        }
        std::vector<const SqlValue*> binds;
        // "after the key" in the direction of the search, over n terms.
        bool after = comparison == ">" || comparison == ">=";
        cond = keyPredicate(key, after, orEqual, first, binds, n);
        values.clear();
        for (const SqlValue* sv : binds) {
            Variant v;
            switch (sv->type) {
            case SQLITE_INTEGER:
                v = Variant::longValue(static_cast<std::int32_t>(sv->integer));
                break;
            case SQLITE_FLOAT:
                v = Variant::doubleValue(sv->real);
                break;
            case SQLITE_TEXT:
                v = Variant::text(db_->codec.fromUtf8(sv->bytes));
                break;
            case SQLITE_BLOB:
                v = Variant::binary(std::vector<std::uint8_t>(sv->bytes.begin(), sv->bytes.end()));
                break;
            default:
                break;
            }
            values.push_back(std::move(v));
        }
    }
    freshen();
    std::size_t limit = comparison == "=" ? 1 : kFirstBatch;
    std::vector<Row> rows = fetch(nullptr, forward, limit, cond, &values);
    ahead_.clear();
    behind_.clear();
    if (rows.empty()) {
        noMatch_ = true;
        position_ = Position::None;
        current_.reset();
        return;
    }
    noMatch_ = false;
    setCurrent(std::move(rows[0]));
    if (comparison != "=") {
        auto& buffer = forward ? ahead_ : behind_;
        buffer.assign(std::make_move_iterator(rows.begin() + 1),
                      std::make_move_iterator(rows.end()));
    }
}

// ---- bookmarks ----------------------------------------------------------

std::string RecordsetImpl::bookmark() const {
    requireCurrent();
    return std::to_string(current_->key);
}

void RecordsetImpl::setBookmark(const std::string& bookmark) {
    check();
    cancelUpdate();
    sqlite3_int64 key = 0;
    try {
        std::size_t used = 0;
        key = std::stoll(bookmark, &used);
        if (used != bookmark.size()) {
            throwJet(JetError::NotValidBookmark);
        }
    } catch (const std::logic_error&) {
        throwJet(JetError::NotValidBookmark);
    }
    noMatch_ = false;
    if (materialized_) {
        if (key < 0 || key >= static_cast<long long>(rows_->size())) {
            throwJet(JetError::NotValidBookmark);
        }
        rowIndex_ = key;
        current_ = (*rows_)[static_cast<std::size_t>(key)];
        position_ = Position::At;
        return;
    }
    std::optional<Row> row = fetchByKey(key);
    if (!row) {
        throwJet(JetError::RecordDeleted);
    }
    freshen();
    ahead_.clear();
    behind_.clear();
    batch_ = kFirstBatch;
    setCurrent(std::move(*row));
}

void RecordsetImpl::requery() {
    check();
    cancelUpdate();
    count_.reset();
    if (materialized_) {
        materialize();
        return;
    }
    ahead_.clear();
    behind_.clear();
    moveFirstOrEmpty();
}

// ---- fields -------------------------------------------------------------

int RecordsetImpl::fieldIndex(const std::string& name) const {
    check();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (sameName(fields_[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    throwJet(JetError::ItemNotFound);
}

Variant RecordsetImpl::value(int field) {
    check();
    auto i = static_cast<std::size_t>(field);
    if (editMode_ != EditMode::None) {
        if (editValues_[i]) {
            return *editValues_[i];
        }
        if (editMode_ == EditMode::Add) {
            if (fields_[i].autoIncrement) {
                // The number is taken now, as the program reads it before
                // the row is saved.
                if (!reservedKey_) {
                    reservedKey_ = reserveAutoNumber();
                }
                return Variant::longValue(static_cast<std::int32_t>(*reservedKey_));
            }
            return {};
        }
    }
    requireCurrent();
    return current_->values[i];
}

void RecordsetImpl::setValue(int field, const Variant& v) {
    check();
    if (editMode_ == EditMode::None) {
        throwJet(JetError::UpdateWithoutEdit);
    }
    const FieldMeta& f = fields_[static_cast<std::size_t>(field)];
    if (f.table.empty() || f.autoIncrement) {
        throwJet(JetError::ReadOnly);
    }
    editValues_[static_cast<std::size_t>(field)] = convertForField(f, v);
}

// ---- writing ------------------------------------------------------------

sqlite3_int64 RecordsetImpl::reserveAutoNumber() {
    // Jet gives the number at AddNew. Here it is taken from the table's
    // sequence in a short write of its own (or inside the open
    // transaction), so no other workstation can get it.
    WriteScope scope(*db_);
    Connection& conn = db_->connection();
    sqlite3_int64 next = 1;
    {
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
    if (sqlite3_changes(conn.handle()) == 0) {
        Statement s = conn.prepare("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
        sqlite3_bind_text(s.get(), 1, table_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s.get(), 2, next);
        s.step();
    }
    scope.commit();
    return next;
}

void RecordsetImpl::addNew() {
    requireWritable();
    cancelUpdate();
    editMode_ = EditMode::Add;
    editValues_.assign(fields_.size(), std::nullopt);
    reservedKey_.reset();
}

void RecordsetImpl::edit() {
    requireWritable();
    requireCurrent();
    cancelUpdate();
    std::optional<Row> fresh = fetchByKey(current_->key);
    if (!fresh) {
        position_ = Position::Deleted;
        throwJet(JetError::RecordDeleted);
    }
    current_->values = fresh->values;
    editOriginal_ = fresh->values;
    editMode_ = EditMode::InProgress;
    editValues_.assign(fields_.size(), std::nullopt);
}

void RecordsetImpl::cancelUpdate() {
    editMode_ = EditMode::None;
    editValues_.clear();
    editOriginal_.clear();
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
        if (reservedKey_ && key != nullptr) {
            cols += (n > 0 ? ", " : "") + quoteName(key->name);
            vals += (n > 0 ? ", ?" : "?") + std::to_string(n + 1);
        }
        std::string sql =
            "INSERT INTO " + quoteName(table_) +
            (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + vals + ")");
        WriteScope scope(*db_);
        {
            Statement s = conn.prepare(sql);
            int p = 1;
            for (std::size_t i : changed) {
                db_->bindVariant(s.get(), p++, *editValues_[i]);
            }
            if (reservedKey_ && key != nullptr) {
                sqlite3_bind_int64(s.get(), p, *reservedKey_);
            }
            s.step();
        }
        sqlite3_int64 rowid = sqlite3_last_insert_rowid(conn.handle());
        scope.commit();
        lastModified_ = std::to_string(rowid);
        cancelUpdate();
        count_.reset();
        return;
    }
    // Edit: the row must still be as it was read at Edit.
    WriteScope scope(*db_);
    std::optional<Row> now = fetchByKey(current_->key);
    if (!now) {
        cancelUpdate();
        position_ = Position::Deleted;
        throwJet(JetError::RecordDeleted);
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].table.empty() && !(now->values[i] == editOriginal_[i])) {
            cancelUpdate();
            current_->values = now->values;
            throwJet(JetError::WriteConflict);
        }
    }
    if (!changed.empty()) {
        std::string sets;
        int n = 0;
        for (std::size_t i : changed) {
            sets +=
                (n > 0 ? ", " : "") + quoteName(fields_[i].column) + " = ?" + std::to_string(n + 1);
            ++n;
        }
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
    position_ = Position::Deleted;
    count_.reset();
}

} // namespace tvx::dao::internal
