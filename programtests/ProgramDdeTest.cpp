// Another program drives the whole program through its DDE topic, as it does
// on a desk: the real windows on a demo archive, the commands sent through
// the command-line client over the user's socket. A query set right after an
// archive opens fills the hit list and reads back as it was sent; the image
// queries answer for the main image window while a working copy is the
// active window.

#include "testsupport/ProgramWindowTest.h"

#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "dde/ProgramDdeServer.h"
#include "search/HitListColumns.h"
#include "search/Query.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"

#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/FormRegistry.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <set>

namespace tvx::test {
namespace {

class ProgramDdeTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        startProgram();
        ASSERT_TRUE(dde_.start()) << dde_.errorString().toStdString();
        openDemoArchive();
    }
    ClientRun exec(const QString& command) {
        ClientRun run = runDdeClient({QStringLiteral("execute"), command});
        settle();
        return run;
    }

    PrivateRuntimeFolder runtime_;
    dde::ProgramDdeServer dde_{QStringLiteral("Torvanex2000"), store_, hitList_};
};

// A query with no row empties the grid, and the status line above it says
// so instead of keeping the count of the result before.
TEST_F(ProgramDdeTest, AQueryWithoutRowsLeavesNoCountOfTheResultBefore) {
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    auto* hitlist = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
    ASSERT_NE(hitlist, nullptr);
    auto* grid = find<QAbstractItemView>(*hitlist, QStringLiteral("tgrdHitlist0"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 1);
    EXPECT_TRUE(hitlist->lbl_data().caption().startsWith(QStringLiteral("Record: 1 of ")))
        << hitlist->lbl_data().caption().toStdString();

    const ClientRun run =
        exec(QStringLiteral("SET_SQL_QUERY SELECT * FROM Search WHERE Field1 = 'nobody at all'"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(hitlist->lbl_data().caption().toStdString(), "Record: 0 of 0   Selected: 0");
    EXPECT_EQ(messages_, QStringList());
    screenshot(QStringLiteral("dde-query-without-rows"));
}

TEST_F(ProgramDdeTest, AQuerySetRightAfterOpeningShowsItsRowsAndReadsBackAsSent) {
    ASSERT_EQ(window(QStringLiteral("frm_Hitlist")), nullptr); // no search run yet

    const QString query = QStringLiteral("SELECT * FROM Search WHERE Field1 LIKE 'A*'");
    const ClientRun run = exec(QStringLiteral("SET_SQL_QUERY ") + query);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    auto* list = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    search::HitListModel& rows = list->grid(0).hitListModel();
    ASSERT_GT(rows.rowCount(), 0);
    for (int row = 0; row < rows.rowCount(); ++row) {
        EXPECT_TRUE(rows.value(row, search::Field1Column).toText().starts_with("A")) << row;
    }
    // The first row's record and page are shown.
    dao::Recordset first = list->hitList().data(0).Clone();
    first.SetBookmark(rows.bookmarkOfRow(0));
    EXPECT_EQ(shownRecord(), first.Value("Connect").toLong());
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    EXPECT_GT(find<KVView>(*image, QStringLiteral("KVView1"))->hBmp(), 0);

    const ClientRun asked = exec(QStringLiteral("GET_SQL_QUERY"));
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(asked.output, query);
    screenshot(QStringLiteral("dde-query"));
}

TEST_F(ProgramDdeTest, TheImageQueriesAnswerForTheMainImageWindowWhileAWorkingCopyIsActive) {
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    KVView* viewer = find<KVView>(*image, QStringLiteral("KVView1"));
    ASSERT_GT(viewer->hBmp(), 0);
    const QString file = viewer->Filename();
    const std::int16_t slot = viewer->hBmp();

    // A working copy from the image's context menu, the active window.
    click(*viewer, Qt::RightButton);
    auto* popup = qobject_cast<windows::frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
    ASSERT_NE(popup, nullptr);
    QAction* copy = popup->menuItem(QStringLiteral("men_image_create_copy"));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    popup->men_image().hide();
    settle();
    commands::ImageWindow* active = commands::Get_ImageForm();
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->CopyMode()) << "the working copy is not the active window";
    ASSERT_NE(active->KVView1().hBmp(), slot);

    const ClientRun handle = exec(QStringLiteral("GET_IMAGE_HANDLE"));
    EXPECT_EQ(handle.exitCode, 0);
    EXPECT_EQ(handle.output, QString::number(slot));
    const ClientRun name = exec(QStringLiteral("GET_IMAGE_NAME"));
    EXPECT_EQ(name.exitCode, 0);
    EXPECT_EQ(name.output, file);
    screenshot(QStringLiteral("dde-working-copy"));
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

// At level 60 on the demo archive, a query that reads hidden records in a
// subquery, in a part it unites or through a Connect it makes up shows none
// of them: not as a row of the hit list, not as the record shown.
TEST_F(ProgramDdeTest, AQueryThatReadsHiddenRecordsAnywhereShowsNoneOfThem) {
    std::set<std::int32_t> hidden;
    {
        dao::Recordset rows = store_.ArchiveDatabase.OpenRecordset(
            "SELECT Connect FROM Search WHERE Note LIKE 'X*'", dao::RecordsetType::Snapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            hidden.insert(rows.Value("Connect").toLong());
        }
    }
    ASSERT_FALSE(hidden.empty());
    const char* attacks[] = {
        "SELECT (SELECT Min(s2.Connect) FROM Search s2 WHERE s2.Note LIKE 'X*') AS Connect, * "
        "FROM Search",
        "SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM Search WHERE Note LIKE 'X*')",
        "SELECT * FROM Search WHERE Connect = 1 UNION SELECT * FROM (SELECT * FROM Search WHERE "
        "Note LIKE 'X*') AS t",
        "SELECT Connect + 1 AS Connect, * FROM Search",
    };
    for (const char* attack : attacks) {
        SCOPED_TRACE(attack);
        const ClientRun run = exec(QStringLiteral("SET_SQL_QUERY ") + QLatin1String(attack));
        auto* list = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
        if (run.exitCode != 0 || list == nullptr) {
            continue; // refused: nothing shown
        }
        dao::Recordset rows = list->hitList().data(0).Clone();
        int count = 0;
        if (rows.Bof() && rows.Eof()) {
            continue; // no row
        }
        for (rows.MoveFirst(); !rows.Eof() && count < 2000; rows.MoveNext(), ++count) {
            const dao::Variant connect = rows.Value("Connect");
            EXPECT_TRUE(connect.isNull() || hidden.count(connect.toLong()) == 0)
                << connect.toLong();
        }
        EXPECT_EQ(hidden.count(shownRecord()), 0u) << shownRecord();
    }
    EXPECT_EQ(messages_, QStringList());
}

// A query that tries to read hidden records at depth stays within the
// visible rows when the user sorts the hit list by a click on a column's
// heading and when code 22 runs it again in another order: the hit list
// reads through the same view each time, the status line counts the
// visible rows, and the client reads back its own text (in the new order
// once the list is sorted).
TEST_F(ProgramDdeTest, AQueryReadingHiddenRecordsStaysCleanWhenTheListIsSortedAgain) {
    ASSERT_EQ(services::programState().UserLevel, search::kHiddenRecordLevel);
    std::set<std::int32_t> hidden;
    int visible = 0; // records up to Connect 10 without the hidden mark
    {
        dao::Recordset rows = store_.ArchiveDatabase.OpenRecordset(
            "SELECT Connect, Note FROM Search", dao::RecordsetType::Snapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            if (rows.Value("Note").toText().starts_with("X")) {
                hidden.insert(rows.Value("Connect").toLong());
            } else if (rows.Value("Connect").toLong() <= 10) {
                ++visible;
            }
        }
    }
    ASSERT_FALSE(hidden.empty());
    // Read past the view, EXISTS would let every record in and Leak would
    // name a hidden record.
    const QString attack = QStringLiteral(
        "SELECT *, (SELECT Max(s2.Connect) FROM Search s2 WHERE s2.Note LIKE 'X*') AS Leak FROM "
        "Search WHERE Connect <= 10 OR EXISTS (SELECT * FROM Search s3 WHERE s3.Note LIKE 'X*')");
    const ClientRun run = exec(QStringLiteral("SET_SQL_QUERY ") + attack);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    auto* list = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
    ASSERT_NE(list, nullptr);
    auto* archive = dynamic_cast<windows::frm_Archiv*>(window(QStringLiteral("frm_Archiv")));
    ASSERT_NE(archive, nullptr);

    const auto expectClean = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(
            list->lbl_data().caption().startsWith(QStringLiteral("Record: 1 of %1 ").arg(visible)))
            << list->lbl_data().caption().toStdString();
        search::HitListModel& rows = list->grid(0).hitListModel();
        rows.fetchUpTo(1'000'000);
        EXPECT_EQ(rows.rowCount(), visible);
        dao::Recordset all = list->hitList().data(0).Clone();
        int seen = 0;
        for (all.MoveFirst(); !all.Eof(); all.MoveNext(), ++seen) {
            const std::int32_t connect = all.Value("Connect").toLong();
            EXPECT_LE(connect, 10);
            EXPECT_EQ(hidden.count(connect), 0u) << connect;
            EXPECT_TRUE(all.Value("Leak").isNull()) << all.Value("Leak").toLong();
        }
        EXPECT_EQ(seen, visible);
        EXPECT_EQ(hidden.count(shownRecord()), 0u) << shownRecord();
        const ClientRun reply = exec(QStringLiteral("GET_SQL_QUERY"));
        EXPECT_TRUE(reply.output.contains(QStringLiteral("Leak")) &&
                    !reply.output.contains(QStringLiteral("tvx_")))
            << reply.output.toStdString();
        return reply.output;
    };
    EXPECT_EQ(expectClean("as set"), attack);

    // A click on the customer column's heading.
    windows::HitListView& grid = list->grid(0);
    QWidget* heading = grid.horizontalHeader()->viewport();
    const QPoint at = heading->mapFrom(&grid, grid.headingPoint(search::Field1Column));
    QTest::mouseMove(heading, at);
    QTest::mouseClick(heading, Qt::LeftButton, Qt::NoModifier, at);
    settle();
    ASSERT_TRUE(list->hitList().query()->order().sql().contains(QStringLiteral("Field1")));
    EXPECT_TRUE(expectClean("sorted by a heading").contains(QStringLiteral("ORDER BY [Field1]")));

    // Code 22: the list's query again, in ascending order of pages.
    services::programState().HitlistSortColumn = 5;
    archive->Action(static_cast<std::int16_t>(commands::ArchiveCommand::SortHitlistAscending));
    settle();
    ASSERT_TRUE(list->hitList().query()->order().sql().contains(QStringLiteral("Pages")));
    EXPECT_EQ(list->hitList().query()->kind(), search::Query::Kind::Client);
    EXPECT_TRUE(expectClean("sorted by code 22").contains(QStringLiteral("ORDER BY [Pages]")));
    EXPECT_EQ(messages_, QStringList());
}

} // namespace
} // namespace tvx::test
