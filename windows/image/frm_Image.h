#pragma once
// The image window: the current page of the current record in a page
// viewer, or the document of an embedded-document page in its place, with
// the revision buttons. The archive window puts pages into the viewer; the
// window follows what the viewer reports: it shows embedded documents,
// tells the main window's buttons and the archive window what is shown,
// keeps the view per index field while areas are recorded, turns the page
// keys into page and record steps, offers the image context menu and asks
// how a marked area is copied or printed.
//
// The window loaded first is the main image window; working copies (made by
// the context menu) share its name, have CopyMode set before they load and
// follow almost nothing.

#include "commands/windows/ImageWindow.h"
#include "windows/image/EmbeddedDocumentView.h"

#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstdint>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_Image : public QWidget, public commands::ImageWindow {
    Q_OBJECT
  public:
    // Form_Load; a working copy is made with copyMode true.
    explicit frm_Image(archive::ArchiveStore& store, bool copyMode = false,
                       QWidget* parent = nullptr);
    ~frm_Image() override;

    KVView& KVView1() override { return *viewer_; }
    bool CopyMode() const override { return copyMode_; }
    void SetCopyMode(bool copyMode) override { copyMode_ = copyMode; }
    bool EDOCMode() const override { return edocMode_; }
    void DoUnload() override;
    // Where the user left the window for this archive, else the archive's
    // default place; run again once the window sits in the main frame.
    void restorePosition();
    void ReLoadPVF() override;
    void showRevisionButtons(bool shown, bool backEnabled, bool forwardEnabled) override;
    // The revision buttons (0 back, 1 forward).
    QWidget& cmdRevision(std::int16_t Index);

    EmbeddedDocumentView& OLE1() { return *ole_; }
    // The temporary file of the embedded document shown; empty when none.
    QString TempDocPath() const { return tempDocPath_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    archive::ArchiveStore& store_;
    void viewerChanged(short Action);
    void viewerAnnotationsChanged();
    void viewerPrintNotify(short& Action);
    void viewerMouseDown(short Button, short Shift, int X, int Y);
    void viewerMouseMove(short Button, short Shift, int X, int Y);
    void viewerMouseUp(short Button, short Shift, int X, int Y);
    void revisionClicked(int Index);

    void layOut();
    void sizeEmbeddedDocument();
    void recordImageArea();
    void showEmbeddedDocument();
    void showPageImage();
    void setRevisionButtons();
    void dropTempDocument();
    void showContextMenu(QPoint at);
    void savePosition();
    void unload();

    KVView* viewer_;
    EmbeddedDocumentView* ole_;
    std::array<QPushButton*, 2> revision_{};
    bool copyMode_ = false;
    bool edocMode_ = false;
    bool unloaded_ = false;
    QString tempDocPath_;
    bool rightDragMoved_ = false;
    double downX_ = 0; // twips
    double downY_ = 0;
};

// The image window that is not a working copy; null when none is loaded.
commands::ImageWindow* mainImageWindow();

// Registers the maker of the main image window (placed in the main
// window's frame).
void registerImageWindow(archive::ArchiveStore& store);

// The context commands of the image and thumbnail menus: connected once to
// the pop-up window's items (again after it was loaded anew).
void connectImageContextCommands(archive::ArchiveStore& store);

// Makes a working copy of the main image window's page in the first free
// of the three places; false (message "Too many windows specified") when
// all three hold a window that shows a page.
bool createWorkingCopy(archive::ArchiveStore& store);

} // namespace tvx::windows
