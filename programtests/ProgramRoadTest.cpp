// The retrieval road as a user walks it in the whole program: the archive
// opened through the File menu, a search from the search window, the hit
// list and the page in the main window's frame.

#include "testsupport/ProgramWindowTest.h"

#include "imaging/include/KVView.h"
#include "services/state/ProgramState.h"
#include "windows/main/frm_Main.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>

namespace tvx::test {
namespace {

using ProgramRoadTest = ProgramWindowTest;

TEST_F(ProgramRoadTest, OpenSearchAndThePageOfTheFirstHit) {
    startProgram();
    openDemoArchive();
    screenshot(QStringLiteral("archive-open"));

    menu(QStringLiteral("men_search_index"));
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    QPushButton* start = find<QPushButton>(*search, QStringLiteral("OK_CMD"));
    ASSERT_NE(start, nullptr);
    click(*start);

    QWidget* hitlist = window(QStringLiteral("frm_Hitlist"));
    ASSERT_NE(hitlist, nullptr);
    EXPECT_TRUE(hitlist->isVisible());
    auto* grid = find<QAbstractItemView>(*hitlist, QStringLiteral("tgrdHitlist0"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->model()->rowCount(), 1); // the records a guest may see

    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    auto* viewer = find<KVView>(*image, QStringLiteral("KVView1"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_GT(viewer->hBmp(), 0);
    EXPECT_EQ(main().txt_image().text(), QStringLiteral("1"));
    screenshot(QStringLiteral("hitlist-and-page"));
}

TEST_F(ProgramRoadTest, TheSameRoadInGermanWithEveryCaptionReadable) {
    startProgram(1);
    openDemoArchive();
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    menu(QStringLiteral("men_display_show_zavoduvs"));
    for (const char* form : {"frm_Archiv", "frm_Search", "frm_Hitlist"}) {
        QWidget* w = window(QString::fromLatin1(form));
        ASSERT_NE(w, nullptr) << form;
        EXPECT_EQ(clippedCaptions(*w), QStringList()) << form;
    }
    screenshot(QStringLiteral("german"));
}

} // namespace
} // namespace tvx::test
