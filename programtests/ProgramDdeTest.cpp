// Another program drives the whole program through its DDE topic, as it does
// on a desk: the real windows on a demo archive, the commands sent through
// the command-line client over the user's socket.

#include "testsupport/ProgramWindowTest.h"

#include "dde/ProgramDdeServer.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "controls/label/KVLabel.h"
#include "platform/dde/tests/DdeClientRun.h"

#include <QAbstractItemView>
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
    dde::ProgramDdeServer dde_{QStringLiteral("Torvanex2000"), store_};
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

} // namespace
} // namespace tvx::test
