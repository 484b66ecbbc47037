#pragma once
// The index search window: one row per defined index field with a from-box
// and a to-box, AND or OR between the rows, and the keyword-cell pane. Its
// start button turns the inputs into a query value over table Search (typed
// values only as literals), keeps its text in IndexSearchSQL and hands it
// to the archive window's runSearch, which runs it into the hit list.
// Closing the window closes the archive.

#include "commands/windows/SearchWindow.h"
#include "windows/common/KeywordCellPaneWidgets.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tvx::kvscan::controls {
class KVFPic;
} // namespace tvx::kvscan::controls
using KVFPic = tvx::kvscan::controls::KVFPic;

namespace kvcontrols {
class KVContainer;
class KVLabel;
} // namespace kvcontrols

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_Search : public QWidget, public commands::SearchWindow, public KeywordCellPaneWidgets {
    Q_OBJECT
  public:
    // Form_Load.
    explicit frm_Search(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_Search() override;

    bool Get_ArchivConfig() override;
    std::int16_t ReadWindowPos(const QString& Section) override;
    // The stored place of the window, else the archive's default (position only).
    void restorePosition();
    void focusFirstField() override;

    // The keyword-cell pane's controls, for this window's tests.
    QListWidget& lst_Cells() { return *cells_; }
    QScrollBar& vscr_cells() { return *scroll_; }
    kvcontrols::KVLabel& panCells(std::int16_t Index) {
        return *cellCaptions_.at(static_cast<std::size_t>(Index));
    }
    KVFPic& kvfCells(std::int16_t Index) { return *pictures_.at(static_cast<std::size_t>(Index)); }
    kvcontrols::KVLabel& lblCells() { return *tagCount_; }

    QLineEdit& field(int index) { return *fields_.at(static_cast<std::size_t>(index)); }
    kvcontrols::KVLabel& TPLName_pnl(int index) {
        return *names_.at(static_cast<std::size_t>(index));
    }
    QRadioButton& Option1(int index) { return *options_.at(static_cast<std::size_t>(index)); }
    QPushButton& OK_CMD() { return *ok_; }
    QPushButton& Command1() { return *close_; }
    kvcontrols::KVContainer& panShowCells() { return *cellPane_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    archive::ArchiveStore& store_;
    // Places the rows, the search mode, the buttons and the cell pane in the
    // window's width: the pane at the right edge, the boxes sharing what is
    // left up to their design width. The window's least size is what they
    // need at their least.
    void layoutControls();
    int nextTop_ = 0;
    // The client size the content last asked for: the window keeps the
    // size it was given (its place in the frame) until the content asks
    // for another.
    QSize askedSize_;
    void OK_CMD_Click();
    void lst_Cells_Click();
    void vscr_cells_Change(int value);

    std::array<QLineEdit*, 11> fields_{}; // 5 is not used
    std::array<kvcontrols::KVLabel*, 5> names_{};
    kvcontrols::KVLabel* headingFrom_ = nullptr;
    kvcontrols::KVLabel* headingTo_ = nullptr;
    QGroupBox* frame_ = nullptr;
    std::array<QRadioButton*, 2> options_{};
    QPushButton* ok_ = nullptr;
    QPushButton* close_ = nullptr;
    kvcontrols::KVContainer* cellPane_ = nullptr;
    QListWidget* cells_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    std::array<kvcontrols::KVLabel*, 5> cellCaptions_{};
    std::array<KVFPic*, 5> pictures_{};
    kvcontrols::KVLabel* tagCount_ = nullptr;
    bool m_InListClick = false;
    bool unloaded_ = false;
};

void registerSearchWindow(archive::ArchiveStore& store);

} // namespace tvx::windows
