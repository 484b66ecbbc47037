// The hit list under the mouse in the whole program: a click makes a row
// current and shows its record while the record steps go on walking the
// whole list; rows are selected only on purpose (Ctrl, Shift), and then the
// steps walk the selected rows; the right button opens the context menu
// without showing another record.

#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "search/HitListColumns.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"

#include "controls/label/KVLabel.h"
#include "platform/forms/FormRegistry.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace tvx::test {
namespace {

class ProgramHitListTest : public ProgramWindowTest {
  protected:
    windows::frm_Hitlist& searchAll() {
        QWidget* search = window(QStringLiteral("frm_Search"));
        EXPECT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
        auto* list = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // A click on a row's Pages cell, where it sits on the screen.
    void clickRow(windows::frm_Hitlist& list, int row, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers keys = Qt::NoModifier) {
        windows::HitListView& grid = list.grid(0);
        const QModelIndex cell = grid.hitListModel().index(row, search::PagesColumn);
        grid.scrollTo(cell);
        const QPoint at = grid.visualRect(cell).center();
        QTest::mouseMove(grid.viewport(), at);
        QTest::mouseClick(grid.viewport(), button, keys, at);
        settle();
    }
    std::int32_t connectOfRow(windows::frm_Hitlist& list, int row) {
        dao::Recordset rs = list.hitList().data(0).Clone();
        rs.SetBookmark(list.grid(0).hitListModel().bookmarkOfRow(row));
        return rs.Value("Connect").toLong();
    }
    static std::int32_t shown() { return shownRecord(); }
    static int current(windows::frm_Hitlist& list) { return list.grid(0).currentIndex().row(); }
};

TEST_F(ProgramHitListTest, AClickMakesARowCurrentAndTheRecordStepsWalkOnFromIt) {
    startProgram();
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll();
    ASSERT_GT(list.m_RowCount(), 10);

    clickRow(list, 3);
    EXPECT_EQ(current(list), 3);
    EXPECT_EQ(shown(), connectOfRow(list, 3));
    EXPECT_EQ(list.grid(0).SelBookmarksCount(), 0);
    EXPECT_TRUE(list.lbl_data().caption().startsWith(QStringLiteral("Record: 4 of ")));
    EXPECT_TRUE(list.lbl_data().caption().endsWith(QStringLiteral("Selected: 0")))
        << list.lbl_data().caption().toStdString();

    // Next and previous entry step through the whole list from the row.
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(current(list), 4);
    EXPECT_EQ(shown(), connectOfRow(list, 4));
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(current(list), 5);
    menu(QStringLiteral("men_display_prev_record"));
    EXPECT_EQ(current(list), 4);
    EXPECT_EQ(shown(), connectOfRow(list, 4));

    // Another click, and the steps go on from there.
    clickRow(list, 8);
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(current(list), 9);
    EXPECT_EQ(shown(), connectOfRow(list, 9));
    screenshot(QStringLiteral("hitlist-clicked-and-stepped"));
}

TEST_F(ProgramHitListTest, TheRightButtonOpensTheMenuAndShowsNoOtherRecord) {
    startProgram();
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll();
    clickRow(list, 2);
    const std::int32_t before = shown();

    clickRow(list, 7, Qt::RightButton);
    EXPECT_EQ(current(list), 2);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(list.grid(0).SelBookmarksCount(), 0);
    auto* popup = qobject_cast<windows::frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->men_hitlist().isVisible());
    popup->men_hitlist().hide();
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(current(list), 3);
}

TEST_F(ProgramHitListTest, RowsSelectedOnPurposeAreWhatTheRecordStepsWalk) {
    startProgram();
    openDemoArchive();
    windows::frm_Hitlist& list = searchAll();
    clickRow(list, 6, Qt::LeftButton, Qt::ControlModifier);
    clickRow(list, 2, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(list.grid(0).SelBookmarksCount(), 2);
    EXPECT_TRUE(list.lbl_data().caption().endsWith(QStringLiteral("Selected: 2")))
        << list.lbl_data().caption().toStdString();
    EXPECT_EQ(current(list), 2);
    // In the order they were selected, from the last back to the first.
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(current(list), 6);
    EXPECT_EQ(shown(), connectOfRow(list, 6));
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(current(list), 2);

    // A Ctrl click takes a row out again; Shift takes a run of rows.
    clickRow(list, 6, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(list.grid(0).SelBookmarksCount(), 1);
    clickRow(list, 10);
    clickRow(list, 12, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(list.grid(0).SelBookmarksCount(), 4); // row 2, and rows 10 to 12
    screenshot(QStringLiteral("hitlist-selected-on-purpose"));
}

} // namespace
} // namespace tvx::test
