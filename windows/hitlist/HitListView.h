#pragma once
// One hit-list grid: a table view over the rows of one list of the hit
// list. Moving the current row in the grid makes that row the hit list's
// current record (the archive window shows it); a move made elsewhere (a
// record command, DDE, a search) moves the grid's current row. The keys to
// the first and last row (Ctrl+Home, Ctrl+End) go to the first and last
// row of the query, however few rows the grid has read. Selected rows are kept as
// bookmarks in the order the user selected them, and only a deliberate
// choice changes them: Ctrl with a click toggles a row, Shift with a click
// or a cursor key takes the rows from the anchor; a plain click, a drag or a
// cursor key only moves the current row, and the right button neither
// selects nor moves it (it opens the context menu). Mouse positions are
// handed on in twips of the grid's own area, heading included, so the window
// can ask which column and which visible row lie under a position.

#include "commands/windows/HitListGrid.h"
#include "search/HitList.h"
#include "search/HitListModel.h"

#include <QTableView>

#include <string>
#include <unordered_set>
#include <vector>

namespace tvx::windows {

class HitListView : public QTableView, public commands::HitListGrid {
    Q_OBJECT
  public:
    // Visible row answers: the heading row, and no row at all.
    static constexpr int kHeadingRow = -1;
    static constexpr int kNoRow = -2;

    // The grid of list `list` (search::HitList::kNormal or kPersonal).
    HitListView(search::HitList& hitList, std::int16_t list, QWidget* parent = nullptr);
    ~HitListView() override;

    search::HitListModel& hitListModel() { return model_; }
    std::int16_t list() const { return list_; }

    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    void Refresh() override;
    std::int32_t SelBookmarksCount() const override;
    std::string SelBookmark(std::int32_t Index) const override;
    void RemoveSelBookmark(std::int32_t Index) override;
    std::int16_t Row() const override;
    void SetRow(std::int16_t row) override;
    std::int16_t ColumnCount() const override;
    QString ColumnCaption(std::int16_t column) const override;
    void SetColumnCaption(std::int16_t column, const QString& caption) override;
    bool ColumnVisible(std::int16_t column) const override;
    void SetColumnVisible(std::int16_t column, bool visible) override;
    void SetColumnSortMark(std::int16_t column, bool marked) override;
    // A column's width in pixels, set by the program.
    void SetColumnWidth(int column, int pixels);

    // Every row of the result selected; every row's selection inverted.
    // Both read the whole result first, as a user scrolling to its end.
    void selectAllRows();
    void toggleAllRows();

    // The row number of the current row (from 1; 0 without one).
    int currentRowNumber() const;
    // Column under a grid X, visible row under a grid Y (twips).
    int columnAtTwips(double x) const;
    int visibleRowAtTwips(double y) const;
    double twipsPerPixel() const;
    // A grid point (pixels) of a column's heading, and of a data row's cell.
    QPoint headingPoint(int column) const;
    QPoint cellPoint(int row, int column) const;

  signals:
    // Mouse events of the grid: button, keys held, position in twips.
    void gridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, double x, double y);
    void gridMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, double x, double y);
    void gridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, double x, double y);
    // A left click released; rowMoved tells whether its press moved the
    // current row (which already showed that record).
    void gridClick(Qt::KeyboardModifiers keys, bool rowMoved);
    // The selected rows changed.
    void selectedRowsChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void showEvent(QShowEvent* event) override;

  private:
    template <class Change> void arrangeColumns(Change&& change);
    // The hit list's current record moved: the grid's current row follows
    // (not when the grid moved it, nor while another list is shown).
    void followCurrent(const QObject* origin);
    void showCurrentRow();
    int firstVisibleColumn() const;
    void resetSelection();
    void keepSelection();

    search::HitList& hitList_;
    std::int16_t list_;
    search::HitListModel& model_;
    std::vector<std::string> selected_;
    std::unordered_set<std::string> selectedSet_;
    bool following_ = false;
    bool rowMovedByPress_ = false;
    bool pressedOnSelected_ = false;
    // Columns were sized or hidden while the grid was hidden.
    bool arrangedWhileHidden_ = false;
};

} // namespace tvx::windows
