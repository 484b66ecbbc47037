// The hit-list window as a user drives it: the current row drives the record
// the archive window shows, the status line shows the rows read until the
// count of the whole result comes in from its thread,
// headings sort both ways, the context menu opens in its state, a closed
// window only hides while the archive is open.

#include "windows/hitlist/tests/HitlistFixture.h"

#include "search/HitListColumns.h"

#include "controls/label/KVLabel.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace tvx::windows {
namespace {

using HitlistWindowTest = HitlistFixture;

void clickCell(HitListView& grid, int row, int column, Qt::KeyboardModifiers keys = {},
               Qt::MouseButton button = Qt::LeftButton) {
    grid.scrollTo(grid.hitListModel().index(row, column));
    const QPoint at = grid.viewport()->mapFrom(&grid, grid.cellPoint(row, column));
    QTest::mouseMove(grid.viewport(), at);
    QTest::mouseClick(grid.viewport(), button, keys, at);
}

void clickHeading(HitListView& grid, int column, Qt::KeyboardModifiers keys = {}) {
    QWidget* heading = grid.horizontalHeader()->viewport();
    const QPoint at = heading->mapFrom(&grid, grid.headingPoint(column));
    QTest::mouseClick(heading, Qt::LeftButton, keys, at);
}

// Lets events run until the status line reads `caption` (the count of a
// result arrives from another thread), five seconds at most.
bool statusBecomes(frm_Hitlist& list, const QString& caption) {
    QElapsedTimer clock;
    clock.start();
    while (list.lbl_data().caption() != caption && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return list.lbl_data().caption() == caption;
}

TEST_F(HitlistWindowTest, TheCurrentRowDrivesTheRecordShown) {
    frm_Hitlist& list = search();
    HitListView& grid = list.grid(0);
    const std::vector<std::int32_t> rows = connects(list.hitList().data(0).RecordSource());
    ASSERT_GT(rows.size(), 60u);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_.back(), rows[0]);

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(shown_.back(), rows[1]);
    clickCell(grid, 5, search::PagesColumn);
    EXPECT_EQ(shown_.back(), rows[5]);
    QCoreApplication::processEvents(); // the status line follows the result
    // A plain click makes the row current; it selects nothing. The rows
    // read so far at first, then every row once they are counted.
    EXPECT_EQ(list.lbl_data().caption(),
              QStringLiteral("Record: 6 of %1   Selected: 0").arg(grid.hitListModel().rowCount()));
    EXPECT_TRUE(
        statusBecomes(list, QStringLiteral("Record: 6 of %1   Selected: 0").arg(rows.size())))
        << list.lbl_data().caption().toStdString();
    // A click on the current row shows its record again, once.
    const std::size_t before = shown_.size();
    clickCell(grid, 5, search::PagesColumn);
    EXPECT_EQ(shown_.size(), before + 1);
    EXPECT_EQ(shown_.back(), rows[5]);

    // The buttons: last (beyond the rows read so far), first, next, previous
    // (with no row selected: the record keys step through selected rows).
    commands::Clear_GridSelection(grid);
    QTest::mouseClick(&list.cmdData(3), Qt::LeftButton);
    EXPECT_EQ(shown_.back(), rows.back());
    EXPECT_EQ(grid.currentIndex().row(), static_cast<int>(rows.size()) - 1);
    QCoreApplication::processEvents(); // the status line follows the result
    EXPECT_EQ(
        list.lbl_data().caption().left(QStringLiteral("Record: %1 of %1").arg(rows.size()).size()),
        QStringLiteral("Record: %1 of %1").arg(rows.size()));
    QTest::mouseClick(&list.cmdData(0), Qt::LeftButton);
    EXPECT_EQ(shown_.back(), rows[0]);
    QTest::mouseClick(&list.cmdData(2), Qt::LeftButton);
    EXPECT_EQ(shown_.back(), rows[1]);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    QTest::mouseClick(&list.cmdData(1), Qt::LeftButton);
    EXPECT_EQ(shown_.back(), rows[0]);

    // Rows selected on purpose are kept in the order the user picked them.
    clickCell(grid, 3, 1, Qt::ControlModifier);
    clickCell(grid, 1, 1, Qt::ControlModifier);
    ASSERT_EQ(grid.SelBookmarksCount(), 2);
    EXPECT_EQ(grid.SelBookmark(0), grid.hitListModel().bookmarkOfRow(3));
    EXPECT_EQ(grid.SelBookmark(1), grid.hitListModel().bookmarkOfRow(1));
    QCoreApplication::processEvents(); // the status line follows the result
    EXPECT_TRUE(list.lbl_data().caption().endsWith(QStringLiteral("Selected: 2")))
        << list.lbl_data().caption().toStdString();
    commands::Clear_GridSelection(grid);
    EXPECT_EQ(grid.SelBookmarksCount(), 0);
    EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());
}

