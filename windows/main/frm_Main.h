#pragma once
// The main window: the MDI frame that holds the archive, hit-list, image,
// thumbnail and search windows, with the program's menu bar, its button bar
// (a strip of buttons along the left edge and an additional strip along the
// top) and the open archive's used-size bar. Its load completes the
// start-up; its unload unloads the archive window first and then every
// other window, and the program ends.
//
// The menus and buttons send the archive commands to the archive window and
// open the other windows by name; which of them are enabled or shown follows
// the user level, the open archive, the hit list's record and the page shown
// (ButtonStates.cpp). The command handlers live in ViewCommands.cpp,
// FileCommands.cpp and EditCommands.cpp.

#include "archive/store/ArchiveSize.h"
#include "commands/ArchiveCommand.h"
#include "commands/windows/MainWindow.h"
#include "services/messages/Notice.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QScrollBar;
class QToolBar;

namespace kvcontrols {
class KVButton;
class KVContainer;
class KVFloodBar;
class KVLabel;
} // namespace kvcontrols

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::search {
class HitList;
}

namespace tvx::windows {

class frm_Main : public QMainWindow, public commands::MainWindow {
    Q_OBJECT
  public:
    // MDIForm_Load.
    // `store` is the program's open archive and `hitList` its hit list,
    // which the main window hands to the archive window it loads.
    frm_Main(archive::ArchiveStore& store, search::HitList& hitList, QWidget* parent = nullptr);
    archive::ArchiveStore& store() { return store_; }
    search::HitList& hitList() { return hitList_; }
    ~frm_Main() override;

    QMdiArea& mdiArea() { return *mdiArea_; }

    // Where the window starts without a stored place: the room `available`
    // of the screen it starts on.
    void placeOnScreen(const QRect& available);

    // On the first activation of the run only: a window larger than the
    // screen is maximised.
    void MDIForm_Activate();
    // Minimising the main window hides the open archive's window.
    void MDIForm_Resize();
    // Unloads the archive window, closes the databases and unloads every
    // other window until a pass unloads nothing more.
    void MDIForm_Unload();

    // ---- The roles other windows call ---------------------------------------------
    QWidget* ActiveForm() override;
    // The page box.
    void showPagePosition(std::int16_t page, std::int16_t pages) override;
    void clearPagePosition() override;
    void enablePageBox(bool enabled) override;
    QString typedPage() const override;
    int shownPageCount() const override;
    // The button bar and the post-index buttons (ButtonStates.cpp).
    void Set_ToolbarButtons(std::int16_t State) override;
    void Enable_PageButtons(std::int16_t State) override;
    void Enable_HitlistButton(std::int16_t State) override;
    void Enable_ZavoDuvsButton(std::int16_t State) override;
    void Enable_MemoButton(std::int16_t State) override;
    void Disable_MemoButton() override;
    void Enable_RecordFunctionButtons(std::int16_t State) override;
    void Release_AnnotationButtons() override;
    void setSearchButtons(bool enabled, bool shown) override;
    void showAdditionalToolbar(bool shown) override;
    void Set_PostPageButtons(std::int16_t State) override;
    void Set_PostViewButtons(std::int16_t State) override;
    void Set_PostFileButtons(std::int16_t State) override;
    // The menus. An item's enabled state and check mark as the program set
    // them (a hidden item is also disabled for the user, and keeps both).
    void setItemEnabled(QStringView name, bool enabled) override;
    void setItemShown(QStringView name, bool shown) override;
    bool itemEnabled(QStringView name);
    bool itemChecked(QStringView name);
    void setItemChecked(QStringView name, bool checked);
    void Set_MenuAccess() override;
    void Set_RecordMenus() override;
    // The brightness panel and the zoom window.
    void Show_BrightnessPanel(bool Force) override;
    void closeBrightnessPanel() override;
    void followZoomWindow() override;

