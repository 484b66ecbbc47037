#pragma once
// The sort order of a hit list: HitlistSortColumn (the hit-list column
// turned into the archive's order numbering) as an order of a query value,
// from one fixed table of sort codes to columns.

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::search {

// An ORDER BY clause as a value: columns of the program's own, each with
// its direction, written once by sql().
class Order {
  public:
    enum class Direction { Unsaid, Ascending, Descending };
    struct Term {
        QString column;
        Direction direction = Direction::Unsaid;
        bool operator==(const Term&) const = default;
    };

    Order() = default;
    explicit Order(std::vector<Term> terms) : terms_(std::move(terms)) {}

    bool isEmpty() const { return terms_.empty(); }
    // " ORDER BY a ASC, b" (empty for no order).
    QString sql() const;

    bool operator==(const Order&) const = default;

  private:
    std::vector<Term> terms_;
};

// HitlistSortColumn of a hit-list grid column: c - 1 below column 7, else c.
std::int16_t sortColumnOfGridColumn(std::int16_t gridColumn);

// The order of a sort column: the column ascending (or descending), then
// Connect. 0-4 Field1-Field5, 5 Pages, 7, 9 and 11 Disknumber (the media id
// shows the disk number), 12 UserName, 13 ScanDateTime, 14 Changer, 15
// LastChangeDateTime. Any other value names no column of table Search and
// sorts by Connect alone.
Order sortOrder(std::int16_t sortColumn, bool descending);

// Whether a sort by that code carries over to later searches: the field,
// pages and disk-number orders do; the scan and change columns (12-15)
// sort the list at hand only.
bool sortCodeIsKept(std::int16_t sortCode);

} // namespace tvx::search
