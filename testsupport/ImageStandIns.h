#pragma once
// The stand-ins for the image window and the thumbnail window, for the unit
// tests of the windows that use them: each around the real control of the
// imaging library (the page viewer, the thumbnail list), so what a window
// sets on it is what the control does with it.

#include "commands/windows/ImageWindow.h"
#include "commands/windows/ThumbnailWindow.h"

#include <QWidget>

#include <vector>

namespace tvx::test {

class ImageStandIn : public QWidget, public commands::ImageWindow {
  public:
    // Registered under `name` (the image window's unless another is given).
    explicit ImageStandIn(const QString& name = QString());
    // Has the viewer show a new blank page of that size (a slot of the
    // viewer's own); the slot.
    std::int16_t showBlankPage(int width = 100, int height = 100);
    KVView& KVView1() override { return *viewer_; }
    bool CopyMode() const override { return copyMode; }
    void SetCopyMode(bool c) override { copyMode = c; }
    bool EDOCMode() const override { return edoc; }
    void DoUnload() override;
    void ReLoadPVF() override { ++reloads; }
    void showRevisionButtons(bool shown, bool backEnabled, bool forwardEnabled) override {
        revisionButtons = {shown, backEnabled, forwardEnabled};
    }

    // The revision buttons as last set: shown, back enabled, forward enabled.
    struct RevisionButtons {
        bool shown = false;
        bool backEnabled = false;
        bool forwardEnabled = false;
    };

    bool copyMode = false;
    bool edoc = false;
    int reloads = 0;
    RevisionButtons revisionButtons;

  private:
    KVView* viewer_;
};

class ThumbnailsStandIn : public QWidget, public commands::ThumbnailWindow {
  public:
    ThumbnailsStandIn();
    KVFPic& KVFPic1() override { return *list_; }
    void Action(std::int16_t ActionNumber) override { actions.push_back(ActionNumber); }
    void Get_Config() override {}
    void Save_Config() override {}

    std::vector<std::int16_t> actions; // the action numbers it was sent

  private:
    KVFPic* list_;
};

} // namespace tvx::test
