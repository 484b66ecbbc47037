// The thumbnail window as a user drives it: a click shows that page, a drop
// moves a page where the level allows it, "*" inverts every mark, and a
// right click on an empty list offers no menu.

#include "windows/popup/frm_PopUp.h"
#include "windows/thumbnails/frm_MiniPics.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveWindowTest.h"
#include "testsupport/MainStandIns.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

// Gives each test a shown, empty thumbnail window with the pop-up window already loaded; tests add
// their own pages through fill.
class ThumbnailWindowTest : public test::ArchiveWindowTest {
  protected:
    void SetUp() override {
        // The base set-up runs first because the registrations below dereference store_. The
        // pop-up is loaded before the thumbnail window so that the latter's constructor can find
        // it and connect the mark commands.
        ArchiveWindowTest::SetUp();
        registerPopupWindow(*store_);
        registerThumbnailWindow(*store_);
        commands::loadWindow(commands::kPopUpWindow);
        window_ = qobject_cast<frm_MiniPics*>(commands::loadWindow(commands::kThumbnailWindow));
        ASSERT_NE(window_, nullptr);
        window_->resize(300, 500);
        window_->show();
    }

    // Image file numbers start at 1 while list positions start at 0, so position 0 holds file 1.
    void fill(int pages) {
        for (int i = 1; i <= pages; ++i) {
            window_->KVFPic1().AddItem(i);
        }
    }

    // Folds any nonzero mark, such as the -1 used for setting, into 1 so results compare easily.
    std::vector<short> marks() {
        std::vector<short> result;
        for (int i = 0; i < window_->KVFPic1().listCount(); ++i) {
            result.push_back(window_->KVFPic1().SelectList(i) != 0 ? 1 : 0);
        }
        return result;
    }

    frm_MiniPics* window_ = nullptr;
};

TEST_F(ThumbnailWindowTest, StarInvertsEveryMark) {
    fill(3);
    EXPECT_TRUE(window_->KVFPic1().selectMode());
    window_->KVFPic1().SetSelectList(1, -1);
    // This key goes to the list and is taken by the event filter; the one sent to the window below
    // goes through keyPressEvent. Each must invert exactly once: 0,1,0 becomes 1,0,1 and then
    // 0,1,0 again.
    QTest::keyClick(&window_->KVFPic1(), '*');
    EXPECT_EQ(marks(), (std::vector<short>{1, 0, 1}));
    QTest::keyClick(window_, '*');
    EXPECT_EQ(marks(), (std::vector<short>{0, 1, 0}));
}

// The menu's marks reach as far as the page count in the main window's page
// box: select all, invert, remove.
TEST_F(ThumbnailWindowTest, TheMenuMarksAsManyThumbnailsAsThePageBoxCounts) {
    test::MainStandIn main;
    // With a count of 2 and three thumbnails, the commands reach min(2, 3) = 2 items, so the third
    // keeps whatever mark it has.
    main.pageCount = QStringLiteral("2");
    fill(3);
    auto* popup = qobject_cast<frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
    ASSERT_NE(popup, nullptr);
    emit window_->KVFPic1().MouseUp(2, 0, 20, 20); // the menu's commands come with it
    popup->men_zavoduvs().hide();
    popup->menuItem(u"men_ZavoDuvs_select_all")->trigger();
    EXPECT_EQ(marks(), (std::vector<short>{1, 1, 0}));
    // Marking the third by hand makes all three marked; inverting the first two then gives 0,0,1,
    // which shows the third was left alone.
    window_->KVFPic1().SetSelectList(2, -1);
    popup->menuItem(u"men_ZavoDuvs_change_selections")->trigger();
    EXPECT_EQ(marks(), (std::vector<short>{0, 0, 1}));
    // Gives the clear command something to remove: 1,0,1 becomes 0,0,1.
    window_->KVFPic1().SetSelectList(0, -1);
    popup->menuItem(u"men_ZavoDuvs_delete_selections")->trigger();
    EXPECT_EQ(marks(), (std::vector<short>{0, 0, 1}));
}

TEST_F(ThumbnailWindowTest, ClickingAThumbnailShowsThatPage) {
    fill(5);
    window_->KVFPic1().setListIndex(3);
    emit window_->KVFPic1().Click();
    EXPECT_EQ(services::programState().ClickedThumbnail, 4);
    EXPECT_EQ(archive_->sent, std::vector<std::int16_t>{9});

    // Emptied so the last check sees only the second click, where index -1 leads to a beep and no
    // command.
    archive_->sent.clear();
    window_->KVFPic1().setListIndex(-1);
    emit window_->KVFPic1().Click();
    EXPECT_TRUE(archive_->sent.empty());
}

TEST_F(ThumbnailWindowTest, ADropMovesThePageOnlyAboveLevel60) {
    fill(4);
    // Drop passes its indexes by reference, so variables are needed instead of literals.
    short from = 2, to = 0;
    // 60 is the highest level still refused. At 70 the same drop goes through, with indexes 2 and
    // 0 arriving as pages 3 and 1.
    services::programState().UserLevel = 60;
    emit window_->KVFPic1().Drop(from, to);
    EXPECT_TRUE(archive_->moves.empty());
    services::programState().UserLevel = 70;
    emit window_->KVFPic1().Drop(from, to);
    EXPECT_EQ(archive_->moves, (std::vector<std::pair<int, int>>{{3, 1}}));
}

TEST_F(ThumbnailWindowTest, LibraryFoldersLetNoPageBeDragged) {
    // Must be set before loading, since the constructor reads the mode once. The fixture's window
    // was built earlier and so stays draggable, as the last check confirms.
    services::programState().LibraryMode = true;
    auto& library = forms::loadForm<frm_MiniPics>(*store_);
    EXPECT_FALSE(library.KVFPic1().dragEnabled());
    forms::unloadForm(&library);
    services::programState().LibraryMode = false;
    EXPECT_TRUE(window_->KVFPic1().dragEnabled());
}

TEST_F(ThumbnailWindowTest, RightClickOffersTheMenuOnlyWithThumbnails) {
    auto* popup = qobject_cast<frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
    ASSERT_NE(popup, nullptr);
    // The list is still empty, so the handler returns before it opens a menu.
    emit window_->KVFPic1().MouseUp(2, 0, 20, 20);
    EXPECT_FALSE(popup->men_zavoduvs().isVisible());
    fill(2);
    // At this level both the OCR and the send-to entries are expected to be disabled, though the
    // menu itself still opens.
    services::programState().UserLevel = 60;
    emit window_->KVFPic1().MouseUp(2, 0, 20, 20);
    EXPECT_TRUE(popup->men_zavoduvs().isVisible());
    EXPECT_FALSE(popup->menuItem(u"men_zavoduvs_ocr")->isEnabled());
    EXPECT_FALSE(popup->menuItem(u"men_zavoduvs_send_to")->isEnabled());
    popup->men_zavoduvs().hide();
    test::ArchiveWindowTest::screenshot(*window_, QStringLiteral("thumbnail_window"));
}

} // namespace
} // namespace tvx::windows
