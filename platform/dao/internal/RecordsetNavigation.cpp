// Moving through a recordset: first, last, next, previous, by a number of
// rows, to an absolute position or a bookmark; counting its rows.

#include "platform/dao/internal/RecordsetImpl.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DatabaseImpl.h"

#include <cstdlib>

namespace tvx::dao::internal {

// An empty recordset is at both ends at once: empty_ makes eof() and bof() both true whatever
// position_ says, so moveLast() may leave After and moveFirstOrEmpty() Before without a caller
// seeing a difference.
bool RecordsetImpl::eof() const {
    return empty_ || position_ == Position::After;
}
bool RecordsetImpl::bof() const {
    return empty_ || position_ == Position::Before;
}

// Unlike moveFirst(), finding no rows is not an error here: empty_ is set, position_ becomes
// Before and the caller decides. requery() and moveNext() from Before rely on that; moveFirst()
// tests empty_ afterwards and throws.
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
    // This must come before the read: it stamps the buffers with the connection's present
    // generation. Left out, a stale stamp would make the next move throw away the rows just read.
    freshen();
    batch_ = kFirstBatch;
    // One row more than the first batch: a client that shows the first rows
    // and steps past the last of them learns whether more follow without
    // running the statement again. A clone of a recordset that had just
    // read them takes them over.
    std::vector<Row> rows;
    // Rows taken over from another recordset are good only while the generation they were read at
    // still stands; otherwise the batch is read again.
    if (firstRows_ && firstRows_->generation == db_->connection().generation()) {
        rows = firstRows_->rows;
    } else {
        rows = fetch(nullptr, true, batch_ + 1);
    }
    // The handed-over rows serve once, so a later moveFirst() reads the table itself.
    firstRows_.reset();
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
    // Set last, because setCurrent() clears this flag. The next moveNext() or movePrevious()
    // clears it again.
    firstBatchIntact_ = true;
}

void RecordsetImpl::moveFirst() {
    check();
    cancelUpdate();
    // A stream cannot go back, so this succeeds without doing anything while no row has been
    // passed, and otherwise falls to requireScrollable() to refuse.
    if (stream_) {
        // Only where it stands: on its first row.
        if (streamed_ != 0 || position_ != Position::At) {
            requireScrollable();
        }
        return;
    }
    moveFirstOrEmpty();
    if (empty_) {
        throwJet(JetError::NoCurrentRecord);
    }
}

