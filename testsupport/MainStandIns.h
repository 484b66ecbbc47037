#pragma once
// Stand-ins for the main window's roles, one for each, for the unit tests of
// the windows that use the main window. A stand-in notes what it is asked
// and answers with what the test set; it does none of the main window's own
// work (which buttons and menus follow from a state is tested on the real
// window). MainStandIn carries every role under the main window's name, as
// frm_Main does.

#include "commands/windows/MainWindow.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tvx::test {

class MdiFrameStandIn : public virtual commands::MdiFrame {
  public:
    QWidget* ActiveForm() override { return activeForm; }

    QWidget* activeForm = nullptr; // the child window that is to be the active one
};

class PageBoxStandIn : public virtual commands::PageBox {
  public:
    void showPagePosition(std::int16_t page, std::int16_t pages) override;
    void clearPagePosition() override;
    void enablePageBox(bool enabled) override { pageBoxEnabled = enabled; }
    QString typedPage() const override { return pageField; }
    int shownPageCount() const override { return pageCount.toInt(); }

    QString pageField; // what the page field shows, or what the user typed there
    QString pageCount; // the count beside it
    std::optional<bool> pageBoxEnabled;
};

class ButtonBarStandIn : public virtual commands::ButtonBar {
  public:
    void Set_ToolbarButtons(std::int16_t State) override { toolbarStates.push_back(State); }
    void Enable_PageButtons(std::int16_t State) override { pageButtons = State; }
    void Enable_HitlistButton(std::int16_t State) override { hitlistButton = State; }
    void Enable_ZavoDuvsButton(std::int16_t State) override { thumbnailButton = State; }
    void Enable_MemoButton(std::int16_t State) override { memoButton = State; }
    void Disable_MemoButton() override { memoButton = 0; }
    void Enable_RecordFunctionButtons(std::int16_t State) override {
        recordFunctionButtons = State;
    }
    void Release_AnnotationButtons() override { ++annotationReleases; }
    void setSearchButtons(bool enabled, bool shown) override {
        searchButtons = std::pair{enabled, shown};
    }
    void showAdditionalToolbar(bool shown) override { additionalToolbar = shown; }

    std::vector<std::int16_t> toolbarStates; // the page states set, in order
    std::optional<std::int16_t> pageButtons;
    std::optional<std::int16_t> hitlistButton;
    std::optional<std::int16_t> thumbnailButton;
    std::optional<std::int16_t> memoButton;
    std::optional<std::int16_t> recordFunctionButtons;
    int annotationReleases = 0;
    std::optional<std::pair<bool, bool>> searchButtons; // (enabled, shown)
    std::optional<bool> additionalToolbar;
};

class PostIndexButtonsStandIn : public virtual commands::PostIndexButtons {
  public:
    void Set_PostPageButtons(std::int16_t State) override { postPageButtons = State; }
    void Set_PostViewButtons(std::int16_t State) override { postViewButtons = State; }
    void Set_PostFileButtons(std::int16_t State) override { postFileButtons = State; }

    std::optional<std::int16_t> postPageButtons;
    std::optional<std::int16_t> postViewButtons;
    std::optional<std::int16_t> postFileButtons;
};

class MenuStatesStandIn : public virtual commands::MenuStates {
  public:
    void setItemEnabled(QStringView name, bool enabled) override {
        itemsEnabled[name.toString()] = enabled;
    }
    void setItemShown(QStringView name, bool shown) override {
        itemsShown[name.toString()] = shown;
    }
    void Set_MenuAccess() override { ++menuAccessSet; }
    void Set_RecordMenus() override { ++recordMenusSet; }

    // The last state each item was given, by the name it was given under.
    std::map<QString, bool> itemsEnabled;
    std::map<QString, bool> itemsShown;
    int menuAccessSet = 0;
    int recordMenusSet = 0;
};

class BrightnessPanelStandIn : public virtual commands::BrightnessPanel {
  public:
    void Show_BrightnessPanel(bool Force) override { panelShows.push_back(Force); }
    void closeBrightnessPanel() override { ++panelCloses; }

    std::vector<bool> panelShows; // the Force of each call, in order
    int panelCloses = 0;
};

class ZoomWindowStandIn : public virtual commands::ZoomWindow {
  public:
    void followZoomWindow() override { ++zoomFollows; }

    int zoomFollows = 0;
};

// Every role of the main window, registered under its name.
class MainStandIn : public QWidget,
                    public commands::MainWindow,
                    public MdiFrameStandIn,
                    public PageBoxStandIn,
                    public ButtonBarStandIn,
                    public PostIndexButtonsStandIn,
                    public MenuStatesStandIn,
                    public BrightnessPanelStandIn,
                    public ZoomWindowStandIn {
  public:
    MainStandIn();
};

} // namespace tvx::test