    // ---- The window's own commands and controls ------------------------------------
    // Shows the window in front, restored if it was minimised.
    void Bring_ToFront();
    // Zoom window: the active image window's viewer zooms to a rectangle
    // while the zoom button (cmd2 0) is down, else leaves that mode.
    void men_display_zoom_window_Click();
    void men_display_rotate_image_right_Click();
    // Delete and Filter image (both do nothing).
    void men_edit_delete_Click() {}
    void men_edit_use_filter_Click() {}
    // Open folder: asks for a folder and opens it.
    void men_file_open_archive_Click();
    // The page field and the page count beside it.
    QLineEdit& txt_image() { return *txt_image_; }
    kvcontrols::KVLabel& lblImage() { return *lblImage_; }
    // Button arrays: cmd1 1 shows the index search window, 2 the
    // window-position reset; cmd2 0 is the zoom-window button (ButtonState
    // 0 while down).
    kvcontrols::KVButton& cmd1(std::int16_t Index) { return *cmd1_.at(Index); }
    kvcontrols::KVButton& cmd2(std::int16_t Index) { return *cmd2_.at(Index); }
    // A menu item by its name; null for an unknown name.
    QAction* menuItem(QStringView name);
    // The brightness controls (HScroll1, KVLabel1, Text1, Check2 with their
    // index, conBrightness with -1) by name; null for an unknown one.
    QWidget* brightnessControl(QStringView name, std::int16_t Index);
    // The open archive's used size against its limit, and a warning
    // threshold it passed (the archive's size model reports both).
    void showUsedSize(const archive::UsedSizeDisplay& display);
    void showUsedSizeWarning(const services::Notice& warning);

    // ---- The button bar ---------------------------------------------------------
    kvcontrols::KVButton& cmdImage(std::int16_t Index) { return *cmdImage_.at(Index); }
    kvcontrols::KVButton& cmd3(std::int16_t Index) { return *cmd3_.at(Index); }
    kvcontrols::KVButton& cmdMemo(std::int16_t Index) { return *cmdMemo_.at(Index); }
    kvcontrols::KVButton& cmdOffice(std::int16_t Index) { return *cmdOffice_.at(Index); }
    kvcontrols::KVButton& Image8(std::int16_t Index) { return *Image8_.at(Index); }
    kvcontrols::KVButton& cmd5() { return *cmd5_; }
    QWidget& KVContainer1() { return *KVContainer1_; }
    QWidget& PanAdditional() { return *PanAdditional_; }
    QToolBar& leftBar() { return *leftBar_; }
    QToolBar& additionalBar() { return *additionalBar_; }

    // ---- Load steps ---------------------------------------------------------------
    void Init_ToolbarButtons();
    void Set_MenuCaptions();

    // ---- Button handlers ------------------------------------------------------------
    void cmdImage_Click(std::int16_t Index);
    void cmd1_Click(std::int16_t Index);
    void cmd2_Click(std::int16_t Index);
    void cmd3_Click(std::int16_t Index);
    void cmdMemo_Click(std::int16_t Index);
    void cmd5_Click();
    // Enter in the page field: the typed page when it is one of the record's.
    void txt_image_Enter();
    void Text1_Change(std::int16_t Index);

    // ---- View menu --------------------------------------------------------------------
    void men_display_fit_all_Click();
    void men_display_fit_width_Click();
    void men_display_1_1_Click();
    void men_display_next_image_Click();
    void men_display_prev_image_Click();
    void men_display_prev_record_Click();
    void men_display_next_record_Click();
    void men_display_zoom_in_Click();
    void men_display_zoom_out_Click();
    void men_display_rotate_image_left_Click();
    void men_display_flip_image_Click();
    void men_display_show_zavoduvs_Click();
    void men_edit_show_index_Click();
    void men_edit_show_hitlist_click();
    void men_edit_more_info_Click();
    void arrangeWindows(int Arrangement); // 0 cascade, 1 horizontal, 2 vertical, 3 icons

    // ---- File, help and plug-in menus -----------------------------------------------
    void men_file_edit_archives_Click();
    void men_file_print_image_Click();
    void men_file_print_hitlist_Click();
    void men_file_quit_Click();
    void men_help_contents_Click();
    void men_help_search_for_Click();
    void men_help_image_info_Click();
    void men_help_info_Click();
    void men_add_ins_add_ins_Click(std::int16_t Index);
    // Print of the active child's content: hit list, tagged thumbnails or page.
    void printActiveWindow();

