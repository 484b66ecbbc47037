// One hit list for every window, in the whole program: a query another
// program sets over DDE stays the hit list's query when the user sorts it;
// Enter through the edit row of a sorted list saves each record and goes on
// to the record that followed it, so a batch of edits visits every row
// once; the personal list keeps its own rows while the normal list
// searches; Ctrl+End goes to the last row of the query, however few rows
// the grid has read.

#include "testsupport/ProgramWindowTest.h"

#include "archive/records/PersonalList.h"
#include "commands/windows/SearchRunner.h"
#include "dde/ProgramDdeServer.h"
#include "search/HitList.h"
#include "search/HitListColumns.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "platform/dde/tests/DdeClientRun.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace tvx::test {
namespace {

class ProgramHitListOwnerTest : public ProgramWindowTest {
  protected:
    windows::frm_Hitlist& searchAll() {
        click(*find<QPushButton>(*window(QStringLiteral("frm_Search")), QStringLiteral("OK_CMD")));
        auto* list = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    windows::frm_Hitlist* hitlistWindow() {
        return qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
    }
    // A click on a column's heading, where it sits on the screen.
    void clickHeading(windows::HitListView& grid, int column,
                      Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* heading = grid.horizontalHeader()->viewport();
        const QPoint at = heading->mapFrom(&grid, grid.headingPoint(column));
        QTest::mouseMove(heading, at);
        QTest::mouseClick(heading, Qt::LeftButton, keys, at);
        settle();
    }
    QPoint cell(windows::HitListView& grid, int row, int column) {
        const QModelIndex index = grid.hitListModel().index(row, column);
        grid.scrollTo(index);
        return grid.visualRect(index).center();
    }
    // The Connect numbers of a list's rows, in the order the grid shows them.
    std::vector<std::int32_t> gridOrder(windows::frm_Hitlist& list, std::int16_t slot) {
        search::HitListModel& rows = list.grid(slot).hitListModel();
        rows.fetchUpTo(1'000'000);
        std::vector<std::int32_t> connects;
        dao::Recordset rs = list.hitList().data(slot).Clone();
        for (int r = 0; r < rows.rowCount(); ++r) {
            rs.SetBookmark(rows.bookmarkOfRow(r));
            connects.push_back(rs.Value("Connect").toLong());
        }
        return connects;
    }
    QString status(windows::frm_Hitlist& list) {
        settle();
        return list.lbl_data().caption();
    }
    windows::frm_Archiv& archiveWindow() {
        auto* archive = dynamic_cast<windows::frm_Archiv*>(window(QStringLiteral("frm_Archiv")));
        EXPECT_NE(archive, nullptr);
        return *archive;
    }
};

// SET_SQL_QUERY becomes the hit list's query: a click on a heading sorts
// that query, not the search the archive window ran before it, and the
// client reads its query back.
TEST_F(ProgramHitListOwnerTest, AClientsQueryIsWhatAHeadingClickSorts) {
    PrivateRuntimeFolder runtime;
    dde::ProgramDdeServer dde(QStringLiteral("Torvanex2000"), store_, hitList_);
    startProgram();
    ASSERT_TRUE(dde.start()) << dde.errorString().toStdString();
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll(); // the archive window's own search first
    ASSERT_GT(list.hitList().count(0), 1);

    const QString query = QStringLiteral("SELECT * FROM Search WHERE Connect = 2");
    ClientRun set =
        runDdeClient({QStringLiteral("execute"), QStringLiteral("SET_SQL_QUERY ") + query});
    settle();
    ASSERT_EQ(set.exitCode, 0) << set.errors.toStdString();
    EXPECT_TRUE(status(list).startsWith(QStringLiteral("Record: 1 of 1 ")))
        << status(list).toStdString();
    EXPECT_EQ(shownRecord(), 2);

    clickHeading(list.grid(0), search::Field1Column); // the customer column
    EXPECT_TRUE(status(list).startsWith(QStringLiteral("Record: 1 of 1 ")))
        << status(list).toStdString();
    EXPECT_EQ(gridOrder(list, 0), std::vector<std::int32_t>{2});
    EXPECT_EQ(shownRecord(), 2);
    ClientRun reply = runDdeClient({QStringLiteral("execute"), QStringLiteral("GET_SQL_QUERY")});
    EXPECT_EQ(reply.exitCode, 0);
    EXPECT_TRUE(reply.output.contains(QStringLiteral("Connect")) &&
                reply.output.contains(QStringLiteral("2")) &&
                reply.output.contains(QStringLiteral("ORDER BY")))
        << reply.output.toStdString();
    EXPECT_EQ(messages_, QStringList());
}

// Enter through the edit row of a list sorted by customer: each record is
// saved under a name that sorts last, and the next record shown is the one
// that followed it in the list, so the batch visits every row once.
TEST_F(ProgramHitListOwnerTest, EnterThroughEditsOfASortedListVisitEveryRowOnce) {
    startProgram();
    services::programState().UserLevel = 80;
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll();
    clickHeading(list.grid(0), search::Field1Column);
    const std::vector<std::int32_t> order = gridOrder(list, 0);
    ASSERT_GE(order.size(), 6u);
    windows::frm_Archiv& archive = archiveWindow();
    EXPECT_EQ(archive.m_AktConnect(), order[0]);

    click(*find<kvcontrols::KVButton>(archive, QStringLiteral("cmdCommand1_2")));
    ASSERT_FALSE(archive.KVContainer2(2).isHidden());
    std::vector<std::int32_t> visited{archive.m_AktConnect()};
    for (int i = 0; i < 5; ++i) {
        auto* first = find<kvcontrols::KVMaskedText>(archive, QStringLiteral("txtEdit_0"));
        first->setFocus();
        settle();
        first->setSelStart(0);
        first->setSelLength(static_cast<int>(first->text().size()));
        QTest::keyClicks(first->innerTextBox(), QStringLiteral("Zzz %1").arg(i));
        settle();
        for (int k = 0; k < 5 && archive.m_AktConnect() == visited.back(); ++k) {
            keyToFocus(Qt::Key_Return);
        }
        visited.push_back(archive.m_AktConnect());
    }
    EXPECT_EQ(visited, std::vector<std::int32_t>(order.begin(), order.begin() + 6));
    EXPECT_EQ(messages_, QStringList()); // no "End of hitlist reached."
    // The grid shows the saved names where the rows stood, and its current
    // row is the record shown.
    EXPECT_EQ(list.grid(0).hitListModel().cellText(0, search::Field1Column),
              QStringLiteral("Zzz 0"));
    EXPECT_EQ(list.grid(0).currentIndex().row(), 5);
}

// The personal list keeps its own rows: after two rows were dropped on its
// button and the normal list ran another search, switching to it shows the
// two rows and their first record.
TEST_F(ProgramHitListOwnerTest, ThePersonalListKeepsItsRowsWhileTheNormalListSearches) {
    startProgram();
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll();
    windows::HitListView& grid = list.grid(0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(grid, 1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(grid, 2, 1));
    settle();
    ASSERT_EQ(grid.SelBookmarksCount(), 2);
    const std::vector<std::int32_t> all = gridOrder(list, 0);
    const std::unique_ptr<QMimeData> rows = list.rowDragData();
    QToolButton& personal = list.cmdScratchPad();
    const QPointF at = personal.rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&personal, &enter);
    QDropEvent drop(at, Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&personal, &drop);
    settle();

    // Another search in the normal list: one record the two are not.
    const std::int32_t other = all.at(5);
    auto* runner = dynamic_cast<commands::SearchRunner*>(&archiveWindow());
    ASSERT_NE(runner, nullptr);
    dao::Recordset rs = list.hitList().data(0).Clone();
    rs.FindFirst("Connect = " + std::to_string(other));
    const QString customer = QString::fromLatin1(rs.Value("Field1").toText());
    runner->runSearch(search::Query(search::Query::Kind::Index)
                          .whereAll({search::Condition::like("Field1", customer)}));
    settle();
    ASSERT_EQ(shownRecord(), gridOrder(list, 0).front());

    click(personal);
    EXPECT_TRUE(list.grid(1).isVisible());
    EXPECT_TRUE(status(list).startsWith(QStringLiteral("Record: 1 of 2 ")))
        << status(list).toStdString();
    const std::vector<std::int32_t> kept = gridOrder(list, 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(shownRecord(), kept.front());
    // Its headings name the fields as the personal list does.
    EXPECT_FALSE(list.grid(1).ColumnCaption(search::Field1Column).isEmpty());
    // Back in the normal list: its own search and record.
    click(list.cmdHitlist());
    EXPECT_TRUE(status(list).startsWith(QStringLiteral("Record: 1 of ")));
    EXPECT_EQ(list.hitList().current(), gridOrder(list, 0).front());
}

// Ctrl+End in the grid goes to the last row of the query, as the last-row
// button does, however few rows the grid has read; Ctrl+Home back to the
// first.
TEST_F(ProgramHitListOwnerTest, CtrlEndGoesToTheLastRowOfTheQuery) {
    startProgram();
    demo::DemoOptions options = demoOptions();
    options.records = 130;
    options.maxPages = 1;
    openDemoArchive(options);
    windows::frm_Hitlist& list = searchAll();
    windows::HitListView& grid = list.grid(0);
    const int rows = list.hitList().count(0); // the records a guest sees
    ASSERT_GT(rows, 100);
    ASSERT_LT(grid.hitListModel().rowCount(), rows); // read in batches
    grid.setFocus();
    key(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), rows - 1);
    EXPECT_EQ(list.hitList().currentRow(), rows - 1);
    const std::vector<std::int32_t> order = gridOrder(list, 0);
    EXPECT_EQ(shownRecord(), order.back());
    EXPECT_TRUE(status(list).startsWith(QStringLiteral("Record: %1 of %1 ").arg(rows)))
        << status(list).toStdString();
    key(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(shownRecord(), order.front());
}

// A search shows its first record and page in one pass: nothing is painted
// between the search's answer and the page shown, so the page and the
// grid are painted once each.
TEST_F(ProgramHitListOwnerTest, ASearchPaintsItsPageAndItsRowsOnce) {
    startProgram();
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll(); // the windows of a search are up
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } page, rows;
    find<QWidget>(*image, QStringLiteral("KVView1"))->installEventFilter(&page);
    list.grid(0).viewport()->installEventFilter(&rows);
    const std::int32_t before = shownRecord();
    clickHeading(list.grid(0), search::PagesColumn, Qt::ShiftModifier); // another first record
    ASSERT_NE(shownRecord(), before);
    EXPECT_EQ(page.paints, 1);
    EXPECT_EQ(rows.paints, 1);
}

} // namespace
} // namespace tvx::test
