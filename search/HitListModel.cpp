/*
 * Serves grid cells from two clones of the source's recordset: reader_ only moves forward and
 * appends batches, while seeker_ jumps to bookmarks to read single rows again. Fetching records
 * each row's bookmark by row number, and those keys outlive the row values, which sit in a small
 * cache that drops the least recently used batch. A cell lookup goes from row to batch to value
 * and reloads a dropped batch on the way. A new result clears keys, cache and both cursors
 * together, since they are valid only for the result they were read from.
 */
#include "search/HitListModel.h"

#include "search/HitListCells.h"

#include "archive/config/LibraryConfig.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/vbrt/NumberFormat.h"
#include "platform/vbrt/OleDate.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tvx::search {

HitListModel::HitListModel(HitListData& data, bool personal, QObject* parent)
    : QAbstractTableModel(parent), data_(data), columns_(hitlistColumns(personal)) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        captions_ << QString();
    }
    marks_.assign(columns_.size(), false);
    fieldOf_.assign(columns_.size(), -1);
    connect(&data_, &HitListData::resultChanged, this, &HitListModel::resetResult);
    connect(&data_, &HitListData::rowChanged, this, &HitListModel::rereadRow);
    // The source may already hold a result, for which no signal will come any more.
    resetResult();
}

int HitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fetched_;
}

int HitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Maps each column to its field position, ignoring letter case; columns without a matching field
// keep -1. emplace keeps the first of two fields whose names are equal in upper case. Needs
// reader_ to be open on the new result.
void HitListModel::resolveFields() {
    std::fill(fieldOf_.begin(), fieldOf_.end(), -1);
    if (!reader_.IsOpen()) {
        return;
    }
    std::map<std::string, int> byName;
    for (int f = 0; f < reader_.FieldCount(); ++f) {
        std::string name = reader_.Fields(f).Name();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        byName.emplace(name, f);
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        std::string name = columns_[c].field;
        if (name.empty()) {
            continue;
        }
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        const auto found = byName.find(name);
        if (found != byName.end()) {
            fieldOf_[c] = found->second;
        }
    }
}

// No row is read here: the model starts with zero rows and fetchMore brings the first batch.
// seeker_ is closed so that its next use clones the new recordset and not the old one. Without a
// recordset atEnd_ stays true, which stops all fetching.
void HitListModel::resetResult() {
    beginResetModel();
    fetched_ = 0;
    numberKeys_.clear();
    textKeys_.clear();
    textBookmarks_ = false;
    batches_.clear();
    seeker_ = dao::Recordset();
    reader_ = dao::Recordset();
    atEnd_ = true;
    if (data_.HasRecordset()) {
        reader_ = data_.Clone();
        atEnd_ = false;
        resolveFields();
    }
    endResetModel();
}

// Works for reader_ and seeker_ alike, as both are clones of one recordset and share the field
// positions. values gets one entry per column, so a column number within range can index it
// unchecked; unmapped columns keep a default Variant.
HitListModel::RowValues HitListModel::readRow(const dao::Recordset& rs) const {
    RowValues row;
    row.bookmark = rs.Bookmark();
    row.values.resize(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (fieldOf_[c] >= 0) {
            row.values[c] = rs.Value(fieldOf_[c]);
        }
    }
    return row;
}

bool HitListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

// Appends the next kBatchRows rows. Every batch but the last is full, which is what lets row /
// kBatchRows name the batch of a row. A result of 120 rows arrives as 50, 50 and 20.
void HitListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_) {
        return;
    }
    Batch fresh;
    fresh.rows.reserve(kBatchRows);
    try {
        if (fetched_ == 0) {
            if (reader_.Bof() && reader_.Eof()) {
                atEnd_ = true;
                return;
            }
            reader_.MoveFirst();
        } else {
            // After a full batch reader_ still stands on the last row read, so it has to step on
            // first; otherwise that row would appear twice.
            reader_.MoveNext();
        }
        while (!reader_.Eof()) {
            fresh.rows.push_back(readRow(reader_));
            if (static_cast<int>(fresh.rows.size()) == kBatchRows) {
                break;
            }
            reader_.MoveNext();
        }
    } catch (const dao::DaoError&) {
        atEnd_ = true; // the result went away under the grid: show what was read
    }
    if (reader_.IsOpen() && reader_.Eof()) {
        atEnd_ = true;
    }
    // Reached when the row count is a multiple of the batch size: after exactly 50 rows Eof is not
    // yet seen, and the next call finds nothing. It also keeps fetchUpTo from looping forever.
    if (fresh.rows.empty()) {
        atEnd_ = true;
        return;
    }
    const int first = fetched_;
    const int count = static_cast<int>(fresh.rows.size());
    for (const RowValues& row : fresh.rows) {
        appendKey(row.bookmark);
    }
    // fetched_ is what rowCount reports, so it may change only between beginInsertRows and
    // endInsertRows.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    keepBatch(first / kBatchRows, std::move(fresh));
    fetched_ += count;
    endInsertRows();
}