void RecordsetImpl::moveLast() {
    check();
    requireScrollable();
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
    // With no starting row and forward false, the order is reversed: rows[0] is the last row and
    // the others follow nearest first, which is the order behind_ keeps. Of 100 rows, row 99 (from
    // zero) becomes current and 98 down to 50 go into behind_.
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
    firstBatchIntact_ = false;
    noMatch_ = false;
    if (position_ == Position::After || position_ == Position::None || empty_) {
        throwJet(JetError::NoCurrentRecord);
    }
    if (stream_) {
        // The row being left counts as passed before the next is stepped to. On the third row
        // streamed_ is 2, and recordCount() adds the current row to give 3.
        ++streamed_;
        stepStream();
        return;
    }
    if (materialized_) {
        if (position_ == Position::Before) {
            rowIndex_ = -1;
        }
        // Past the end the index rests at size(), one beyond the last row, so a following
        // movePrevious() lands on the last row by a plain decrement.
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
    // If the generation has changed this empties ahead_, and the batch below is then read anew
    // from the key of current_. The place in the order is held by that key, not by a row number.
    freshen();
    if (ahead_.empty()) {
        // Successive batches grow 50, 100, 200, 400, 800, then 1024, where 1600 is capped. The
        // inner max covers a batch_ that is still 0.
        batch_ = std::min(std::max(batch_ * 2, kFirstBatch), kLargestBatch);
        std::vector<Row> rows = fetch(&*current_, true, batch_);
        ahead_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    if (ahead_.empty()) {
        // The last row goes to the front of behind_, where movePrevious() from After picks it up
        // without a query.
        behind_.push_front(std::move(*current_));
        current_.reset();
        position_ = Position::After;
        return;
    }
    if (position_ == Position::At) {
        behind_.push_front(std::move(*current_));
        // The row farthest from the current one is dropped, so what remains is still an unbroken
        // run. Moving back beyond it reads another batch by key.
        if (behind_.size() > kKeptBehind) {
            behind_.pop_back();
        }
    } else {
        // The earlier tests leave just Deleted for this branch. The deleted row is not kept, so
        // moving back cannot return to it, and the rows before are read again from the new current
        // row's key.
        behind_.clear();
    }
    setCurrent(std::move(ahead_.front()));
    ahead_.pop_front();
}

void RecordsetImpl::movePrevious() {
    check();
    requireScrollable();
    cancelUpdate();
    firstBatchIntact_ = false;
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
        // Moving back a long way would otherwise grow ahead_ without limit. The farthest row goes
        // first, so no gap opens next to the current row.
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
    if (rows < 0) {
        requireScrollable();
    }
    if (rows == 0) {
        requireCurrent();
        return;
    }
    if (materialized_) {
        requireCurrent();
        // Overshooting is not an error: from index 2 of 6 rows, moving by 5 gives 7, so the index
        // rests at 6 and position_ is After.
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
    // Single steps use the buffered batches and stop as soon as a step leaves the rows, so a count
    // larger than the rows left ends at After or Before instead of throwing.
    for (long long i = 0; i < std::llabs(rows) && position_ == Position::At; ++i) {
        rows > 0 ? moveNext() : movePrevious();
    }
}

long long RecordsetImpl::recordCount() {
    check();
    if (stream_) {
        // The rows passed so far, as a forward-only recordset counts them.
        return streamed_ + (position_ == Position::At ? 1 : 0);
    }
    if (materialized_) {
        return static_cast<long long>(rows_->size());
    }
    // The count is stored with the generation read before counting. Repeated calls cost nothing
    // until the generation changes, and then the rows are counted again.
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

// The position is the number of rows whose key sorts before the current one, so it starts at zero:
// on the third row two rows precede it and the result is 2. In an ordered source each call runs a
// count.
long long RecordsetImpl::absolutePosition() {
    check();
    requireScrollable();
    if (position_ != Position::At) {
        return -1;
    }
    if (materialized_) {
        return rowIndex_;
    }
    std::vector<const SqlValue*> binds;
    // Key parameters are numbered after the query's own: with two query parameters the first key
    // value is ?3.
    int first = paramCount_ + 1;
    // binds holds pointers into this vector, so it must live until the loop below has bound them.
    const std::vector<SqlValue> key = current_->values.sortKey();
    std::string cond = keyPredicate(key, false, false, first, binds, terms_.size());
    // The parentheses keep an OR inside where_ from swallowing the key condition.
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
    requireScrollable();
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
    // OFFSET skips rows in the same total order that absolutePosition() counts in, so the two
    // agree. SQLite still steps over the skipped rows, so a far position costs more.
    std::string sql = "SELECT " + columnsSql() + " FROM " + source_ +
                      (where_.empty() ? "" : " WHERE " + where_) + " ORDER BY " + orderSql(false) +
                      " LIMIT 1 OFFSET " + std::to_string(position);
    std::optional<Row> row;
    {
        Statement s = db_->connection().prepare(sql);
        bindQuery(s.get());
        if (s.step()) {
            RowBuffers buffers(terms_.size() + fields_.size(), 1);
            row = readRow(s.get(), buffers);
        }
    }
    // A position at or past the row count throws before the buffers and current_ are touched, so
    // the recordset stays on its row.
    if (!row) {
        throwJet(JetError::InvalidArgument);
    }
    freshen();
    // These rows are neighbours of the old place; kept, they would make the next move continue
    // from there.
    ahead_.clear();
    behind_.clear();
    batch_ = kFirstBatch;
    setCurrent(std::move(*row));
}

// setBookmark() reads this number as a row id in an ordered source but as an index into rows_ in a
// materialized one, so a materialized row's key has to equal its index.
std::string RecordsetImpl::bookmark() const {
    requireScrollable();
    requireCurrent();
    return std::to_string(current_->key);
}

void RecordsetImpl::setBookmark(const std::string& bookmark) {
    check();
    requireScrollable();
    cancelUpdate();
    sqlite3_int64 key = 0;
    try {
        std::size_t used = 0;
        key = std::stoll(bookmark, &used);
        // Trailing text is refused: "12x" parses as 12 but uses two of three characters. Text that
        // is no number, or one out of range, arrives as a std::logic_error and gives the same
        // error.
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
    // The lookup goes by row id without where_, so a row that no longer meets the condition can
    // still be reached.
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
    // Both caches could still pass their generation test, so they are dropped here to force a real
    // read.
    count_.reset();
    firstRows_.reset();
    if (type_ == RecordsetType::ForwardOnly) {
        streamed_ = 0;
        openStream();
        return;
    }
    if (materialized_) {
        materialize();
        return;
    }
    ahead_.clear();
    behind_.clear();
    moveFirstOrEmpty();
}

} // namespace tvx::dao::internal
