// The hit-list grids and the mouse: a heading click sorts (the archive
// window runs the query again in the new order), a click on a data row shows
// its record again, and the right button opens the hit-list context menu
// with its items enabled for the column, the user level and the archive.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitListOrder.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/hitlist/frm_Hitlist.h"

#include <QCursor>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextFulltextSorted = 12576;

bool sortableHeading(int c) {
    return (c >= 1 && c <= 6) || c == 9 || (c >= 12 && c <= 15);
}

bool sortableByMenu(int c) {
    return (c >= 1 && c <= 6) || (c >= 11 && c <= 15);
}

} // namespace

void frm_Hitlist::gridMouseDown(int /*slot*/, double x, double y) {
    m_PressX = x;
    m_PressY = y;
}

void frm_Hitlist::gridMouseMove(int slot, Qt::MouseButtons buttons, double x, double y) {
    services::ProgramState& s = services::programState();
    m_LastMouseX = x;
    m_LastMouseY = y;
    // Rows dragged out of the normal grid go to the personal list's button;
    // the row numbers and the top visible row start no drag.
    if (slot != 0 || !(buttons & Qt::LeftButton) || s.LibraryMode || hitList_.active() != 0) {
        return;
    }
    constexpr double kDragThreshold = 60; // twips
    if (x <= m_PressX + kDragThreshold && x >= m_PressX - kDragThreshold &&
        y <= m_PressY + kDragThreshold && y >= m_PressY - kDragThreshold) {
        return;
    }
    HitListView& normal = grid(0);
    if (normal.columnAtTwips(x) > 0 && normal.visibleRowAtTwips(y) > 0) {
        m_PressX = x;
        m_PressY = y;
        startRowDrag();
    }
}

void frm_Hitlist::gridMouseUp(int slot, Qt::MouseButton button, double x, double y) {
    m_PressX = x;
    m_PressY = y;
    if (button == Qt::RightButton && SearchOK(static_cast<std::int16_t>(slot))) {
        showContextMenu(slot);
    }
}

void frm_Hitlist::showContextMenu(int slot) {
    auto* popup = commands::loadWindowAs<commands::PopupWindow>(commands::kPopUpWindow);
    if (popup == nullptr) {
        return;
    }
    const services::ProgramState& s = services::programState();
    const int c = grid(slot).columnAtTwips(m_LastMouseX);
    const bool indexList = archiveSearchMode() != 1;
    const bool readOnly = store_.ReadOnlyArchive;
    const bool personal = hitList_.personalActive();
    const bool mayChangeRows =
        ((s.UserLevel >= 80 && !s.LibraryMode) || personal) && (!readOnly || personal);
    const auto enable = [popup](const char* name, bool on) {
        popup->setItemEnabled(QString::fromLatin1(name), on);
    };
    enable("men_hitlist_export", s.UserLevel >= 80);
    enable("men_hitlist_export_clipboard", s.UserLevel >= 80);
    for (const char* always :
         {"men_hitlist_select_all", "men_hitlist_change_selections",
          "men_hitlist_delete_selections", "men_hitlist_print", "men_hitlist_select"}) {
        enable(always, true);
    }
    const bool sortable = sortableByMenu(c) && indexList;
    enable("men_hitlist_sort_ascend", sortable);
    enable("men_hitlist_sort_descent", sortable);
    enable("men_hitlist_add_column", sortable);
    enable("men_hitlist_send_to", s.UserLevel >= 70);
    enable("men_hitlist_ocr", !personal);
    enable("men_hitlist_ocr_fulltext", false);
    enable("men_hitlist_ocr_zones", false);
    // Records are combined by an index field, never by their page count.
    enable("men_hitlist_combine_rows", mayChangeRows && c >= 1 && c <= 5 && indexList);
    enable("men_hitlist_delete_rows", mayChangeRows);
    enable("men_hitlist_filter_images", mayChangeRows && indexList);
    popup->popUp(commands::PopupWindow::Menu::Hitlist, QCursor::pos());
}

void frm_Hitlist::gridClick(int slot, Qt::KeyboardModifiers keys, bool rowMoved) {
    const services::ProgramState& s = services::programState();
    const std::int16_t mode = archiveSearchMode();
    HitListView& clicked = grid(slot);
    const int r = clicked.visibleRowAtTwips(m_LastMouseY);
    if (mode == 1 && r == HitListView::kHeadingRow) {
        Show_Message(services::Get_Text(kTextFulltextSorted), forms::vbOKOnly);
        return;
    }
    if (!SearchOK(static_cast<std::int16_t>(slot))) {
        return;
    }
    if (r == HitListView::kHeadingRow) {
        const int c = clicked.columnAtTwips(m_LastMouseX);
        if (sortableHeading(c)) {
            // Shift alone sorts descending; with Ctrl as well it does not.
            SortHitlist(keys == Qt::ShiftModifier ? 2 : 1);
        }
        return;
    }
    if (r == HitListView::kNoRow) {
        return;
    }
    if (s.LibraryMode && hitList_.active() == 0) {
        toArchive(55);
        return;
    }
    if (!rowMoved) {
        // The record of the row clicked again is shown again.
        hitList_.selectBookmark(hitList_.currentBookmark(), this);
    }
}

void frm_Hitlist::SortHitlist(std::int16_t Gruppe) {
    services::ProgramState& s = services::programState();
    HitListView& active = grid(hitList_.active());
    for (std::int16_t c = 1; c <= 15; ++c) {
        active.SetColumnSortMark(c, false);
    }
    const int c = active.columnAtTwips(m_LastMouseX);
    if (c < 0) {
        return;
    }
    active.SetColumnSortMark(static_cast<std::int16_t>(c), true);
    s.HitlistSortColumn = search::sortColumnOfGridColumn(static_cast<std::int16_t>(c));
    toArchive(Gruppe == 2 ? 53 : 22);
}

std::int16_t frm_Hitlist::SortColumn(std::int16_t GridColumn) {
    m_SortColumn = GridColumn;
    HitListView& active = grid(hitList_.active());
    if (!active.hitListModel().sortMark(GridColumn)) {
        for (std::int16_t c = 0; c <= 15; ++c) {
            active.SetColumnSortMark(c, false);
        }
        active.SetColumnSortMark(GridColumn, true);
    }
    return m_SortColumn;
}

} // namespace tvx::windows
