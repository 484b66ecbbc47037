#pragma once
// The keyword-cell pane's intents over its controls, for the windows that
// carry a pane (the archive window and the index search window): each builds
// its pane's controls to its own design, hands them over once, and takes the
// pane's clicks and scrolling up itself.

#include "commands/windows/KeywordCellPane.h"

#include "controls/drawing/Colors.h"

#include <array>

class QListWidget;
class QScrollBar;

namespace kvcontrols {
class KVLabel;
} // namespace kvcontrols

namespace tvx::windows {

// Colours of tagged and untagged cells and of the tag count (blue-green-red).
inline constexpr kvcontrols::ColorValue kTaggedBack = 0x0000FF;
inline constexpr kvcontrols::ColorValue kTaggedFore = 0xFFFFFF;
inline constexpr kvcontrols::ColorValue kUntaggedBack = 0xC0C0C0;
inline constexpr kvcontrols::ColorValue kUntaggedFore = 0x000000;

class KeywordCellPaneWidgets : public virtual commands::KeywordCellPane {
  public:
    void showKeywordList(const QString& none, const std::vector<Keyword>& keywords) override;
    int keywordEntries() const override;
    bool keywordSelected(int entry) const override;
    void selectKeyword(int entry, bool selected) override;
    void clearKeywordSelection() override;
    int firstShownKeyword() const override;
    void showCellTagged(std::int16_t slot, bool tagged) override;
    void redrawCell(std::int16_t slot) override;
    void showTagCount(const QString& caption, bool anyTagged) override;

  protected:
    struct PaneControls {
        QListWidget* list = nullptr;
        QScrollBar* firstShown = nullptr;
        std::array<kvcontrols::KVLabel*, 5> cells{};
        kvcontrols::KVLabel* tagCount = nullptr;
    };
    // The pane's controls, once the window has built them.
    void usePaneControls(const PaneControls& controls) { pane_ = controls; }

  private:
    PaneControls pane_;
};

} // namespace tvx::windows
