/*
 * Packs rows read from SQLite statements into shared byte buffers and makes values from them on
 * demand. RowBuffers hands out the buffer for the next row; startIn places the row at its end,
 * appendKey adds the sort key's cells, and append adds the fields' cells. Each row is a block of
 * fixed-size cells followed by the bytes of its texts and blobs, and cells point to those bytes by
 * offset. variant and sortKey later read the cells back. Since a row grows at the end of the
 * buffer, it must be complete before the next one starts.
 */
#include "platform/dao/internal/RowCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tvx::dao::internal {

namespace {
// The bytes a row's texts usually take.
constexpr std::size_t kRowBytes = 192;
// The rows of one buffer.
constexpr std::size_t kRowsPerBuffer = 64;
} // namespace

// Starts a new buffer after every 64 rows; the old one lives on as long as a row still holds it.
// The reservation goes by the length of the whole run, at most 64 rows: a run of 200 rows takes
// four buffers, each reserved for 64, and a run of 10 reserves for 10.
const RowCells::Batch& RowBuffers::next() {
    if (!batch_ || inBatch_ == kRowsPerBuffer) {
        batch_ = std::make_shared<std::string>();
        batch_->reserve(std::min(rows_, kRowsPerBuffer) *
                        (cells_ * sizeof(RowCells::Cell) + kRowBytes));
        inBatch_ = 0;
    }
    ++inBatch_;
    return batch_;
}

void RowCells::startIn(Batch batch) {
    buffer_ = std::move(batch);
    // Fixes the row's start at the present end of the buffer, so the batch must hold a buffer and
    // the row before must be finished.
    base_ = buffer_->size();
    slots_ = 0;
    count_ = 0;
    keys_ = 0;
}

// The row is the last in its buffer while it is read: its cells grow by
// moving only its own bytes.
void RowCells::reserve(std::size_t cells) {
    if (!buffer_) {
        // A row read alone: a buffer of its own.
        buffer_ = std::make_shared<std::string>();
        buffer_->reserve(cells * sizeof(Cell) + kRowBytes);
        base_ = 0;
    }
    // Room only grows; asking for fewer cells than there are does nothing.
    if (cells > slots_) {
        const std::size_t at = base_ + slots_ * sizeof(Cell);
        const std::size_t grow = (cells - slots_) * sizeof(Cell);
        if (at == buffer_->size()) {
            buffer_->append(grow, '\0');
        } else {
            // The row already has bytes after its cells, so the new cells push them back. Their
            // offsets count from the end of the cells and stay right: going from 8 to 16 slots, a
            // text at offset 0 is still at offset 0.
            buffer_->insert(at, grow, '\0');
        }
        slots_ = cells;
    }
}

void RowCells::push(const Cell& c) {
    if (count_ == slots_) {
        reserve(slots_ == 0 ? 8 : slots_ * 2);
    }
    // Copied as bytes because the row may start right after another row's text, at an address not
    // aligned for a Cell.
    std::memcpy(buffer_->data() + base_ + count_ * sizeof(Cell), &c, sizeof(Cell));
    ++count_;
}

void RowCells::appendBytes(VarType kind, const void* data, int size) {
    if (count_ == slots_) {
        reserve(slots_ == 0 ? 8 : slots_ * 2); // the bytes' place moves with the cells
    }
    Cell c;
    c.kind = kind;
    // Counted from the end of the cell block: after a first text of 3 bytes at offset 0, the next
    // gets offset 3.
    c.offset = buffer_->size() - base_ - slots_ * sizeof(Cell);
    c.size = static_cast<std::uint32_t>(size > 0 ? size : 0);
    // An empty text or blob adds no bytes but keeps its kind, so it stays distinct from Null.
    if (c.size > 0) {
        buffer_->append(static_cast<const char*>(data), c.size);
    }
    push(c);
}

// A key value keeps its storage class: Long for an integer, Double for a
// float, Text and Binary for bytes.
void RowCells::appendKey(sqlite3_stmt* stmt, int column) {
    // keys_ is what separates key cells from fields: field i is cell keys_ + i, so a key added
    // after a field would shift the fields.
    ++keys_;
    Cell c;
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    const int storage = sqlite3_value_type(value);
    switch (storage) {
    case SQLITE_INTEGER:
        c.kind = VarType::Long;
        c.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        c.kind = VarType::Double;
        c.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(value);
        appendBytes(storage == SQLITE_TEXT ? VarType::Text : VarType::Binary, p,
                    sqlite3_value_bytes(value));
        return;
    }
    // A Null key is pushed as the default cell, whose kind is Null.
    default:
        break;
    }
    push(c);
}

std::vector<SqlValue> RowCells::sortKey() const {
    std::vector<SqlValue> key(keys_);
    for (std::size_t i = 0; i < keys_; ++i) {
        const Cell c = cell(i);
        SqlValue& v = key[i];
        switch (c.kind) {
        case VarType::Long:
            v.type = SQLITE_INTEGER;
            v.integer = c.integer;
            break;
        case VarType::Double:
            v.type = SQLITE_FLOAT;
            v.real = c.real;
            break;
        case VarType::Text:
        case VarType::Binary:
            v.type = c.kind == VarType::Text ? SQLITE_TEXT : SQLITE_BLOB;
            // The bytes are copied, so the key doesn't depend on the row's buffer.
            v.bytes.assign(bytesOf(c));
            break;
        default:
            break;
        }
    }
    return key;
}

