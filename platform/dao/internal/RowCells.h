#pragma once
// A row's field values as the engine gave them: numbers as numbers, texts
// and blobs as their bytes in one buffer for the whole row. The Variant of
// a field is made when it is asked for, so a row costs two allocations
// however many fields it has, and a field nobody reads costs no value
// object. What a field reads is decided when the row is read (the same
// decisions as variantFromColumn), so the Variant made later is the one
// variantFromColumn gives.

#include "platform/dao/Constants.h"
#include "platform/dao/Variant.h"
#include "platform/dao/internal/SqlValue.h"
#include "platform/dao/internal/TextCodec.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao::internal {

class RowCells {
  public:
    // Room for `cells` cells and the usual texts of a row, in one allocation.
    void reserve(std::size_t cells);
    // The row's sort key comes first: result column `column` as SQLite
    // stored it. Only before the first field.
    void appendKey(sqlite3_stmt* stmt, int column);
    // Reads result column `column` of the statement's row as a field of
    // `type` (typeKnown false: the kind follows the stored value).
    void append(sqlite3_stmt* stmt, int column, DataType type, bool typeKnown);

    // The sort key's values, to bind to a statement.
    std::vector<SqlValue> sortKey() const;

    // Fields, from 0.
    std::size_t size() const { return count_ - keys_; }
    VarType kind(std::size_t i) const { return cell(keys_ + i).kind; }
    bool isNull(std::size_t i) const { return kind(i) == VarType::Null; }
    Variant variant(std::size_t i, const TextCodec& codec) const;

  private:
    struct Cell {
        VarType kind = VarType::Null;
        std::uint32_t size = 0; // bytes of a text or blob
        union {
            sqlite3_int64 integer = 0;
            double real;
            std::size_t offset; // of a text or blob after the cells
        };
    };
    void push(const Cell& c);
    Cell cell(std::size_t i) const;
    void appendBytes(VarType kind, const void* data, int size);
    const char* bytesAt(const Cell& c) const {
        return buffer_.data() + slots_ * sizeof(Cell) + c.offset;
    }
    std::string_view bytesOf(const Cell& c) const { return {bytesAt(c), c.size}; }

    // One buffer per row: room for `slots_` cells (the sort key's, then the
    // fields'), then the texts as UTF-8 and the blobs as they are.
    std::string buffer_;
    std::size_t slots_ = 0;
    std::size_t count_ = 0;
    std::size_t keys_ = 0;
};

} // namespace tvx::dao::internal
