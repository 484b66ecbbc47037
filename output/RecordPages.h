#pragma once
// The page rows of one record as a print or page-text run reads them: page
// n loaded into an image slot of the run's own, with the annotations stored
// in its row, and the side its row names.

#include "archive/store/PageList.h"
#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tvx::output {

// A page loaded for printing or for its text. The run frees the slot.
struct LoadedPage {
    std::int16_t slot = 0; // 1-32; 32000 an embedded document; 0 or less: not loaded
    QString path;          // the page file
    // 1 front side, anything else a back side; none without a Side column.
    std::optional<std::int16_t> side;

    bool loaded() const { return slot > 0; }
    bool printable() const { return slot > 0 && slot != kEmbeddedDocument; }
    static constexpr std::int16_t kEmbeddedDocument = 32000;
};

class RecordPages {
  public:
    // rows: the record's rows of table Images, as the open archive gives
    // them (ArchiveStore::pageRows); pageTree: the folder of the archive's
    // page files (<archive>.QBX).
    RecordPages(archive::PageList rows, QString pageTree, bool sideColumn);

    // The number of page rows.
    std::int16_t count() const;
    // Loads page `number` (from 1) into a new slot and attaches the
    // annotations of its row. A page without a row, or whose file cannot
    // be read, is not loaded and adds its message to `notices`.
    LoadedPage load(std::int16_t number, services::Notices& notices);
    // The side of page `number` as its row names it, without loading it.
    std::optional<std::int16_t> side(std::int16_t number) const;

  private:
    std::optional<std::int16_t> sideOf(const archive::PageEntry& row) const;

    archive::PageList rows_;
    QString pageTree_;
    bool sideColumn_;
};

} // namespace tvx::output
