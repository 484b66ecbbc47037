#pragma once
// The stand-ins for the main, search, pop-up, ascent and copy-option windows,
// for the unit tests that find windows through their contracts. Each answers
// plainly and records nothing; a member a stand-in does not stand in for
// throws std::logic_error, so a test that reaches it fails loudly. The test
// registers them under the names it needs.

#include "commands/windows/AscentWindow.h"
#include "commands/windows/CopyOptionWindow.h"
#include "commands/windows/MainWindow.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/SearchWindow.h"
#include "testsupport/ArchiveStandIns.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QWidget>

namespace tvx::test {

// The main window: an MDI area whose active child is the active form.
class MainStandIn : public QMainWindow, public commands::MainWindow {
  public:
    MainStandIn();
    QWidget* ActiveForm() override;
    void Bring_ToFront() override {}
    void men_display_zoom_window_Click() override {}
    void men_display_rotate_image_right_Click() override {}
    void men_edit_delete_Click() override {}
    void men_edit_use_filter_Click() override {}
    void men_file_open_archive_Click() override {}
    QLineEdit& txt_image() override { return page_; }
    kvcontrols::KVLabel& lblImage() override;
    kvcontrols::KVButton& cmd1(std::int16_t) override;
    kvcontrols::KVButton& cmd2(std::int16_t) override;
    QAction* menuItem(QStringView) override { return nullptr; }
    QWidget* brightnessControl(QStringView, std::int16_t) override { return nullptr; }
    void showUsedSize(const archive::UsedSizeDisplay&) override {}
    void showUsedSizeWarning(const services::Notice&) override {}
    void Set_ToolbarButtons(std::int16_t) override {}
    void Set_MenuAccess() override {}
    void Set_RecordMenus() override {}
    void Release_AnnotationButtons() override {}
    void Show_BrightnessPanel(bool) override {}
    void Enable_PageButtons(std::int16_t) override {}
    void Set_PostPageButtons(std::int16_t) override {}
    void Set_PostViewButtons(std::int16_t) override {}
    void Set_PostFileButtons(std::int16_t) override {}
    void Enable_HitlistButton(std::int16_t) override {}
    void Enable_RecordFunctionButtons(std::int16_t) override {}
    void Enable_MemoButton(std::int16_t) override {}
    void Enable_ZavoDuvsButton(std::int16_t) override {}
    void Disable_MemoButton() override {}

    QMdiArea mdi;

  private:
    QLineEdit page_;
};

// The search window with an empty keyword pane.
class SearchStandIn : public QWidget, public commands::SearchWindow, public KeywordCellPaneStandIn {
  public:
    bool Get_ArchivConfig() override { return false; }
    std::int16_t ReadWindowPos(const QString&) override { return 2; }
    QWidget& feldsuch(std::int16_t) override;
};

class PopupStandIn : public QWidget, public commands::PopupWindow {
  public:
    QMenu& men_hitlist() override;
    QMenu& men_image() override;
    QMenu& men_zavoduvs() override;
    QMenu& men_cold() override;
    QAction* menuItem(QStringView) override { return nullptr; }
};

class AscentStandIn : public QWidget, public commands::AscentWindow {
  public:
    bool Show_Ascent(std::int32_t, const QString&) override { return false; }
    void Split_Ascent(std::int32_t, std::int32_t) override {}
    void Delete_Ascent(dao::Database&, std::int32_t, const QString&) override {}
};

class CopyOptionStandIn : public QWidget, public commands::CopyOptionWindow {
  public:
    std::int16_t CopyTarget() const override { return 0; }
    bool ExactScale() const override { return false; }
};

} // namespace tvx::test