TEST_F(HitlistWindowTest, HeadingClicksSortBothWays) {
    frm_Hitlist& list = search();
    HitListView& grid = list.grid(0);
    const qsizetype searches = ran_.size();

    clickHeading(grid, search::PagesColumn);
    EXPECT_EQ(services::programState().HitlistSortColumn, 5);
    EXPECT_TRUE(list.hitList().data(0).RecordSource().endsWith(
        QStringLiteral(" ORDER BY Pages ASC, Connect")));
    EXPECT_TRUE(grid.hitListModel().sortMark(search::PagesColumn));
    const auto pagesOf = [&](int row) { return grid.hitListModel().value(row, 6).toLong(); };
    grid.hitListModel().fetchUpTo(74);
    for (int row = 1; row < grid.hitListModel().rowCount(); ++row) {
        EXPECT_LE(pagesOf(row - 1), pagesOf(row));
    }
    EXPECT_EQ(connectOfRow(list, 0), shown_.back()); // the new first row is shown

    clickHeading(grid, search::PagesColumn, Qt::ShiftModifier);
    EXPECT_TRUE(list.hitList().data(0).RecordSource().endsWith(
        QStringLiteral(" ORDER BY Pages DESC, Connect")));
    grid.hitListModel().fetchUpTo(74);
    for (int row = 1; row < grid.hitListModel().rowCount(); ++row) {
        EXPECT_GE(pagesOf(row - 1), pagesOf(row));
    }
    // Shift together with Ctrl sorts ascending; the query keeps its condition.
    clickHeading(grid, 2, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(list.hitList().data(0).RecordSource().endsWith(
        QStringLiteral(" ORDER BY Field2 ASC, Connect")));
    EXPECT_EQ(list.hitList().data(0).RecordSource().count(QStringLiteral("ORDER BY")), 1);
    EXPECT_FALSE(grid.hitListModel().sortMark(search::PagesColumn));
    EXPECT_EQ(ran_.size(), searches + 3);

    // Headings of columns without an order do not sort.
    for (int column : {0, 7, 16}) {
        grid.SetColumnVisible(static_cast<std::int16_t>(column), true);
        clickHeading(grid, column);
    }
    EXPECT_EQ(ran_.size(), searches + 3);

    // A full-text hit list is always in the order of its hits.
    archive_->SearchMode(1);
    clickHeading(grid, search::PagesColumn);
    EXPECT_EQ(messagesWith(12576), 1);
    EXPECT_EQ(ran_.size(), searches + 3);

    // The archive window's stored sort column marks its heading alone.
    list.SortColumn(3);
    EXPECT_TRUE(grid.hitListModel().sortMark(3));
    EXPECT_FALSE(grid.hitListModel().sortMark(2));
    EXPECT_EQ(list.SortColumn(), 3);
}

TEST_F(HitlistWindowTest, TheContextMenuOpensWithItsItemsInTheirState) {
    frm_Hitlist& list = search();
    HitListView& grid = list.grid(0);
    clickCell(grid, 2, search::PagesColumn, {}, Qt::RightButton);
    auto* popup = qobject_cast<frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
    ASSERT_NE(popup, nullptr);
    QMenu& menu = popup->men_hitlist();
    EXPECT_TRUE(menu.isVisible());
    const auto enabled = [popup](const char* name) {
        QAction* item = popup->menuItem(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item != nullptr && item->isEnabled();
    };
    EXPECT_TRUE(enabled("men_hitlist_sort_ascend"));
    EXPECT_TRUE(enabled("men_hitlist_sort_descent"));
    EXPECT_TRUE(enabled("men_hitlist_add_column"));
    EXPECT_TRUE(enabled("men_hitlist_print"));
    EXPECT_TRUE(enabled("men_hitlist_select_all"));
    EXPECT_TRUE(enabled("men_hitlist_ocr"));
    // The guest's level (60) reaches neither export nor sending nor row changes.
    EXPECT_FALSE(enabled("men_hitlist_export"));
    EXPECT_FALSE(enabled("men_hitlist_export_clipboard"));
    EXPECT_FALSE(enabled("men_hitlist_send_to"));
    EXPECT_FALSE(enabled("men_hitlist_combine_rows"));
    EXPECT_FALSE(enabled("men_hitlist_delete_rows"));
    EXPECT_FALSE(enabled("men_hitlist_filter_images"));
    // Combining rows is offered, to users who may change records.
    EXPECT_TRUE(popup->menuItem(u"men_hitlist_combine_rows")->isVisible());

    // The sort items sort by the column under the menu.
    popup->menuItem(u"men_hitlist_sort_descent")->trigger();
    EXPECT_TRUE(list.hitList().data(0).RecordSource().endsWith(
        QStringLiteral(" ORDER BY Pages DESC, Connect")));
    menu.hide();

    // Over a column without an order, or in a full-text hit list, no sorting.
    clickCell(grid, 2, search::ScannedByColumn, {}, Qt::RightButton);
    EXPECT_TRUE(enabled("men_hitlist_sort_ascend")); // Scanned by sorts
    menu.hide();
    grid.SetColumnVisible(search::ScanDayColumn, true);
    clickCell(grid, 2, search::ScanDayColumn, {}, Qt::RightButton);
    EXPECT_FALSE(enabled("men_hitlist_sort_ascend"));
    menu.hide();
    archive_->SearchMode(1);
    clickCell(grid, 2, search::PagesColumn, {}, Qt::RightButton);
    EXPECT_FALSE(enabled("men_hitlist_sort_ascend"));
    EXPECT_FALSE(enabled("men_hitlist_add_column"));
    menu.hide();

    // A higher level opens export and sending; rows are never changed from
    // here (those items stay hidden).
    archive_->SearchMode(0);
    services::programState().UserLevel = 90;
    clickCell(grid, 2, search::PagesColumn, {}, Qt::RightButton);
    EXPECT_TRUE(enabled("men_hitlist_export"));
    EXPECT_TRUE(enabled("men_hitlist_send_to"));
    EXPECT_FALSE(popup->menuItem(u"men_hitlist_delete_rows")->isVisible());
    menu.hide();
}

TEST_F(HitlistWindowTest, AnEmptyResultShowsZerosAndTheButtonsDoNothing) {
    frm_Hitlist& list = search(QStringLiteral("no such customer"));
    EXPECT_EQ(messagesWith(12328), 1);
    list.Action(20);
    QCoreApplication::processEvents(); // the status line follows the result
    EXPECT_EQ(list.lbl_data().caption(), QStringLiteral("Record: 0 of 0   Selected: 0"));
    EXPECT_EQ(list.m_RowCount(), 0);
    EXPECT_FALSE(list.SearchOK(0));
    EXPECT_FALSE(list.SearchOK(2));
    QTest::mouseClick(&list.cmdData(3), Qt::LeftButton);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(HitlistWindowTest, ClosingHidesTheListWhileTheArchiveIsOpen) {
    frm_Hitlist& list = search();
    const std::int32_t rows = list.m_RowCount();
    list.close();
    EXPECT_FALSE(list.isVisible());
    ASSERT_EQ(forms::findForm(commands::kHitlistWindow), &list);
    archive_->Action(commands::ArchiveCommand::ShowHitlist);
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.m_RowCount(), rows);

    list.resize(720, 333);
    QPointer<frm_Hitlist> gone(&list);
    list.DoUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(services::programState().HitlistShown);

    // The next hit list of this archive comes back where the user left it.
    frm_Hitlist& again = search();
    // (a top-level window's frame may add a few pixels)
    EXPECT_NEAR(again.width(), 720, 8);
    EXPECT_NEAR(again.height(), 333, 8);
}

TEST_F(HitlistWindowTest, Screenshot) {
    services::programState().Settings.ShowRownumbers = true;
    frm_Hitlist& list = search();
    list.grid(0).SetColumnVisible(search::RowNumberColumn, true);
    list.resize(900, 420);
    list.grid(0).setColumnWidth(1, 170); // as a user narrows the customer column
    clickHeading(list.grid(0), search::PagesColumn);
    clickCell(list.grid(0), 3, 1, Qt::ControlModifier);
    clickCell(list.grid(0), 6, 1, Qt::ControlModifier);
    const QString path = screenshot(list, QStringLiteral("hitlist"));
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
} // namespace tvx::windows