// Stores a batch and lets the least recently used one go while there are more than kKeptBatches.
// The new batch has just received the highest use count, so it is never the one dropped. Const
// because painting a cell can end up here; the cache members are mutable for that reason.
void HitListModel::keepBatch(int index, Batch batch) const {
    batch.lastUse = ++useCount_;
    batches_[index] = std::move(batch);
    while (static_cast<int>(batches_.size()) > kKeptBatches) {
        auto oldest =
            std::min_element(batches_.begin(), batches_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
        batches_.erase(oldest);
    }
}

// The reference holds until the batch is evicted or replaced, so use it before asking for another
// batch. Entries of a std::map do not move when others are inserted.
const HitListModel::Batch& HitListModel::batch(int index) const {
    auto found = batches_.find(index);
    if (found != batches_.end()) {
        found->second.lastUse = ++useCount_;
        return found->second;
    }
    // Read the batch again, row by row from its bookmarks: the rows stay
    // where they were read whatever was written since.
    Batch again;
    const int first = index * kBatchRows;
    // The last batch may be short: with 120 rows fetched, batch 2 starts at row 100 and has 20
    // rows.
    const int count = std::min(kBatchRows, fetched_ - first);
    for (int row = first; row < first + count; ++row) {
        const std::string bookmark = bookmarkOfRow(row);
        try {
            if (!seeker_.IsOpen()) {
                seeker_ = data_.Clone();
            }
            seeker_.SetBookmark(bookmark);
            again.rows.push_back(readRow(seeker_));
        } catch (const dao::DaoError&) {
            // A row removed meanwhile shows empty until the result is run
            // again; it keeps its place.
            RowValues gone;
            gone.bookmark = bookmark;
            gone.values.resize(columns_.size());
            again.rows.push_back(std::move(gone));
        }
    }
    again.rows.resize(static_cast<std::size_t>(std::max(count, 0)));
    keepBatch(index, std::move(again));
    return batches_.at(index);
}

// Row 120 lies in batch 2 at offset 20. The pointer is as short-lived as the reference batch
// returns, and the call may read from the database.
const HitListModel::RowValues* HitListModel::rowAt(int row) const {
    if (row < 0 || row >= fetched_) {
        return nullptr;
    }
    const Batch& b = batch(row / kBatchRows);
    const auto offset = static_cast<std::size_t>(row % kBatchRows);
    return offset < b.rows.size() ? &b.rows[offset] : nullptr;
}

const dao::Variant* HitListModel::valueAt(int row, int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        return nullptr;
    }
    const RowValues* values = rowAt(row);
    return values != nullptr ? &values->values[static_cast<std::size_t>(column)] : nullptr;
}

dao::Variant HitListModel::value(int row, int column) const {
    const dao::Variant* held = valueAt(row, column);
    return held != nullptr ? *held : dao::Variant();
}

QString HitListModel::cellText(int row, int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        return {};
    }
    const ColumnSpec& spec = columns_[static_cast<std::size_t>(column)];
    static const dao::Variant none;
    // Computed cells need no stored value, so drawing them never reloads a batch that was let go.
    if (spec.kind == CellKind::RowNumber || spec.kind == CellKind::None) {
        return hitListCellText(spec, none, row, data_.codePage());
    }
    const dao::Variant* held = valueAt(row, column);
    return hitListCellText(spec, held != nullptr ? *held : none, row, data_.codePage());
}

QVariant HitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return cellText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const CellKind kind = columns_[static_cast<std::size_t>(index.column())].kind;
        if (kind == CellKind::RowNumber || index.column() == PagesColumn) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    return {};
}

// Sections that are not columns of the grid, and the vertical header, go to the base class. A
// marked column's caption is drawn in dark red, others in black.
QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(columns_.size())) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return captions_.at(section);
    }
    if (role == Qt::ForegroundRole) {
        return marks_[static_cast<std::size_t>(section)] ? QColor(128, 0, 0) : QColor(Qt::black);
    }
    return {};
}

