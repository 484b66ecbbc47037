#pragma once
// What the archive store asks of the archive window and the windows around
// it. The window fills these in when it loads; a hook left empty is skipped,
// so the store also runs without windows (tools, tests).

#include "archive/config/ArchiveConfig.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tvx::archive {

// One keyword of the archive window's keyword table: its number (Position of
// table Keywords) and whether it is selected for the record being written.
struct KeywordMark {
    std::int32_t position = 0;
    bool selected = false;
};

struct StoreHooks {
    // Row of index boxes: 1 scan, 2 search, 3 edit, 4 post-index; index 0-4.
    std::function<QString(int row, int index)> fieldText;
    // The archive window is in post-index mode.
    std::function<bool()> postindexMode;
    // The keyword table in table order.
    std::function<std::vector<KeywordMark>()> keywords;
    // The window's keyword-cell configuration (called at the end of Open_DB).
    std::function<void()> getCellConfig;
    // Shows the hit list's current record again (after a split).
    std::function<void()> showRecord;
    // Requeries the active hit list and puts its display row back (after a
    // split, only while the hit list is shown).
    std::function<void()> requeryHitlist;
    // Archive commands 7 (refill the thumbnails) and 9 (show the clicked
    // thumbnail's page), and whether the thumbnail window is maximised.
    std::function<void(std::int16_t command)> archiveCommand;
    std::function<bool()> thumbnailsMaximised;
    // The window's font and geometry for the field-row layout.
    std::function<FieldRowMetrics()> rowMetrics;
    // Library mode: the folder button's click (lays the window out with or
    // without the folder list and stores the choice).
    std::function<void()> showFolderClick;
    // Asks the user for a text (the position of a moved page); "" for Cancel.
    std::function<QString(const QString& prompt, const QString& title)> inputBox;
};

} // namespace tvx::archive
