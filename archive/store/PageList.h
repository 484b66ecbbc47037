#pragma once
// A record's pages as values, read once from the open archive: what a window
// needs to show page n of the record, walk its front sides and fill its
// thumbnails, without a cursor on the archive. The window keeps the list of
// the record it shows and reads it again when the store announces a change.

#include "platform/dao/Variant.h"

#include <cstdint>
#include <vector>

namespace tvx::archive {

// One page row of table Images.
struct PageEntry {
    std::int16_t number = 0;    // page number, from 1; 0 when the row holds none
    std::int32_t imageFile = 0; // -1 when the row holds no page-file number
    // Column Side: 1 front, 2 back; 0 for Null and in archives without
    // the column.
    std::int16_t side = 0;
    dao::Variant annotations; // column Annotations as stored; Null: none

    bool frontSide() const { return side == 1; }
    bool hasAnnotations() const;
    // The row names a page file (a damaged row may hold Null or a text).
    bool namesPageFile() const { return imageFile >= 0; }
};

// The page rows of one record, in page order.
class PageList {
  public:
    PageList() = default;
    PageList(std::int32_t connect, std::vector<PageEntry> rows)
        : connect_(connect), rows_(std::move(rows)) {}

    std::int32_t connect() const { return connect_; }
    bool empty() const { return rows_.empty(); }
    const std::vector<PageEntry>& rows() const { return rows_; }
    // Page `number` of the record; null when there is none. Rows whose
    // numbers are damaged (missing, repeated, with gaps) are the pages in
    // their order: page n is the n-th row.
    const PageEntry* page(std::int16_t number) const;
    // The number of pages: the rows the record has.
    std::int16_t count() const;

  private:
    std::int32_t connect_ = 0;
    std::vector<PageEntry> rows_;
};

// The record a window shows and where in it: Connect, page count and the
// page shown (from 1; 0 none). Operations on the shown page take it.
struct ShownRecord {
    std::int32_t connect = 0;
    std::int16_t pages = 0;
    std::int16_t page = 0;
};

} // namespace tvx::archive
