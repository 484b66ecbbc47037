#pragma once
// The thumbnail window: the pages of the current record as a grid of
// thumbnails. The archive window fills the list; a click shows that page,
// a drag moves a page (archive folders only), "*" inverts the marks, and a
// right click offers the thumbnail context menu. The window keeps its place
// per archive.

#include "commands/windows/ThumbnailWindow.h"
#include "imaging/include/KVFPic.h"

#include <QWidget>

using KVFPic = tvx::kvscan::controls::KVFPic;

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_MiniPics : public QWidget, public commands::ThumbnailWindow {
    Q_OBJECT
  public:
    explicit frm_MiniPics(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_MiniPics() override;

    void showPages(const QString& folder, const std::vector<Thumbnail>& pages,
                   bool keepCurrent) override;
    void clearPages() override;
    std::int16_t pageCount() const override { return list_->listCount(); }
    void setCurrentPage(std::int16_t index) override { list_->setListIndex(index); }
    std::int16_t pageMarks(std::int16_t index) const override { return list_->AnnoList(index); }
    void setPageMarks(std::int16_t index, std::int16_t marks) override {
        list_->SetAnnoList(index, marks);
    }
    std::int32_t pageImageFile(std::int16_t index) const override { return list_->List(index); }
    std::int16_t taggedCount() const override { return list_->selectCount(); }
    bool pageTagged(std::int16_t index) const override { return list_->SelectList(index) != 0; }
    void tagPage(std::int16_t index) override { list_->SetSelectList(index, -1); }
    void untagPages() override { list_->setSelectCount(0); }
    // The thumbnail list, for this window's own commands and tests.
    KVFPic& KVFPic1() { return *list_; }
    void Action(std::int16_t ActionNumber) override;
    void Get_Config() override;
    void Save_Config() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    archive::ArchiveStore& store_;
    void listClicked();
    void listDropped(short& StartIndex, short& EndIndex);
    void listMouseUp(short Button, short Shift, int X, int Y);
    void invertMarks();
    void unload();

    KVFPic* list_;
    bool unloaded_ = false;
};

// Registers the window's maker (placed in the main window's frame).
void registerThumbnailWindow(archive::ArchiveStore& store);

// The context commands of the thumbnail menu: connected once to the pop-up
// window's items (again after it was loaded anew).
void connectThumbnailContextCommands();

} // namespace tvx::windows
