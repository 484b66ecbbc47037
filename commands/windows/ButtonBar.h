#pragma once
// The main window's button bar as the other windows set it: the state of
// its buttons (and of the image menu items that go with them) for the page
// shown, and the single buttons that follow the hit list, the record and
// the open windows.
//
// States are passed as the program passes them: 0 off, -1 (True) on; a
// disabled button is hidden unless inactive buttons are shown. Other
// values are tested as they stand.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class ButtonBar : public virtual FormInterface {
  public:
    // Sets every button and image menu item by the active child, the archive
    // window's mode and the settings; State 0 no page, -1 a page shown, 255
    // the shown page was lost (the page buttons keep their state).
    virtual void Set_ToolbarButtons(std::int16_t State) = 0;
    // The record-step buttons (previous and next entry of the hit list).
    virtual void Enable_PageButtons(std::int16_t State) = 0;
    // The hit-list, thumbnail and memo buttons.
    virtual void Enable_HitlistButton(std::int16_t State) = 0;
    virtual void Enable_ZavoDuvsButton(std::int16_t State) = 0;
    virtual void Enable_MemoButton(std::int16_t State) = 0;
    // The memo button disabled, hidden unless inactive buttons are shown.
    virtual void Disable_MemoButton() = 0;
    // The record function buttons (memo, hidden mark, annotations), all up.
    virtual void Enable_RecordFunctionButtons(std::int16_t State) = 0;
    // The annotation buttons come back up.
    virtual void Release_AnnotationButtons() = 0;
    // The buttons that show the index search window and reset the window
    // positions: enabled and shown as given.
    virtual void setSearchButtons(bool enabled, bool shown) = 0;
    // The additional bar along the top, shown or hidden as a whole.
    virtual void showAdditionalToolbar(bool shown) = 0;
};

} // namespace tvx::commands
