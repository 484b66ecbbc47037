#pragma once
// The hit-list window: the hit list of the open archive (search::HitList)
// in two grids, one per list (0 the normal, 1 the personal hit list), with
// navigation buttons and a status line (Record: 12 of 240 Selected: 3)
// below. The window shows the hit list and moves it; what a move shows is
// the archive window's, which follows the hit list as this window does.
// The window owns the grids' column layout (archive INI), their sorting by
// heading clicks and their context menu.

#include "archive/store/ArchiveStore.h"
#include "commands/windows/HitlistTools.h"
#include "commands/windows/HitlistWindow.h"
#include "search/HitList.h"
#include "windows/hitlist/HitListView.h"

#include <QWidget>

#include <array>
#include <memory>

class QMimeData;
class QPushButton;
class QToolButton;
class QStackedWidget;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_Hitlist : public QWidget, public commands::HitlistWindow, public commands::HitlistTools {
    Q_OBJECT
  public:
    // Form_Load.
    frm_Hitlist(archive::ArchiveStore& store, search::HitList& hitList, QWidget* parent = nullptr);
    ~frm_Hitlist() override;

    search::HitList& hitList() override { return hitList_; }
    commands::HitListGrid& tgrdHitlist(std::int16_t Slot) override;
    bool SearchOK(std::int16_t Index) override;
    void Action(std::int16_t ActionNumber) override;
    void DoUnload() override;
    // Where the user left the window for this archive, else the archive's
    // default place; run again once the window sits in the main frame.
    void restorePosition();
    void SortHitlist(std::int16_t Gruppe) override;
    std::int16_t SortColumn() override { return m_SortColumn; }
    std::int16_t SortColumn(std::int16_t GridColumn) override;
    bool Get_ArchivConfig() override;
    void Save_ColumnSettings() override;
    // Every row of the active slot's result (counted by the database).
    std::int32_t m_RowCount() const override;
    int panData_Height() const override;
    QString NormalArchivName() override { return m_Normal.fullName; }

    // The context menu's row tools (HitlistTools.cpp).
    void exportToFile() override;
    void exportToClipboard() override;
    void sumColumn() override;
    void combineRows() override;
    void selectAll() override;
    void toggleSelection() override;
    void removeSelection() override;
    void chooseFont() override;

    // The concrete grid of a list (tests, the window's own code).
    HitListView& grid(int slot) { return *grids_.at(static_cast<std::size_t>(slot)); }
    kvcontrols::KVLabel& lbl_data() { return *lblData_; }
    QPushButton& cmdData(int index) { return *cmdData_.at(static_cast<std::size_t>(index)); }

    // Showing the window shows its MDI frame too (a closed window only hid).
    void setVisible(bool visible) override;

    // The personal hit list's buttons (HitlistPersonal.cpp): to the
    // personal list and back to the normal one.
    void cmdScratchPad_Click();
    void cmdHitlist_Click();
    QToolButton& cmdScratchPad() { return *cmdScratchPad_; }
    QToolButton& cmdHitlist() { return *cmdHitlist_; }
    // A drop on a widget of the window: rows of the normal grid on the
    // personal list's button add them to it. True when handled.
    bool rowsDropped(QObject* target, QEvent* event);
    // What a drag of the normal grid's rows carries.
    std::unique_ptr<QMimeData> rowDragData() const;

  signals:
    // Rows of the normal grid are being dragged.
    void rowDragStarted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    archive::ArchiveStore& store_;
    search::HitList& hitList_;
    // Load steps.
    void readFont();
    void setCaptions();
    void applyFont();
    // The hit list's current record moved; navigation; status.
    void currentMoved(const QObject* origin);
    void cmdData_Click(int index);
    void refreshStatus();
    void writeStatus();
    void Form_Activate();
    // Grid mouse handling.
    void gridMouseDown(int slot, double x, double y);
    void gridMouseMove(int slot, Qt::MouseButtons buttons, double x, double y);
    void gridMouseUp(int slot, Qt::MouseButton button, double x, double y);
    void gridClick(int slot, Qt::KeyboardModifiers keys, bool rowMoved);
    void showContextMenu(int slot);
    void startRowDrag();
    // Personal list.
    void setUpPersonalList();
    void showPersonalListButtons();
    // Column layout.
    void applyColumnLayout(int grid, const QString& widths, int form);
    int textWidth(int letters) const;
    std::int16_t archiveSearchMode() const;
    // Column widths in twips per grid, kept for hidden columns too.
    std::array<std::array<double, 23>, 2> widths_{};
    void toArchive(std::int16_t code);

    std::array<HitListView*, 2> grids_{};
    QStackedWidget* stack_ = nullptr;
    QWidget* panData_ = nullptr;
    std::array<QPushButton*, 4> cmdData_{};
    kvcontrols::KVLabel* lblData_ = nullptr;
    QToolButton* cmdHitlist_ = nullptr;
    QToolButton* cmdScratchPad_ = nullptr;

    std::int32_t rowCount_ = 0;
    bool statusQueued_ = false;
    // The archive worked under before the personal list was shown.
    archive::ArchiveStore::WorkedUnder m_Normal;
    QString m_NormalCaption;
    std::int16_t m_NormalImageSlot = 0;
    std::int16_t m_NormalPostIndexMode = 0;
    QByteArray dragToken_;
    bool m_ReallyUnload = false;
    bool m_LayoutLoaded = false;
    bool m_Activated = false;
    std::int16_t m_SortColumn = 0;
    double m_PressX = 0;
    double m_PressY = 0;
    // Where the mouse moved over a grid last (twips): the column and row a
    // heading click, the context menu and its tools work on.
    double m_LastMouseX = 0;
    double m_LastMouseY = 0;
    bool unloaded_ = false;
};

// Registers the window's maker, so windows that refer to it by name load it
// (inside the main window's MDI area when there is one).
void registerHitlistWindow(archive::ArchiveStore& store, search::HitList& hitList);

} // namespace tvx::windows
