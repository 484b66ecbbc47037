// Searching a recordset: FindFirst/Next/Previous/Last by a criterion of the
// query language, and Seek on a named index of a table.

#include "platform/dao/internal/RecordsetImpl.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/Collation.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Layout.h"
#include "platform/dao/internal/Schema.h"

namespace tvx::dao::internal {

// The engine itself judges the criterion: the row's fields are bound as ?1, ?2 and so on into a
// one-row subselect that gives them their names, and the translated condition is its WHERE. The
// recordset is walked with the ordinary moves until that statement returns a row. Without
// fromStart the walk steps off the current row before testing, so a repeated search goes on to the
// next match instead of finding the same row again.
void RecordsetImpl::find(const std::string& criteria, bool fromStart, bool forward) {
    check();
    requireScrollable();
    if (type_ == RecordsetType::Table) {
        throwJet(JetError::OperationNotSupported);
    }
    // The statement text is kept between calls, so a run of searches with one criterion translates
    // it once.
    if (criteria != findCriteria_ || findSql_.empty()) {
        findParams_.clear();
        // The criterion's own parameters are numbered after the fields': with 3 fields they start
        // at ?4.
        std::string cond =
            translateCriterion(criteria, static_cast<int>(fields_.size()) + 1, findParams_);
        std::string row;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            std::string p = "?" + std::to_string(i + 1);
            switch (fields_[i].type) {
            case DataType::Text:
            case DataType::Memo:
                // A bare parameter has neither affinity nor collation; the cast and the COLLATE
                // make the criterion compare it as text in the order of kCollationName.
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
    // Tests the current row. A condition that comes out Null returns no row, just like a false
    // one, and so is no match.
    auto matches = [&]() {
        Statement s = db_->connection().prepare(findSql_);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            db_->bindVariant(s.get(), static_cast<int>(i) + 1,
                             current_->values.variant(i, db_->codec));
        }
        int count = s.parameterCount();
        for (std::size_t i = 0; i < findParams_.size(); ++i) {
            int index = static_cast<int>(fields_.size() + i) + 1;
            // The count is the highest parameter number in the SQL, and SQLite refuses to bind
            // beyond it.
            if (index <= count) {
                // findParams_ outlives this local statement, so SQLite needs no copy of the bytes.
                sqlite3_bind_text(s.get(), index, findParams_[i].text.data(),
                                  static_cast<int>(findParams_[i].text.size()), SQLITE_STATIC);
            }
        }
        return s.step();
    };
    // Remember where the recordset stands; a search without a match
    // returns there.
    auto savedPosition = position_;
    std::optional<Row> savedCurrent;
    if (current_) {
        savedCurrent.emplace(*current_);
    }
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
        // Having no current record counts as finding nothing and leads to the restore below; other
        // errors go on to the caller.
        if (e.number() != JetError::NoCurrentRecord) {
            throw;
        }
    }
    // The buffers go back together with the current row, since the rows they took in during the
    // walk belong to another place in the recordset.
    position_ = savedPosition;
    current_ = savedCurrent;
    ahead_ = savedAhead;
    behind_ = savedBehind;
    rowIndex_ = savedIndex;
    noMatch_ = true;
}

// Makes the index's columns the sort terms and goes to the first row of the new order. An empty
// name leaves the rowid as the only term and indexName_ empty, and seek then refuses to run.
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
    // The order must be total, or rows with equal keys would have no fixed sequence. So the rowid
    // is added as the last term, unless the index already ends in the rowid column, ascending.
    bool unique = !terms.empty() && key != nullptr && terms.back().sql == quoteName(key->name) &&
                  !terms.back().descending;
    if (!unique) {
        terms.push_back({rowid_, false});
    }
    terms_ = std::move(terms);
    placeSortKey();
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
    // Fewer keys than terms are allowed: the search then compares only the leading terms.
    std::size_t n = keys.size();
    if (n == 0 || n > terms_.size()) {
        throwJet(JetError::InvalidArgument);
    }
    // "=" reads forward too, but builds its own condition, so orEqual matters only to the range
    // comparisons.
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
            // setIndex stores index columns as quoted names; without the outer quotes the name can
            // be looked up in the table.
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
    // Numbers up to paramCount_ are taken by the recordset's own parameters.
    int first = paramCount_ + 1;
    if (comparison == "=") {
        for (std::size_t i = 0; i < n; ++i) {
            // "= NULL" is true for no row, hence IS NULL. The numbers follow the key's place: with
            // paramCount_ 2, keys Null and 5 give a first term IS NULL and a second term = ?4.
            cond += (i > 0 ? " AND " : "") + terms_[i].sql +
                    (values[i].isNull() ? " IS NULL"
                                        : " = ?" + std::to_string(first + static_cast<int>(i)));
        }
    } else {
        // Compare only the leading key fields; bind through SqlValues.
        for (const Variant& v : values) {
            key.push_back(sqlValueOf(v, db_->codec));
        }
        std::vector<const SqlValue*> binds;
        // "after the key" in the direction of the search, over n terms.
        bool after = comparison == ">" || comparison == ">=";
        cond = keyPredicate(key, after, orEqual, first, binds, n);
        values.clear();
        // From here values holds what the predicate binds, in its order, instead of the converted
        // keys.
        for (const SqlValue* sv : binds) {
            values.push_back(variantOf(*sv, db_->codec));
        }
    }
    freshen();
    // "=" wants a single row; a range comparison reads a batch, so that moves after it find rows
    // waiting.
    std::size_t limit = comparison == "=" ? 1 : kFirstBatch;
    std::vector<Row> rows = fetch(nullptr, forward, limit, cond, &values);
    ahead_.clear();
    behind_.clear();
    // Unlike find, a seek without a match doesn't return to the old row: it leaves no current
    // record.
    if (rows.empty()) {
        noMatch_ = true;
        position_ = Position::None;
        current_.reset();
        return;
    }
    noMatch_ = false;
    setCurrent(std::move(rows[0]));
    if (comparison != "=") {
        // The rest of the batch lies beyond the found row in the direction of the search, so it
        // fills the buffer of that side.
        auto& buffer = forward ? ahead_ : behind_;
        buffer.assign(std::make_move_iterator(rows.begin() + 1),
                      std::make_move_iterator(rows.end()));
    }
}

} // namespace tvx::dao::internal