void HitListModel::setCaption(int column, const QString& caption) {
    // An unchanged caption sends no signal, so setting the same captions again causes no repaint.
    if (column < 0 || column >= captions_.size() || captions_.at(column) == caption) {
        return;
    }
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString HitListModel::caption(int column) const {
    return column >= 0 && column < captions_.size() ? captions_.at(column) : QString();
}

void HitListModel::setSortMark(int column, bool marked) {
    if (column < 0 || column >= static_cast<int>(marks_.size()) ||
        marks_[static_cast<std::size_t>(column)] == marked) {
        return;
    }
    marks_[static_cast<std::size_t>(column)] = marked;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool HitListModel::sortMark(int column) const {
    return column >= 0 && column < static_cast<int>(marks_.size()) &&
           marks_[static_cast<std::size_t>(column)];
}

// Keeps one key per row in the order read, so a key's index is its row number. Only one of the two
// vectors is in use at a time, and textBookmarks_ says which; the change to text lasts until the
// next result.
void HitListModel::appendKey(const std::string& bookmark) {
    if (!textBookmarks_) {
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(bookmark.c_str(), &end, 10);
        // The number must turn back into exactly the same text, because bookmarkOfRow rebuilds the
        // bookmark from it. "42" passes; "007" would come back as "7", so it switches the keys to
        // text, as does a value out of range.
        if (!bookmark.empty() && errno == 0 && end == bookmark.c_str() + bookmark.size() &&
            std::to_string(number) == bookmark) {
            numberKeys_.push_back(number);
            return;
        }
        // A bookmark that is no number: every key is kept as text from here.
        textBookmarks_ = true;
        textKeys_.reserve(numberKeys_.size() + 1);
        for (const std::int64_t n : numberKeys_) {
            textKeys_.push_back(std::to_string(n));
        }
        numberKeys_.clear();
        numberKeys_.shrink_to_fit();
    }
    textKeys_.push_back(bookmark);
}

std::string HitListModel::bookmarkOfRow(int row) const {
    if (row < 0 || row >= fetched_) {
        return {};
    }
    const auto at = static_cast<std::size_t>(row);
    if (textBookmarks_) {
        return at < textKeys_.size() ? textKeys_[at] : std::string();
    }
    return at < numberKeys_.size() ? std::to_string(numberKeys_[at]) : std::string();
}

// Searches the keys from the front, so the cost grows with the rows read. While keys are numbers,
// a bookmark that does not parse as one cannot be held and gives -1.
int HitListModel::rowOfHeldKey(const std::string& bookmark) const {
    if (textBookmarks_) {
        const auto found = std::find(textKeys_.begin(), textKeys_.end(), bookmark);
        return found == textKeys_.end() ? -1 : static_cast<int>(found - textKeys_.begin());
    }
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(bookmark.c_str(), &end, 10);
    if (bookmark.empty() || errno != 0 || end != bookmark.c_str() + bookmark.size()) {
        return -1;
    }
    const auto found = std::find(numberKeys_.begin(), numberKeys_.end(), number);
    return found == numberKeys_.end() ? -1 : static_cast<int>(found - numberKeys_.begin());
}

// Reads whole batches: asking for row 120 from the start leaves 150 rows read if the result has
// that many. It ends because each fetchMore either adds rows or sets atEnd_.
void HitListModel::fetchUpTo(int row) {
    while (fetched_ <= row && canFetchMore(QModelIndex())) {
        fetchMore(QModelIndex());
    }
}

int HitListModel::rowOfBookmark(const std::string& bookmark) {
    if (bookmark.empty() || !reader_.IsOpen()) {
        return -1;
    }
    // A new result's current row is mostly its first: the first batch finds
    // it without counting the rows in front.
    if (fetched_ == 0) {
        fetchMore(QModelIndex());
    }
    if (const int held = rowOfHeldKey(bookmark); held >= 0) {
        return held;
    }
    if (atEnd_) {
        return -1;
    }
    // Not read yet: read on to where the result has it now.
    long long position = -1;
    try {
        if (!seeker_.IsOpen()) {
            seeker_ = data_.Clone();
        }
        // The position is asked of seeker_, since moving reader_ would lose the place where the
        // next batch continues.
        seeker_.SetBookmark(bookmark);
        position = seeker_.AbsolutePosition();
    } catch (const dao::DaoError&) {
        return -1;
    }
    // Keeps the position, taken as a zero-based row, and the row count one above it within int.
    if (position < 0 || position > std::numeric_limits<int>::max() - 1) {
        return -1;
    }
    fetchUpTo(static_cast<int>(position));
    // The position only says how far to read. The row number comes from the keys, because the
    // order in which rows were read is what the grid shows; if the bookmark is still not among
    // them, the result is -1.
    return rowOfHeldKey(bookmark);
}

// Only batches in the cache need this; a batch that was let go reads current values when it is
// loaded again. If the row can't be read, the old values stay and no signal is sent.
void HitListModel::rereadRow(const std::string& bookmark) {
    for (auto& [index, held] : batches_) {
        for (std::size_t r = 0; r < held.rows.size(); ++r) {
            if (held.rows[r].bookmark != bookmark) {
                continue;
            }
            try {
                if (!seeker_.IsOpen()) {
                    seeker_ = data_.Clone();
                }
                seeker_.SetBookmark(bookmark);
                held.rows[r] = readRow(seeker_);
            } catch (const dao::DaoError&) {
                return;
            }
            // Row 20 of batch 2 is grid row 120.
            const int row = index * kBatchRows + static_cast<int>(r);
            emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
            // Leave the loop right after the signal: a receiver that reads cells can load and
            // evict batches, which would invalidate the iteration over batches_.
            return;
        }
    }
}

} // namespace tvx::search
