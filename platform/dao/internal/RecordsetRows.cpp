// Reading rows of an ordered source: a batch after or before a sort key, or
// one row by its key.

#include "platform/dao/internal/RecordsetImpl.h"

#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Schema.h"

namespace tvx::dao::internal {

void RecordsetImpl::placeSortKey() {
    keyColumns_.assign(terms_.size(), -1);
    std::vector<int> fieldOf(terms_.size(), -1);
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (terms_[i].sql == rowid_) {
            keyColumns_[i] = 0;
            continue;
        }
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            const FieldMeta& field = fields_[f];
            if (!field.table.empty() && sameName(field.table, table_) &&
                sameName(quoteName(field.column), terms_[i].sql)) {
                fieldOf[i] = static_cast<int>(f);
                break;
            }
        }
    }
    int own = 0;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (keyColumns_[i] < 0 && fieldOf[i] < 0) {
            keyColumns_[i] = 1 + own++;
        }
    }
    ownKeyColumns_ = own;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (fieldOf[i] >= 0) {
            keyColumns_[i] = 1 + own + fieldOf[i];
        }
    }
}

std::string RecordsetImpl::columnsSql() const {
    std::string cols = rowid_;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (keyColumns_[i] >= 1 && keyColumns_[i] <= ownKeyColumns_) {
            cols += ", " + terms_[i].sql;
        }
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

Row RecordsetImpl::readRow(sqlite3_stmt* s, RowBuffers& buffers) const {
    Row r;
    r.key = sqlite3_column_int64(s, 0);
    r.values.startIn(buffers.next());
    r.values.reserve(terms_.size() + fields_.size());
    // The key first: a field's column read as a key still shows the value
    // as stored, before the field's reading converts it.
    for (const int column : keyColumns_) {
        r.values.appendKey(s, column);
    }
    const int first = 1 + ownKeyColumns_;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        r.values.append(s, first + static_cast<int>(i), fields_[i].type, fields_[i].typeKnown);
    }
    return r;
}

std::vector<Row> RecordsetImpl::fetch(const Row* from, bool forward, std::size_t limit,
                                      const std::string& extraCondition,
                                      const std::vector<Variant>* extraValues) {
    if (from != nullptr && extraCondition.empty()) {
        return fetchAfter(*from, forward, limit);
    }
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
    const std::vector<SqlValue> fromKey =
        from != nullptr ? from->values.sortKey() : std::vector<SqlValue>();
    if (from != nullptr) {
        add(keyPredicate(fromKey, forward, false, next, binds, terms_.size()));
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
    return readRows(s, limit);
}

std::vector<Row> RecordsetImpl::readRows(Statement& s, std::size_t limit) const {
    std::vector<Row> rows;
    rows.reserve(limit);
    RowBuffers buffers(terms_.size() + fields_.size(), limit);
    while (rows.size() < limit && s.step()) {
        rows.push_back(readRow(s.get(), buffers));
    }
    return rows;
}

// The rows after (forward) or before `from` in the order. One arm of a
// compound statement per sort term i: the terms before i equal to the
// row's, term i beyond it. Each arm is a seek into an index that gives the
// order, and the compound's ORDER BY merges the arms as they are read, so a
// batch costs the rows it reads wherever it starts. A single condition with
// OR over the terms makes SQLite scan the whole group of rows that share
// the first term's value.
std::vector<Row> RecordsetImpl::fetchAfter(const Row& from, bool forward, std::size_t limit) {
    const std::vector<SqlValue> key = from.values.sortKey();
    const int first = paramCount_ + 1;
    // Term j's value is parameter first + j in every arm.
    auto param = [&](std::size_t j) { return "?" + std::to_string(first + static_cast<int>(j)); };
    auto equal = [&](std::size_t j) {
        return key[j].type == SQLITE_NULL ? terms_[j].sql + " IS NULL"
                                          : terms_[j].sql + " = " + param(j);
    };
    std::vector<std::string> arms;
    for (std::size_t i = terms_.size(); i-- > 0;) {
        std::string same;
        for (std::size_t j = 0; j < i; ++j) {
            same += equal(j) + " AND ";
        }
        const std::string& t = terms_[i].sql;
        const bool greater = forward != terms_[i].descending; // greater in value
        if (key[i].type == SQLITE_NULL) {
            if (greater) {
                arms.push_back(same + t + " IS NOT NULL");
            }
            continue; // nothing sorts below Null
        }
        if (greater) {
            arms.push_back(same + t + " > " + param(i));
        } else {
            // Nulls sort first: they lie below every value.
            arms.push_back(same + t + " < " + param(i));
            arms.push_back(same + t + " IS NULL");
        }
    }
    if (arms.empty()) {
        return {};
    }
    const std::string select = "SELECT " + columnsSql() + " FROM " + source_ + " WHERE " +
                               (where_.empty() ? std::string() : "(" + where_ + ") AND ");
    std::string sql;
    for (std::size_t a = 0; a < arms.size(); ++a) {
        sql += (a > 0 ? " UNION ALL " : "") + select + arms[a];
    }
    // The compound orders by result columns: where each term is read.
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const bool desc = terms_[i].descending == forward;
        sql += (i > 0 ? ", " : "") + std::to_string(keyColumns_[i] + 1) + (desc ? " DESC" : "");
    }
    sql += " LIMIT " + std::to_string(limit);
    Statement s = db_->connection().prepare(sql);
    bindQuery(s.get());
    for (std::size_t j = 0; j < key.size(); ++j) {
        if (key[j].type != SQLITE_NULL) {
            bindValue(s.get(), first + static_cast<int>(j), key[j]);
        }
    }
    return readRows(s, limit);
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
    RowBuffers buffers(terms_.size() + fields_.size(), 1);
    return readRow(s.get(), buffers);
}

// Rows read ahead are dropped once the database was written or idled.
void RecordsetImpl::freshen() {
    if (bufferGeneration_ != db_->connection().generation()) {
        firstBatchIntact_ = false;
        ahead_.clear();
        behind_.clear();
        bufferGeneration_ = db_->connection().generation();
    }
}

void RecordsetImpl::setCurrent(Row row) {
    firstBatchIntact_ = false;
    current_ = std::move(row);
    position_ = Position::At;
    empty_ = false;
}

} // namespace tvx::dao::internal
