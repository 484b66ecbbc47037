#include "windows/hitlist/HitListView.h"

#include "platform/dao/DaoError.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace tvx::windows {

HitListView::HitListView(search::HitList& hitList, std::int16_t list, QWidget* parent)
    : QTableView(parent), hitList_(hitList), list_(list), model_(hitList.rows(list)) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
    // A press on a selected row keeps the selection, so the rows can be
    // dragged; the window starts the drag itself (startDrag does nothing).
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->setMouseTracking(true);
    connect(&hitList_, &search::HitList::currentChanged, this,
            [this](std::int32_t, const QObject* origin) { followCurrent(origin); });
    connect(&model_, &QAbstractItemModel::modelReset, this, &HitListView::resetSelection);
}

HitListView::~HitListView() = default;

void HitListView::Refresh() {
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

std::int32_t HitListView::SelBookmarksCount() const {
    return static_cast<std::int32_t>(selected_.size());
}

std::string HitListView::SelBookmark(std::int32_t Index) const {
    if (Index < 0 || Index >= SelBookmarksCount()) {
        throw dao::DaoError(3159, "Not a valid bookmark.");
    }
    return selected_[static_cast<std::size_t>(Index)];
}

void HitListView::RemoveSelBookmark(std::int32_t Index) {
    if (Index < 0 || Index >= SelBookmarksCount()) {
        return;
    }
    const std::string bookmark = selected_[static_cast<std::size_t>(Index)];
    const int row = model_.rowOfBookmark(bookmark);
    if (row >= 0) {
        selectionModel()->select(model_.index(row, 0),
                                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    // The selection handler took it out; a row no longer in the result too.
    std::erase(selected_, bookmark);
    selectedSet_.erase(bookmark);
}

std::int16_t HitListView::Row() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return 0;
    }
    const int top = std::max(rowAt(0), 0);
    return static_cast<std::int16_t>(current.row() - top);
}

void HitListView::SetRow(std::int16_t row) {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    verticalScrollBar()->setValue(std::max(current.row() - row, 0));
}

std::int16_t HitListView::ColumnCount() const {
    return static_cast<std::int16_t>(model_.columnCount());
}

QString HitListView::ColumnCaption(std::int16_t column) const {
    return model_.caption(column);
}

void HitListView::SetColumnCaption(std::int16_t column, const QString& caption) {
    model_.setCaption(column, caption);
}

bool HitListView::ColumnVisible(std::int16_t column) const {
    return !isColumnHidden(column);
}

void HitListView::SetColumnVisible(std::int16_t column, bool visible) {
    if (isColumnHidden(column) == !visible) {
        return;
    }
    arrangeColumns([&] { setColumnHidden(column, !visible); });
}

void HitListView::SetColumnWidth(int column, int pixels) {
    if (columnWidth(column) == pixels) {
        return;
    }
    arrangeColumns([&] { setColumnWidth(column, pixels); });
}

// The table lays out a column the program sized or hid at once (a hidden
// grid once, when it is shown), not at the next turn of the event loop,
// which would come after the window painted and paint the grid a second
// time; a column the user drags is laid out as the table does it.
template <class Change> void HitListView::arrangeColumns(Change&& change) {
    {
        const QSignalBlocker quiet(horizontalHeader());
        change();
    }
    if (isVisible()) {
        updateGeometries();
        viewport()->update();
    } else {
        arrangedWhileHidden_ = true;
    }
}

void HitListView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (arrangedWhileHidden_) {
        arrangedWhileHidden_ = false;
        updateGeometries();
    }
}

void HitListView::SetColumnSortMark(std::int16_t column, bool marked) {
    model_.setSortMark(column, marked);
}

