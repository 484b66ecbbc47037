// Record and page navigation of the archive window: the page buttons of
// the field rows (back sides passed over when asked), the page field of
// the main window, and the record steps through the hit list or through
// its selected rows.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/BrightnessPanel.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/PageBox.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/ProgramMessage.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "platform/vbrt/Conversion.h"

#include <QApplication>

#include <limits>

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

constexpr std::int16_t kTextFirstPage = 12296;
constexpr std::int16_t kTextLastPage = 12297;
constexpr std::int16_t kTextTopOfHitlist = 12195;
constexpr std::int16_t kTextEndOfHitlist = 12196;

} // namespace

void frm_Archiv::Set_ImageButtons(std::int16_t Setmode) {
    m_ImageButtonsMode = Setmode;
    const services::ProgramState& s = services::programState();
    const bool rows = hasRows(hitList_.active());
    if (auto* brightness = mainWindow<commands::BrightnessPanel>()) {
        brightness->Show_BrightnessPanel(false);
    }
    const bool on = Setmode != 0;
    const bool showInactive = s.Settings.ShowInactiveButtons;
    const bool frozen = Setmode != -1 && m_NavFlag;
    auto visibility = [&](QWidget& b) {
        if (Setmode == 0 && !showInactive) {
            if (!m_NavFlag) {
                b.setVisible(false);
            }
        } else if (Setmode == -1 || showInactive) {
            b.setVisible(true);
        }
    };
    for (int i = 4; i <= 5; ++i) {
        kvcontrols::KVButton& scan = rows_->button(FieldRow::Scan, i);
        kvcontrols::KVButton& searchButton = rows_->button(FieldRow::Search, i);
        kvcontrols::KVButton& edit = rows_->button(FieldRow::Edit, i);
        if (!frozen) {
            scan.setButtonEnabled(on);
            searchButton.setButtonEnabled(on);
        }
        edit.setButtonEnabled(rows && on);
        visibility(scan);
        visibility(searchButton);
        visibility(edit);
    }
    if (!frozen) {
        for (int j = 1; j <= 2; ++j) {
            kvcontrols::KVButton& b = rows_->button(FieldRow::Search, j);
            b.setButtonEnabled(on);
            if (Setmode == 0 && !showInactive) {
                b.setVisible(false);
            } else if (Setmode == -1) {
                b.setVisible(true);
            }
        }
    }
    for (int k = 0; k <= 3; ++k) {
        kvcontrols::KVButton& b = rows_->button(FieldRow::Edit, k);
        if (rows) {
            b.setButtonEnabled(on);
            if (Setmode == 0 && !showInactive) {
                b.setVisible(false);
            } else if (Setmode == -1) {
                b.setVisible(true);
            }
        } else {
            b.setButtonEnabled(false);
            b.setVisible(showInactive);
        }
    }
    if (auto* buttons = mainWindow<commands::ButtonBar>()) {
        buttons->Set_ToolbarButtons(m_NavFlag ? 255 : Setmode);
    }
    Set_ImagenumberAndCaption(Setmode != 0);
}

void frm_Archiv::cmdScan_Click(std::int16_t Index) {
    if (Index == 3) {
        Do_ClearFields(0);
    }
    if (Index == 4 || Index == 5) {
        stepPage(Index == 5);
        if (m_SkipStartImage != 0) {
            return; // a step under way shows the page this one asked for
        }
    }
    if (Index >= 0 && Index <= 5) {
        rows_->button(FieldRow::Scan, Index).setButtonEnabled(true);
    }
    unsetCursor();
}

