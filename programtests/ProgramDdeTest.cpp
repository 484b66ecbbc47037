// Another program drives the whole program through its DDE topic, as it does
// on a desk: the real windows on a demo archive, the commands sent through
// the command-line client over the user's socket. A query set right after an
// archive opens fills the hit list and reads back as it was sent; the image
// queries answer for the main image window while a working copy is the
// active window.

#include "testsupport/ProgramWindowTest.h"

#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "dde/ProgramDdeServer.h"
#include "search/HitListColumns.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"

#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/FormRegistry.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPushButton>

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