void HitListView::selectAllRows() {
    model_.fetchUpTo(std::numeric_limits<int>::max() - 1);
    if (model_.rowCount() == 0) {
        return;
    }
    selectionModel()->select(
        QItemSelection(model_.index(0, 0), model_.index(model_.rowCount() - 1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void HitListView::toggleAllRows() {
    model_.fetchUpTo(std::numeric_limits<int>::max() - 1);
    if (model_.rowCount() == 0) {
        return;
    }
    selectionModel()->select(
        QItemSelection(model_.index(0, 0), model_.index(model_.rowCount() - 1, 0)),
        QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

int HitListView::currentRowNumber() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

double HitListView::twipsPerPixel() const {
    return 1440.0 / std::max(logicalDpiX(), 1);
}

int HitListView::columnAtTwips(double x) const {
    const int px = static_cast<int>(x / twipsPerPixel());
    return horizontalHeader()->logicalIndexAt(px - viewport()->x());
}

int HitListView::visibleRowAtTwips(double y) const {
    const int py = static_cast<int>(y / twipsPerPixel());
    if (py < viewport()->y()) {
        return kHeadingRow;
    }
    const int row = rowAt(py - viewport()->y());
    if (row < 0) {
        return kNoRow;
    }
    return row - std::max(rowAt(0), 0);
}

QPoint HitListView::headingPoint(int column) const {
    const QHeaderView* header = horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    return header->viewport()->mapTo(this, QPoint(x, header->height() / 2));
}

QPoint HitListView::cellPoint(int row, int column) const {
    const QRect cell = visualRect(model_.index(row, column));
    return viewport()->mapTo(this, cell.center());
}

bool HitListView::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<QWidget*>(watched);
    const bool ours = target == viewport() || target == horizontalHeader()->viewport();
    if (!ours) {
        return QTableView::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
        type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint grid = target->mapTo(this, mouse->position().toPoint());
        const double x = grid.x() * twipsPerPixel();
        const double y = grid.y() * twipsPerPixel();
        if (type == QEvent::MouseButtonPress) {
            rowMovedByPress_ = false;
            const QModelIndex pressed =
                target == viewport() ? indexAt(mouse->position().toPoint()) : QModelIndex();
            pressedOnSelected_ = mouse->button() == Qt::LeftButton && pressed.isValid() &&
                                 selectionModel()->isRowSelected(pressed.row(), QModelIndex());
            // A press counts as a move to where it happened, after the press
            // is known (so it is no move away from it).
            emit gridMouseDown(mouse->button(), mouse->modifiers(), x, y);
            emit gridMouseMove(mouse->buttons(), mouse->modifiers(), x, y);
        } else if (type == QEvent::MouseMove) {
            emit gridMouseMove(mouse->buttons(), mouse->modifiers(), x, y);
            // Selected rows pressed on are dragged as they are: the move
            // selects nothing else.
            if (pressedOnSelected_ && (mouse->buttons() & Qt::LeftButton)) {
                return true;
            }
        } else {
            pressedOnSelected_ = false;
            emit gridMouseUp(mouse->button(), mouse->modifiers(), x, y);
            if (mouse->button() == Qt::LeftButton) {
                emit gridClick(mouse->modifiers(), rowMovedByPress_);
            }
        }
        // The right button opens the menu for the rows as they are selected:
        // it moves neither the current row nor the selection.
        if (mouse->button() == Qt::RightButton) {
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void HitListView::startDrag(Qt::DropActions /*supportedActions*/) {}

void HitListView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    const auto rowsOf = [](const QItemSelection& selection) {
        std::vector<int> rows;
        for (const QItemSelectionRange& range : selection) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                rows.push_back(row);
            }
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    };
    // Large selections (every row, an inverted one) change in one pass.
    std::unordered_set<std::string> gone;
    for (int row : rowsOf(deselected)) {
        if (!selectionModel()->isRowSelected(row, QModelIndex())) {
            gone.insert(model_.bookmarkOfRow(row));
        }
    }
    if (!gone.empty()) {
        std::erase_if(selected_, [&gone](const std::string& b) { return gone.contains(b); });
        for (const std::string& b : gone) {
            selectedSet_.erase(b);
        }
    }
    for (int row : rowsOf(selected)) {
        std::string bookmark = model_.bookmarkOfRow(row);
        if (!bookmark.empty() && selectedSet_.insert(bookmark).second) {
            selected_.push_back(std::move(bookmark));
        }
    }
    emit selectedRowsChanged();
}

int HitListView::firstVisibleColumn() const {
    const int logical = horizontalHeader()->logicalIndex(0);
    for (int visual = 0; visual < model_.columnCount(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(column)) {
            return column;
        }
    }
    return logical;
}

void HitListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() ||
        (previous.isValid() && current.row() == previous.row())) {
        return;
    }
    if (hitList_.active() != list_ || current.row() == hitList_.currentRow()) {
        return;
    }
    rowMovedByPress_ = true;
    following_ = true;
    hitList_.selectRow(current.row(), this); // the others follow the hit list
    following_ = false;
}

void HitListView::followCurrent(const QObject* origin) {
    if (origin == this || following_ || hitList_.active() != list_) {
        return;
    }
    showCurrentRow();
}

void HitListView::showCurrentRow() {
    const int row = hitList_.currentRow(list_);
    if (row < 0 || row >= model_.rowCount()) {
        return;
    }
    following_ = true;
    int column = currentIndex().column();
    if (column < 0 || isColumnHidden(column)) {
        column = firstVisibleColumn();
    }
    selectionModel()->setCurrentIndex(model_.index(row, column), QItemSelectionModel::NoUpdate);
    // The row comes into view; the columns stay where the user scrolled them
    // (a cell wider than the grid would otherwise push the first columns
    // out of sight).
    const int across = horizontalScrollBar()->value();
    scrollTo(model_.index(row, column));
    horizontalScrollBar()->setValue(across);
    following_ = false;
}

QItemSelectionModel::SelectionFlags HitListView::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    // The selected rows decide what the record steps walk and what the
    // hit-list tools work on, so only Ctrl or Shift change them; a current
    // row set by the program (event null) leaves them as they are.
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    if (event != nullptr) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            keys = static_cast<const QMouseEvent*>(event)->modifiers();
            break;
        case QEvent::KeyPress:
            keys = static_cast<const QKeyEvent*>(event)->modifiers();
            break;
        default:
            break;
        }
    }
    if ((keys & (Qt::ControlModifier | Qt::ShiftModifier)) == 0) {
        return QItemSelectionModel::NoUpdate;
    }
    return QTableView::selectionCommand(index, event);
}

// The right button opens the context menu over the row; the current row
// and the record shown stay where they are.
void HitListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if ((event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0) {
        keepSelection();
    }
    QTableView::mousePressEvent(event);
}

void HitListView::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & Qt::ShiftModifier) == 0) {
        keepSelection();
    }
    // The first and last row of the query: the grid would stop at the last
    // row it has read so far.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_End || event->key() == Qt::Key_Home) &&
        hitList_.active() == list_) {
        const search::HitList::Step step =
            event->key() == Qt::Key_End ? hitList_.last(this) : hitList_.first(this);
        if (step == search::HitList::Step::Moved || step == search::HitList::Step::Stayed) {
            showCurrentRow();
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// A plain click or key starts the anchor of the next Shift range anew: the
// rows chosen so far (a Ctrl click that took one out included) are kept as
// they are, so that range is added to them instead of replacing the last
// Ctrl click.
void HitListView::keepSelection() {
    selectionModel()->select(QItemSelection(), QItemSelectionModel::Select);
}

void HitListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void HitListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void HitListView::resetSelection() {
    selected_.clear();
    selectedSet_.clear();
}

} // namespace tvx::windows
