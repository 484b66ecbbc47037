// The keyword-cell pane of the archive window, and the cell procedures that
// act on the pane of any window that carries one (this window's and the
// index search window's): the keyword list loaded into a pane, the tags of
// the one keyword table of the run kept in step with the pane's list, five
// cells shown at a time with their colours, a record's keywords marked.

#include "archive/store/ArchiveStore.h"
#include "archive/store/KeywordCells.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/WindowPositions.h"

#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "imaging/include/KVFPic.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>

#include <cmath>

namespace tvx::windows {

namespace {

// Text numbers for Get_Text: the first labels row 0 of the keyword list, the second stands before
// the tag count.
constexpr std::int16_t kTextNone = 12928;
constexpr std::int16_t kTextMarked = 12929;

// The pane's design, in twips: label, list, scroll bar, five cells.
constexpr int kPaneWidth = 1755;
constexpr int kPaneHeight = 5880;

// One table serves every pane. Keywords start at row 1, and Read_Keywordlist replaces the whole
// vector, so no reference to an entry may be kept across that call.
std::vector<services::KeywordEntry>& table() {
    return services::programState().KeywordTable;
}

} // namespace

// Rounds to the nearest pixel: at 15 twips per pixel the pane's 1755 twips become 117.
int frm_Archiv::twips(int value) const {
    return static_cast<int>(std::lround(value / twipsPerPixel(*this)));
}

void frm_Archiv::buildCellPane() {
    panShowCells_ = new kvcontrols::KVContainer(this);
    panShowCells_->setObjectName(QStringLiteral("panShowCells"));
    panShowCells_->setFixedWidth(twips(kPaneWidth));
    lblCells_ = new kvcontrols::KVLabel(panShowCells_);
    lblCells_->setObjectName(QStringLiteral("lblCells"));
    lblCells_->setCaption(QString());
    lblCells_->setAlignment(2);
    lblCells_->setBackColor(kUntaggedBack);
    lblCells_->setForeColor(kUntaggedFore);
    lblCells_->setGeometry(twips(60), twips(45), twips(1635), twips(375));
    // Cell k starts at 420 + 1080 * k, so the tops run from 420 to 4740 and the last cell ends at
    // 5820, level with the scroll bar.
    for (int k = 0; k < 5; ++k) {
        auto* caption = new kvcontrols::KVLabel(panShowCells_);
        caption->setObjectName(QStringLiteral("panCells_%1").arg(k));
        caption->setCaption(QString());
        caption->setAlignment(2);
        caption->setWordBreak(true);
        caption->setBorderStyle(1);
        caption->setBackColor(kUntaggedBack);
        caption->setForeColor(kUntaggedFore);
        caption->setGeometry(twips(60), twips(420 + 1080 * k), twips(1320), twips(1080));
        // Caption and picture of a slot both lead to Tag_Cells, as either may be the one under the
        // mouse; k is captured by value because it changes with the loop.
        connect(caption, &kvcontrols::KVLabel::Click, this,
                [this, k] { Tag_Cells(*this, static_cast<std::int16_t>(k)); });
        panCells_[static_cast<std::size_t>(k)] = caption;
        auto* picture = new KVFPic(panShowCells_);
        picture->setObjectName(QStringLiteral("kvfCells_%1").arg(k));
        // Inset by 60 twips on each side of the caption, so the caption's border stays visible
        // around the picture.
        picture->setGeometry(twips(120), twips(480 + 1080 * k), twips(1200), twips(960));
        picture->hide();
        connect(picture, &KVFPic::Click, this,
                [this, k] { Tag_Cells(*this, static_cast<std::int16_t>(k)); });
        kvfCells_[static_cast<std::size_t>(k)] = picture;
    }
    vscrCells_ = new QScrollBar(Qt::Vertical, panShowCells_);
    vscrCells_->setObjectName(QStringLiteral("vscr_cells"));
    vscrCells_->setGeometry(twips(1440), twips(420), twips(255), twips(5400));
    // Set before the connect: moving the value from 0 to 1 would otherwise call vscr_cells_Change
    // while the pane is half built.
    vscrCells_->setRange(1, 1);
    connect(vscrCells_, &QScrollBar::valueChanged, this, [this] { vscr_cells_Change(); });
    lstCells_ = new QListWidget(panShowCells_);
    lstCells_->setObjectName(QStringLiteral("lst_Cells"));
    lstCells_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Covers the same area as the cells and the scroll bar, so it starts hidden.
    lstCells_->setGeometry(twips(60), twips(420), twips(1635), twips(5415));
    lstCells_->hide();
    // This signal also comes for selections made in code, which is how Tag_Cells and the others
    // change the tags by way of the list.
    connect(lstCells_, &QListWidget::itemSelectionChanged, this, [this] { lst_Cells_Click(); });
    panShowCells_->hide();
    usePaneControls({lstCells_, vscrCells_, panCells_, lblCells_});
}

void frm_Archiv::Get_CellConfig() {
    archive::Get_CellConfig(store_);
}

void frm_Archiv::Read_Keywordlist(commands::KeywordCellPane& CellForm) {
    archive::KeywordList list = archive::readKeywordList(store_);
    showNotices(list.notices);
    if (!list.read) {
        return; // the pane keeps what it showed
    }
    services::ProgramState& s = services::programState();
    s.KeywordTable = std::move(list.entries);
    // Row 0 is no keyword: 13 entries make a count of 12. The list read must therefore bring that
    // row.
    s.KeywordCount = static_cast<std::int16_t>(s.KeywordTable.size() - 1);
    // The new entries replace the old tags; reloadArchiveSettings notes the marked positions
    // beforehand and marks them again.
    s.TaggedCount = 0;
    fillKeywordPane(CellForm);
}

// Fills a pane from the table already in memory, so a second window can show the same list without
// another read.
void frm_Archiv::fillKeywordPane(commands::KeywordCellPane& CellForm) {
    const services::ProgramState& s = services::programState();
    std::vector<commands::KeywordCellPane::Keyword> keywords;
    for (int r = 1; r <= s.KeywordCount; ++r) {
        const services::KeywordEntry& k = table()[static_cast<std::size_t>(r)];
        keywords.push_back({k.Text.trimmed(), k.Position});
    }
    // This text becomes row 0, which stands for no keyword; the rows after it keep the table's
    // numbering.
    CellForm.showKeywordList(
        QStringLiteral(" *** ") + services::Get_Text(kTextNone) + QStringLiteral(" ***"), keywords);
    Show_CellStat(CellForm);
}

void frm_Archiv::Show_CellStat(commands::KeywordCellPane& CellForm) {
    const services::ProgramState& s = services::programState();
    // Three tags among 12 keywords give 3/12. The flag turns true from the first tag on.
    CellForm.showTagCount(services::Get_Text(kTextMarked) +
                              QStringLiteral(" %1/%2").arg(s.TaggedCount).arg(s.KeywordCount),
                          s.TaggedCount >= 1);
}

void frm_Archiv::Color_Cells(commands::KeywordCellPane& CellForm, std::int16_t Index) {
    const services::ProgramState& s = services::programState();
    // With keyword 6 shown first, slot 2 holds keyword 8. A slot past the last keyword is coloured
    // as untagged.
    const int n = CellForm.firstShownKeyword() + Index;
    const bool tagged = n >= 1 && n <= s.KeywordCount &&
                        static_cast<std::size_t>(n) < table().size() &&
                        table()[static_cast<std::size_t>(n)].Tagged == 1;
    CellForm.showCellTagged(Index, tagged);
}

void frm_Archiv::Tag_Cells(commands::KeywordCellPane& CellForm, std::int16_t Index) {
    const int n = CellForm.firstShownKeyword() + Index;
    // Read before the tags are cleared below. In single mode a click on a tagged keyword therefore
    // clears everything and tags nothing, which is how a tag is taken off.
    const bool wasSelected = CellForm.keywordSelected(n);
    // At 0 a click replaces the earlier tags; otherwise it adds to them, and a keyword already
    // tagged stays so.
    if (services::programState().CellSelectAdd == 0) {
        // The middle step clears every tag through the list's click.
        CellForm.selectKeyword(0, false);
        // Row 0 was deselected just before, so this is a real change and the list reports it.
        CellForm.selectKeyword(0, true);
        // Row 0 must not stay selected, or lst_Cells_Click would treat the next keyword's
        // selection as one more clearing.
        CellForm.selectKeyword(0, false);
    }
    if (!wasSelected) {
        CellForm.selectKeyword(n, true);
    }
}

// Marks the keywords of the hit list's current record. Old tags go first, so with no current row
// or no keywords the pane ends with row 0 selected.
void frm_Archiv::Show_CellPositions(commands::KeywordCellPane& CellForm) {
    if (!store_.CellsInUse) {
        return;
    }
    CellForm.selectKeyword(0, false);
    CellForm.selectKeyword(0, true); // every keyword untagged
    if (hitList_.currentRow() < 0) {
        return;
    }
    QString cells;
    try {
        cells = services::fromAnsi(hitList_.field("Cells").toText());
    } catch (const std::exception&) {
        return; // a hit list without the column: no keywords
    }
    if (cells.isEmpty()) {
        return;
    }
    // Done only once there are keywords to mark, since a selected row 0 would clear each of them
    // again.
    CellForm.selectKeyword(0, false);
    const services::ProgramState& s = services::programState();
    for (const std::int32_t position : archive::cellPositionsOf(cells)) {
        for (int r = 1; r <= s.KeywordCount && static_cast<std::size_t>(r) < table().size(); ++r) {
            // The record stores positions, not row numbers, so each one is looked up; a position
            // missing from the table marks nothing.
            if (table()[static_cast<std::size_t>(r)].Position == position) {
                CellForm.selectKeyword(r, true);
            }
        }
    }
}

void frm_Archiv::Refresh_Cells(commands::KeywordCellPane& CellForm) {
    const services::ProgramState& s = services::programState();
    if (!store_.CellsInUse || s.Settings.HideCells || s.Settings.Cells5x5) {
        return;
    }
    for (std::int16_t k = 0; k < 5; ++k) {
        Color_Cells(*this, k);
        CellForm.redrawCell(k);
    }
}

// Carries the list's selection over to the table's tags, then updates the count and the five cell
// colours from them.
void frm_Archiv::lst_Cells_Click() {
    // Deselecting rows below raises the same signal again; the flag makes those inner calls return
    // at once.
    if (cellListBusy_) {
        return;
    }
    cellListBusy_ = true;
    services::ProgramState& s = services::programState();
    QListWidget& list = *lstCells_;
    if (!list.selectedItems().isEmpty()) {
        QListWidgetItem* none = list.item(0);
        // Row 0 outranks every other selected row: all tags are cleared and the keyword rows
        // deselected, while row 0 itself stays selected.
        if (none != nullptr && none->isSelected()) {
            s.TaggedCount = 0;
            for (int r = 1; r <= s.KeywordCount; ++r) {
                if (static_cast<std::size_t>(r) < table().size()) {
                    table()[static_cast<std::size_t>(r)].Tagged = 0;
                }
                selectKeyword(r, false);
            }
        } else {
            // Row 0 is not among the selected rows here, so their number is the number of tagged
            // keywords.
            s.TaggedCount = static_cast<std::int16_t>(list.selectedItems().size());
            for (int r = 1; r < list.count() && static_cast<std::size_t>(r) < table().size(); ++r) {
                table()[static_cast<std::size_t>(r)].Tagged = list.item(r)->isSelected() ? 1 : 0;
            }
        }
        Show_CellStat(*this);
        for (std::int16_t k = 0; k < 5; ++k) {
            Color_Cells(*this, k);
        }
    }
    cellListBusy_ = false;
}

// The scroll bar's value is the number of the first keyword shown. At 6 the slots stand for
// keywords 6 to 10; with only 8 keywords the captions of the last two are hidden.
void frm_Archiv::vscr_cells_Change() {
    const services::ProgramState& s = services::programState();
    const int first = vscrCells_->value();
    const int last = first + 4;
    for (int i = first; i <= last; ++i) {
        const int k = i - first;
        kvcontrols::KVLabel& caption = *panCells_[static_cast<std::size_t>(k)];
        KVFPic& picture = *kvfCells_[static_cast<std::size_t>(k)];
        Color_Cells(*this, static_cast<std::int16_t>(k));
        if (i > s.KeywordCount || static_cast<std::size_t>(i) >= table().size() || i < 1) {
            caption.hide();
            continue; // the picture stays as it was
        }
        caption.setVisible(!s.Settings.Cells5x5);
        const services::KeywordEntry& cell = table()[static_cast<std::size_t>(i)];
        if (cell.Type == 1) {
            // A type 1 keyword is shown as a picture, so text left from an earlier scroll position
            // is removed.
            caption.setCaption(QString());
            // The text form of the picture is preferred; the raw bytes serve when it is empty.
            picture.setCellBitmap(cell.GraphicText.isEmpty() ? QVariant(cell.GraphicBytes)
                                                             : QVariant(cell.GraphicText));
            if (!s.Settings.Cells5x5) {
                picture.show();
                picture.raise();
                caption.update();
            }
        } else if (cell.Type == 2) {
            // The slot may still show the picture of the keyword that stood here before scrolling.
            picture.hide();
            caption.setCaption(cell.Text.trimmed());
            if (!s.Settings.Cells5x5) {
                caption.update();
            }
        } else if (!s.Settings.Cells5x5) {
            caption.update();
        }
    }
}

void frm_Archiv::cmd_ClearFields_Click() {
    for (int i = 0; i < 5; ++i) {
        library_.from[static_cast<std::size_t>(i)]->setText(QString());
        library_.to[static_cast<std::size_t>(i)]->setText(QString());
    }
    // The range fields are emptied in any case; the keyword tags go only under the conditions
    // checked there.
    resetKeywordTags();
}

void frm_Archiv::resetKeywordTags() {
    const services::ProgramState& s = services::programState();
    if (store_.CellsInUse && s.Settings.ClearKeywords && keywordEntries() >= 1) {
        // Deselected first, so that selecting it is a change however it stood.
        selectKeyword(0, false);
        // Selecting row 0 untags every keyword through the list's handler.
        selectKeyword(0, true);
    }
}

void frm_Archiv::keyReleaseEvent(QKeyEvent* event) {
    // Form_KeyUp: cell clicks tag one keyword at a time again.
    services::programState().CellSelectAdd = 0;
    QWidget::keyReleaseEvent(event);
}

} // namespace tvx::windows
