// Another program drives the whole program through its DDE topic, as the
// command-line client does: a query set right after an archive opens fills
// the hit list and reads back as it was sent; the image queries answer for
// the main image window while a working copy is the active window.

#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "dde/ProgramDdeServer.h"
#include "search/HitListColumns.h"
#include "services/state/ProgramIdentity.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/main/frm_Main.h"
#include "windows/popup/frm_PopUp.h"

#include "imaging/include/KVView.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/FormRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace tvx::test {
namespace {

class ProgramDdeTest : public ProgramWindowTest {
  protected:
    // The topic served as start-up serves it.
    void startServing() {
        server_ = std::make_unique<dde::ProgramDdeServer>(services::kExeName, store_);
        ASSERT_TRUE(server_->start()) << server_->errorString().toStdString();
    }
    ClientRun exec(const QString& command) {
        ClientRun run = runDdeClient({QStringLiteral("execute"), command});
        settle();
        return run;
    }
    void TearDown() override {
        server_.reset();
        ProgramWindowTest::TearDown();
    }

    PrivateRuntimeFolder runtime_;
    std::unique_ptr<dde::ProgramDdeServer> server_;
};

TEST_F(ProgramDdeTest, AQuerySetRightAfterOpeningShowsItsRowsAndReadsBackAsSent) {
    startProgram();
    startServing();
    openDemoArchive();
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
    dao::Recordset first = list->source(0).Clone();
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
    startProgram();
    startServing();
    openDemoArchive();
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
