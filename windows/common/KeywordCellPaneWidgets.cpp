/*
 * Carries out the pane's requests on a keyword list, a scroll bar, five cell labels and a count
 * label that belong to the window. The window must call usePaneControls before anything else here,
 * since the methods use the pointers without checking them. Entry 0 of the list stands for no
 * keyword, so the keywords themselves start at entry 1, and the scroll bar's value counts from 1
 * in the same way.
 */
#include "windows/common/KeywordCellPaneWidgets.h"

#include "controls/label/KVLabel.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

namespace tvx::windows {

namespace {

// Entry `n` of the list, null beyond its end: a cell or a record may name a
// keyword the list does not hold.
QListWidgetItem* entryOf(const QListWidget& list, int n) {
    return n >= 0 && n < list.count() ? list.item(n) : nullptr;
}

} // namespace

void KeywordCellPaneWidgets::showKeywordList(const QString& none,
                                             const std::vector<Keyword>& keywords) {
    QListWidget& list = *pane_.list;
    {
        // Keeps the list's signals from reaching the window while the list is only partly filled.
        const QSignalBlocker quiet(list);
        list.clear();
        list.addItem(none);
        for (const Keyword& keyword : keywords) {
            auto* item = new QListWidgetItem(keyword.text);
            item->setData(Qt::UserRole, keyword.number);
            list.addItem(item);
        }
    }
    // The two value changes make the pane draw its cells afresh.
    const int count = static_cast<int>(keywords.size());
    QScrollBar& bar = *pane_.firstShown;
    // The highest value still fills all five cells: 8 keywords give 4, for keywords 4 to 8. Up to
    // five keywords leave 1 as the only position.
    bar.setMaximum(count > 5 ? count - 4 : 1);
    // A scroll bar reports only real changes of value. Opening the range down to 0 lets a bar
    // already at 1 move away and back; the minimum returns to 1 afterwards.
    bar.setMinimum(0);
    bar.setValue(0);
    bar.setValue(1);
    bar.setMinimum(1);
    if (list.count() > 0) {
        // NoUpdate makes the first entry current without selecting it.
        list.setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
}

int KeywordCellPaneWidgets::keywordEntries() const {
    return pane_.list->count();
}

bool KeywordCellPaneWidgets::keywordSelected(int entry) const {
    const QListWidgetItem* item = entryOf(*pane_.list, entry);
    return item != nullptr && item->isSelected();
}

void KeywordCellPaneWidgets::selectKeyword(int entry, bool selected) {
    if (QListWidgetItem* item = entryOf(*pane_.list, entry)) {
        item->setSelected(selected);
    }
}

void KeywordCellPaneWidgets::clearKeywordSelection() {
    QListWidget& list = *pane_.list;
    const QSignalBlocker quiet(list);
    // Starts at 1, so the entry for no keyword keeps its selection state.
    for (int k = 1; k < list.count(); ++k) {
        list.item(k)->setSelected(false);
    }
}

int KeywordCellPaneWidgets::firstShownKeyword() const {
    return pane_.firstShown->value();
}

void KeywordCellPaneWidgets::showCellTagged(std::int16_t slot, bool tagged) {
    // Slots run from 0 to 4; at() throws for others, including negative ones, which become huge
    // when cast.
    kvcontrols::KVLabel& cell = *pane_.cells.at(static_cast<std::size_t>(slot));
    cell.setBackColor(tagged ? kTaggedBack : kUntaggedBack);
    cell.setForeColor(tagged ? kTaggedFore : kUntaggedFore);
}

void KeywordCellPaneWidgets::redrawCell(std::int16_t slot) {
    pane_.cells.at(static_cast<std::size_t>(slot))->update();
}

void KeywordCellPaneWidgets::showTagCount(const QString& caption, bool anyTagged) {
    kvcontrols::KVLabel& label = *pane_.tagCount;
    // Only a count in the other colour turns.
    if (!anyTagged && label.backColor() == kTaggedBack) {
        label.setBackColor(kUntaggedBack);
        label.setForeColor(kUntaggedFore);
    } else if (anyTagged && label.backColor() == kUntaggedBack) {
        label.setBackColor(kTaggedBack);
        label.setForeColor(kTaggedFore);
    }
    label.setCaption(caption);
}

} // namespace tvx::windows
