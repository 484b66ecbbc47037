#pragma once
// What the other windows and the DDE server call of the main window
// (frm_Main, found as kMainWindow): its commands that others run, its
// active child, the page field and count, the button bar and menu states.
//
// The button and menu procedures take the page or button state as the
// program passes it: 0 off, -1 (True) on; Set_ToolbarButtons also takes 255
// (the shown page was lost: page buttons keep their state). Other values
// are tested as they stand.

#include "archive/store/ArchiveSize.h"
#include "commands/windows/FormInterface.h"
#include "services/messages/Notice.h"

#include <QStringView>

#include <cstdint>

class QAction;
class QLineEdit;

namespace kvcontrols {
class KVButton;
class KVLabel;
} // namespace kvcontrols

namespace tvx::commands {

class MainWindow : public virtual FormInterface {
  public:
    // ---- Window -----------------------------------------------------------------
    // The active MDI child window (the form itself, not its MDI frame);
    // null when none.
    virtual QWidget* ActiveForm() = 0;
    // Shows the window in front, restored if it was minimised.
    virtual void Bring_ToFront() = 0;

    // ---- Commands other windows run ------------------------------------------
    // Zoom window: the active image window's viewer zooms to a rectangle
    // while the zoom button (cmd2 0) is down, else leaves that mode.
    virtual void men_display_zoom_window_Click() = 0;
    // Turns the shown page a quarter to the right.
    virtual void men_display_rotate_image_right_Click() = 0;
    // Delete and Filter image (both do nothing).
    virtual void men_edit_delete_Click() = 0;
    virtual void men_edit_use_filter_Click() = 0;
    // Open folder: asks for a folder and opens it.
    virtual void men_file_open_archive_Click() = 0;

    // ---- Controls other windows read or set -----------------------------------
    // The page field (Text, Enabled, Visible) and the page count beside it.
    virtual QLineEdit& txt_image() = 0;
    virtual kvcontrols::KVLabel& lblImage() = 0;
    // Button arrays: cmd1 1 shows the index search window, 2 the
    // window-position reset; cmd2 0 is the zoom-window button (ButtonState
    // 0 while down).
    virtual kvcontrols::KVButton& cmd1(std::int16_t Index) = 0;
    virtual kvcontrols::KVButton& cmd2(std::int16_t Index) = 0;
    // A menu item by its name (men_edit_show_hitlist ...; Enabled,
    // Visible, Checked); null for an unknown name.
    virtual QAction* menuItem(QStringView name) = 0;
    // The brightness controls (HScroll1, KVLabel1, Text1, Check2 with their
    // index, conBrightness with -1) by name; null for an unknown one.
    virtual QWidget* brightnessControl(QStringView name, std::int16_t Index) = 0;

    // ---- Used-size bar ------------------------------------------------------------
    // Shows the open archive's used size against its limit.
    virtual void showUsedSize(const archive::UsedSizeDisplay& display) = 0;
    // Shows a warning threshold the used size passed.
    virtual void showUsedSizeWarning(const services::Notice& warning) = 0;

    // ---- Button bar and menu states ---------------------------------------------
    // Sets every button and image menu item by the active child, the archive
    // window's mode and the settings; State 0 no page, -1 a page shown, 255
    // the shown page was lost.
    virtual void Set_ToolbarButtons(std::int16_t State) = 0;
    // Enables or hides menus and buttons by user level and read-only state.
    virtual void Set_MenuAccess() = 0;
    // Enables the record menus and buttons for the record now shown.
    virtual void Set_RecordMenus() = 0;
    // Sets the annotation buttons up.
    virtual void Release_AnnotationButtons() = 0;
    // Shows the brightness panel when the setting asks for it, else hides it.
    virtual void Show_BrightnessPanel(bool Force) = 0;
    // Page navigation, post-index work and the single buttons named: enabled
    // when State is not 0; a disabled button is hidden unless inactive
    // buttons are shown.
    virtual void Enable_PageButtons(std::int16_t State) = 0;
    virtual void Set_PostPageButtons(std::int16_t State) = 0;
    virtual void Set_PostViewButtons(std::int16_t State) = 0;
    virtual void Set_PostFileButtons(std::int16_t State) = 0;
    virtual void Enable_HitlistButton(std::int16_t State) = 0;
    virtual void Enable_RecordFunctionButtons(std::int16_t State) = 0;
    virtual void Enable_MemoButton(std::int16_t State) = 0;
    virtual void Enable_ZavoDuvsButton(std::int16_t State) = 0;
    virtual void Disable_MemoButton() = 0;
};

} // namespace tvx::commands
