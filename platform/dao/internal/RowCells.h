#pragma once
// A row's field values as the engine gave them: numbers as numbers, texts
// and blobs as their bytes. The rows of one batch share one buffer, so a
// batch costs one allocation however many rows and fields it has, copying a
// row copies no values, and a field nobody reads costs no value object. What
// a field reads is decided when the row is read (the same decisions as
// variantFromColumn), so the Variant made later is the one
// variantFromColumn gives.

#include "platform/dao/Constants.h"
#include "platform/dao/Variant.h"
#include "platform/dao/internal/SqlValue.h"
#include "platform/dao/internal/TextCodec.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao::internal {

class RowCells {
  public:
    // The buffer the rows of a batch are read into, one after the other.
    using Batch = std::shared_ptr<std::string>;

    // Reads this row at the end of `batch` (without one, into a buffer of
    // its own). The rows of a batch are read one at a time, each to its end
    // before the next begins; once read, a row never changes, so its copies
    // share the buffer.
    void startIn(Batch batch);
    // Room for `cells` cells.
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
    friend class RowBuffers;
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
    Cell cell(std::size_t i) const {
        Cell c;
        std::memcpy(&c, buffer_->data() + base_ + i * sizeof(Cell), sizeof(Cell));
        return c;
    }
    void appendBytes(VarType kind, const void* data, int size);
    const char* bytesAt(const Cell& c) const {
        return buffer_->data() + base_ + slots_ * sizeof(Cell) + c.offset;
    }
    std::string_view bytesOf(const Cell& c) const { return {bytesAt(c), c.size}; }

    // The row in its buffer, from `base_`: room for `slots_` cells (the sort
    // key's, then the fields'), then the texts as UTF-8 and the blobs as
    // they are; offsets, since the buffer moves while its batch is read.
    Batch buffer_;
    std::size_t base_ = 0;
    std::size_t slots_ = 0;
    std::size_t count_ = 0;
    std::size_t keys_ = 0;
};

// The buffers of a run of rows read one after the other: a new one every
// so many rows, so no buffer grows large and a row kept alone keeps little.
class RowBuffers {
  public:
    // `cells` per row; `rows` the most the run will read.
    RowBuffers(std::size_t cells, std::size_t rows) : cells_(cells), rows_(rows) {}
    // The buffer the next row is read into.
    const RowCells::Batch& next();

  private:
    std::size_t cells_;
    std::size_t rows_;
    RowCells::Batch batch_;
    std::size_t inBatch_ = 0;
};

} // namespace tvx::dao::internal
