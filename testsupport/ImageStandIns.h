#pragma once
// The stand-ins for the image window and the thumbnail window, for the unit
// tests of the windows that use them. The image window's stands around the
// real page viewer of the imaging library, so what a window sets on it is
// what the viewer does with it; the thumbnail window's keeps the pages it was
// to show, their marks and tags, and the current one.

#include "commands/windows/ImageWindow.h"
#include "commands/windows/ThumbnailWindow.h"

#include <QWidget>

#include <algorithm>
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
    void showPages(const QString& folder, const std::vector<Thumbnail>& shown,
                   bool keepCurrent) override {
        pageFolder = folder.isEmpty() ? pageFolder : folder;
        pages = shown;
        tagged.assign(shown.size(), false);
        if (!keepCurrent) {
            current = 0;
        }
    }
    void clearPages() override {
        pages.clear();
        tagged.clear();
    }
    std::int16_t pageCount() const override { return static_cast<std::int16_t>(pages.size()); }
    void setCurrentPage(std::int16_t index) override { current = index; }
    std::int16_t pageMarks(std::int16_t index) const override {
        return pages.at(static_cast<std::size_t>(index)).marks;
    }
    void setPageMarks(std::int16_t index, std::int16_t marks) override {
        pages.at(static_cast<std::size_t>(index)).marks = marks;
    }
    std::int32_t pageImageFile(std::int16_t index) const override {
        return pages.at(static_cast<std::size_t>(index)).imageFile;
    }
    std::int16_t taggedCount() const override {
        return static_cast<std::int16_t>(std::count(tagged.begin(), tagged.end(), true));
    }
    bool pageTagged(std::int16_t index) const override {
        return tagged.at(static_cast<std::size_t>(index));
    }
    void tagPage(std::int16_t index) override { tagged.at(static_cast<std::size_t>(index)) = true; }
    void untagPages() override { tagged.assign(tagged.size(), false); }
    void Action(std::int16_t ActionNumber) override { actions.push_back(ActionNumber); }
    void Get_Config() override {}
    void Save_Config() override {}

    QString pageFolder;                // the folder the pages were read from
    std::vector<Thumbnail> pages;      // the pages shown, item i page i + 1
    std::vector<bool> tagged;          // by item
    std::int16_t current = 0;          // the current item
    std::vector<std::int16_t> actions; // the action numbers it was sent
};

} // namespace tvx::test
