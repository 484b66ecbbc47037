#pragma once
// The keyword-cell pane that the archive window and the index search window
// both carry: a list of the keywords (several may be selected, a selected
// keyword is a tagged one), five cells showing the keywords from the first
// shown one on, and the tag count. The archive window's cell procedures
// (commands/windows/KeywordCells.h) act on the pane of the window they are
// given through these values and intents; the tags themselves live in the
// archive window's keyword list (KeywordCells::keywordTags), and the
// controls stay the window's own.

#include "commands/windows/FormInterface.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::commands {

class KeywordCellPane : public virtual FormInterface {
  public:
    // A keyword of the list: its text and its keyword number.
    struct Keyword {
        QString text;
        std::int32_t number = 0;
    };

    // Loads the list: entry 0 `none`, then entry r keyword r; the tags of
    // the list go without the window taking the change up, and the cells
    // show from the first keyword on.
    virtual void showKeywordList(const QString& none, const std::vector<Keyword>& keywords) = 0;
    // The list's entries, "none" included (0 while no list is loaded).
    virtual int keywordEntries() const = 0;
    // Whether entry `entry` is selected; false beyond the list.
    virtual bool keywordSelected(int entry) const = 0;
    // Selects or deselects entry `entry` as a click on the list does: the
    // window takes the change up (selecting entry 0 clears every tag). An
    // entry beyond the list changes nothing.
    virtual void selectKeyword(int entry, bool selected) = 0;
    // Deselects every keyword (entries 1 on) without the window taking it up.
    virtual void clearKeywordSelection() = 0;
    // The keyword (from 1) shown in cell slot 0.
    virtual int firstShownKeyword() const = 0;
    // Colours cell slot `slot` (0-4) as tagged or untagged.
    virtual void showCellTagged(std::int16_t slot, bool tagged) = 0;
    // Draws cell slot `slot` (0-4) again.
    virtual void redrawCell(std::int16_t slot) = 0;
    // The tag count ("Marked n/m"): its caption, in red while a keyword is
    // tagged and in grey while none is.
    virtual void showTagCount(const QString& caption, bool anyTagged) = 0;
};

} // namespace tvx::commands