// The column's value is read through its sqlite3_value: one call to the
// statement per field instead of two or three. Every connection of this
// layer is opened without a mutex of SQLite's (one thread uses it at a
// time), so the value needs no lock held.
void RowCells::append(sqlite3_stmt* stmt, int column, DataType type, bool typeKnown) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    auto text = [&](VarType kind) {
        // The text is asked for before its length, because the call may convert the value and so
        // change its byte count.
        const unsigned char* p = sqlite3_value_text(value);
        appendBytes(kind, p, sqlite3_value_bytes(value));
    };
    auto integer = [&](VarType kind) {
        Cell c;
        c.kind = kind;
        c.integer = sqlite3_value_int64(value);
        push(c);
    };
    auto real = [&](VarType kind) {
        Cell c;
        c.kind = kind;
        c.real = sqlite3_value_double(value);
        push(c);
    };
    // In a text field a stored number is read as its text: the integer 42 gives "42".
    if (typeKnown && (type == DataType::Text || type == DataType::Memo)) {
        // Most values of a row: one call tells Null (no text) from a text.
        const unsigned char* p = sqlite3_value_text(value);
        if (p == nullptr) {
            push(Cell{});
            return;
        }
        appendBytes(type == DataType::Text ? VarType::Text : VarType::Memo, p,
                    sqlite3_value_bytes(value));
        return;
    }
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL) {
        push(Cell{});
        return;
    }
    if (!typeKnown) {
        switch (storage) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(value);
            Cell c;
            // An integer outside the 32 bits of a Long becomes a Double: 2147483647 is still a
            // Long, 2147483648 isn't.
            if (v >= INT32_MIN && v <= INT32_MAX) {
                c.kind = VarType::Long;
                c.integer = v;
            } else {
                c.kind = VarType::Double;
                c.real = static_cast<double>(v);
            }
            push(c);
            return;
        }
        case SQLITE_FLOAT:
            real(VarType::Double);
            return;
        case SQLITE_TEXT:
            text(VarType::Text);
            return;
        default:
            break;
        }
        // What remains here is a blob, which the switch below reads as Binary.
        type = DataType::LongBinary;
    }
    // Text or a blob in a field of a numeric type is kept as Text: "abc" in a Long field reads as
    // "abc", where a numeric read would give 0.
    const bool stored = storage == SQLITE_TEXT || storage == SQLITE_BLOB;
    switch (type) {
    case DataType::Boolean:
        stored ? text(VarType::Text) : integer(VarType::Boolean);
        return;
    case DataType::Byte:
    case DataType::Integer:
        stored ? text(VarType::Text) : integer(VarType::Integer);
        return;
    case DataType::Long:
        stored ? text(VarType::Text) : integer(VarType::Long);
        return;
    case DataType::Currency:
        stored ? text(VarType::Text) : real(VarType::Currency);
        return;
    case DataType::Single:
        stored ? text(VarType::Text) : real(VarType::Single);
        return;
    case DataType::Double:
        stored ? text(VarType::Text) : real(VarType::Double);
        return;
    case DataType::Date:
        stored ? text(VarType::Text) : real(VarType::Date);
        return;
    case DataType::Text:
        text(VarType::Text);
        return;
    case DataType::Memo:
        text(VarType::Memo);
        return;
    case DataType::Binary:
    case DataType::LongBinary: {
        const void* p = sqlite3_value_blob(value);
        appendBytes(VarType::Binary, p, sqlite3_value_bytes(value));
        return;
    }
    }
    push(Cell{});
}

Variant RowCells::variant(std::size_t i, const TextCodec& codec) const {
    const Cell c = cell(keys_ + i);
    switch (c.kind) {
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return Variant::boolean(c.integer != 0);
    case VarType::Integer:
        return Variant::integer(static_cast<std::int16_t>(c.integer));
    case VarType::Long:
        return Variant::longValue(static_cast<std::int32_t>(c.integer));
    case VarType::Currency:
        // A currency is counted in ten-thousandths: 12.34 becomes 123400. Rounding matters, as the
        // product may fall just below the whole number and a cast would cut it off.
        return Variant::currency(std::llround(c.real * 10000.0));
    case VarType::Single:
        return Variant::single(static_cast<float>(c.real));
    case VarType::Double:
        return Variant::doubleValue(c.real);
    case VarType::Date:
        return Variant::date(c.real);
    case VarType::Text:
    case VarType::Memo: {
        const std::string_view utf8 = bytesOf(c);
        // Text the codec passes through is used as it stands; other text is first converted from
        // UTF-8.
        if (codec.passesThrough(utf8)) {
            return c.kind == VarType::Text ? Variant::text(utf8) : Variant::memo(utf8);
        }
        return c.kind == VarType::Text ? Variant::ownText(codec.fromUtf8(utf8))
                                       : Variant::ownMemo(codec.fromUtf8(utf8));
    }
    case VarType::Binary: {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytesAt(c));
        return Variant::binary(std::vector<std::uint8_t>(p, p + c.size));
    }
    }
    return {};
}

} // namespace tvx::dao::internal