// One page back or forward; with "Skip Backside" back sides are passed
// over (by the page rows' Side, else every even page counts as a back
// side). A step asked for while a page loads only moves the page wanted;
// the running step then shows the latest one.
void frm_Archiv::stepPage(bool forward) {
    const services::ProgramState& s = services::programState();
    const std::int16_t p = shown_.page;
    const std::int16_t count = shown_.pages;
    const bool skip = s.Settings.SkipBackside;
    archive::PageList pages;
    auto isFront = [&](std::int16_t page) {
        const archive::PageEntry* row = pages.page(page);
        return row != nullptr && row->frontSide();
    };
    if (forward ? p >= count : p <= 1) {
        Show_Message(services::Get_Text(forward ? kTextLastPage : kTextFirstPage), forms::vbOKOnly);
        return;
    }
    std::int16_t next = static_cast<std::int16_t>(forward ? p + 1 : p - 1);
    if (skip && store_.HasSideColumn) {
        pages = store_.pageRows(shown_.connect, pagesDatabase());
        const std::int16_t edge = forward ? count : 1;
        next = p;
        bool front = false;
        do {
            next = static_cast<std::int16_t>(forward ? next + 1 : next - 1);
            front = isFront(next);
        } while (!front && next != edge);
        if (!front) {
            Show_Message(services::Get_Text(forward ? kTextLastPage : kTextFirstPage),
                         forms::vbOKOnly);
            next = p; // no front side that way: the page shown is shown again
        }
    } else if (skip && next % 2 == 0) {
        if (forward && next < count) {
            ++next;
        } else if (!forward && next > 1) {
            --next;
        }
    }
    shown_.page = next;
    if (m_SkipStartImage != 0) {
        m_SkipStartImage = next;
        return;
    }
    m_SkipStartImage = next;
    for (;;) {
        std::int16_t page = shown_.page;
        Show_Image(page, hitlistMaximised(), false, 1);
        if (m_SkipStartImage == shown_.page || (forward && shown_.page == 0)) {
            break;
        }
        shown_.page = m_SkipStartImage;
    }
    m_SkipStartImage = 0;
}

// Code 11: the page whose number stands in the main window's page field.
void frm_Archiv::goToPage() {
    auto* pageBox = mainWindow<commands::PageBox>();
    if (pageBox == nullptr) {
        return;
    }
    const double value = vbrt::Val(pageBox->typedPage());
    if (value > std::numeric_limits<std::int16_t>::max() || value < 0) {
        return; // no such page
    }
    const std::int16_t page = vbrt::CInt(value);
    if (m_PostindexMode) {
        m_PostPos = page;
        Show_Postimage();
        return;
    }
    if (page < 1 || page > shown_.pages) {
        return;
    }
    Show_Image(page, hitlistMaximised(), false, 1);
}

// Codes 23 and 24: the previous or next record of the hit list, or of its
// selected rows (in the order they were selected, wrapping with a beep).
// This window moves the hit list and shows the record itself; at either
// end of the list the record stays and the user is told.
void frm_Archiv::stepRecord(bool forward) {
    services::ProgramState& s = services::programState();
    commands::HitlistWindow* h = hitlist();
    if (!hitList_.hasRows()) {
        return;
    }
    shown_.page = 1;
    using Step = search::HitList::Step;
    Step step = Step::NoRows;
    commands::HitListGrid* grid = h != nullptr ? &h->tgrdHitlist(hitList_.active()) : nullptr;
    const std::int32_t n = grid != nullptr ? grid->SelBookmarksCount() : 0;
    if (n > 0) {
        bool wrap = false;
        const std::string current = hitList_.currentBookmark();
        bool moved = false;
        if (forward) {
            for (std::int32_t i = 0; i < n && !moved; ++i) {
                if (current == grid->SelBookmark(i)) {
                    if (i < n - 1) {
                        step = hitList_.selectBookmark(grid->SelBookmark(i + 1), this);
                        moved = true;
                    } else {
                        wrap = true;
                    }
                }
            }
        } else {
            for (std::int32_t i = n - 1; i >= 0 && !moved; --i) {
                if (current == grid->SelBookmark(i)) {
                    if (i > 0) {
                        step = hitList_.selectBookmark(grid->SelBookmark(i - 1), this);
                        moved = true;
                    } else {
                        wrap = true;
                    }
                }
            }
        }
        if (!moved) {
            if (wrap) {
                QApplication::beep();
            }
            step = hitList_.selectBookmark(grid->SelBookmark(forward ? 0 : n - 1), this);
        }
    } else {
        step = forward ? hitList_.next(this) : hitList_.previous(this);
    }
    if (step == Step::AtStart || step == Step::AtEnd) {
        // The record shown stays.
        Show_Message(
            services::Get_Text(step == Step::AtStart ? kTextTopOfHitlist : kTextEndOfHitlist),
            forms::vbOKOnly);
    } else if (step != Step::NoRows) {
        showCurrentRecord();
    }
    if (rows_->container(static_cast<int>(FieldRow::Edit)).isVisible()) {
        for (int i = 0; i < 5; ++i) {
            kvcontrols::KVMaskedText& f = rows_->field(FieldRow::Edit, i);
            if (!f.isHidden()) {
                f.setFocus();
                break;
            }
        }
    }
    if (s.LibraryMode && !hitList_.personalActive()) {
        Action(ArchiveCommand::HitlistChanged);
    }
}

} // namespace tvx::windows