    // ---- Edit, search and options menus ----------------------------------------------
    void men_edit_scan_Click() { switchWorkRow(0); }
    void men_edit_search_Click();
    void men_edit_edit_Click() { switchWorkRow(2); }
    void men_edit_postindex_Click() { switchWorkRow(3); }
    void men_edit_copy_Click();
    void men_edit_split_record_Click();
    void men_search_index_Click();
    void men_search_extended_index_Click();
    void men_search_fulltext_Click();
    void men_options_choose_language_Click();
    void men_options_memo_Click();
    void men_options_hide_record_Click();
    void men_options_settings_Click();

    // Sends an archive command to the archive window; nothing when it is not
    // loaded.
    static void sendArchiveCommand(commands::ArchiveCommand command);

  protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    archive::ArchiveStore& store_;
    search::HitList& hitList_;
    void buildMenus();
    void buildButtonBar();
    void buildIndicator();
    void connectHandlers();
    void fillWindowList();
    void setZoom(int percent);
    void zoomStep(bool in);
    void setDisplayMode(std::int16_t mode);
    void switchWorkRow(std::int16_t row);
    // The inactive-button rule, in its two forms.
    void showOrHide(QWidget& control, bool enabled);
    void hideOnly(QWidget& control, bool enabled);

    QMdiArea* mdiArea_;
    QMap<QString, QAction*> menuItems_; // by upper-cased name
    // What the window keeps of each menu item: its caption's text number,
    // the shortcut it was designed with (a hidden item loses it, so that it
    // cannot be reached from the keyboard), and the enabled and checked
    // states the item procedures set.
    struct MenuItemState {
        std::int16_t textNumber = 0;
        QKeySequence designShortcut;
        std::optional<bool> enabled;
        std::optional<bool> checked;
    };
    QHash<const QAction*, MenuItemState> itemStates_;
    QMap<QString, QMenu*> menus_;
    std::array<QAction*, 10> plugIns_{};
    QAction* windowList_ = nullptr;
    QList<QAction*> windowListEntries_;

    QToolBar* leftBar_ = nullptr;
    QToolBar* additionalBar_ = nullptr;
    QWidget* KVContainer1_ = nullptr;
    QWidget* PanAdditional_ = nullptr;
    std::array<kvcontrols::KVButton*, 6> cmdImage_{};
    std::array<kvcontrols::KVButton*, 6> cmd1_{};
    std::array<kvcontrols::KVButton*, 13> cmd2_{};
    std::array<kvcontrols::KVButton*, 1> cmd3_{};
    std::array<kvcontrols::KVButton*, 5> cmdMemo_{};
    std::array<kvcontrols::KVButton*, 2> cmdOffice_{};
    std::array<kvcontrols::KVButton*, 4> Image8_{};
    kvcontrols::KVButton* cmd5_ = nullptr;
    QLineEdit* txt_image_ = nullptr;
    kvcontrols::KVLabel* lblImage_ = nullptr;
    kvcontrols::KVContainer* conBrightness_ = nullptr;
    kvcontrols::KVLabel* KVLabel1_ = nullptr; // element 1
    QScrollBar* HScroll1_ = nullptr;          // element 1
    QCheckBox* Check2_ = nullptr;             // element 1
    QLineEdit* Text1_ = nullptr;              // element 1

    kvcontrols::KVContainer* conIndicator_ = nullptr; // owned by the status bar
    kvcontrols::KVFloodBar* panIndicator_ = nullptr;
    QLabel* lblCapacity_ = nullptr;
    bool captionShown_ = false;
    bool activated_ = false;
    bool unloaded_ = false;

  public:
    kvcontrols::KVFloodBar* panIndicator() const { return panIndicator_; }
    QLabel* lblCapacity() const { return lblCapacity_; }
    kvcontrols::KVContainer* conIndicator() const { return conIndicator_; }
};

} // namespace tvx::windows
