// Menus and buttons by user level, read-only state, the hit list's record
// and the page shown.

#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/StoreTweaks.h"
#include "windows/main/tests/MainTestBase.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "controls/button/KVButton.h"
#include "imaging/include/KVView.h"
#include "services/state/ArchiveChoice.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>

namespace tvx::test {
namespace {

// Loads a main window, changes the user level, the store's read-only state, the hit list or the
// viewer, calls one of the window's Set_ methods and compares menus and buttons. The window does
// not follow such changes by itself in these tests; the call after each change is what applies
// them.
class StatesTest : public MainTestBase {
  protected:
    // Read-only is lifted first, so that the windows are unloaded over a writable store.
    void TearDown() override {
        tvx::test::StoreTweaks::setReadOnly(store_, false);
        MainTestBase::TearDown();
    }
    // Asks the window for the item's state by name; plain C strings let the table below be passed
    // in directly.
    bool enabled(windows::frm_Main& main, const char* name) {
        return main.itemEnabled(QString::fromLatin1(name));
    }
    // The buttons of the left bar that a user sees.
    static QStringList shownLeftButtons(windows::frm_Main& main) {
        QStringList shown;
        for (auto* b : main.KVContainer1().findChildren<kvcontrols::KVButton*>()) {
            // isVisible would be false throughout while the main window itself is not shown.
            // isVisibleTo asks only whether the button would appear once its container does.
            if (b->isVisibleTo(&main.KVContainer1())) {
                shown << b->objectName();
            }
        }
        return shown;
    }
};

// Items that are switched together: on for a high enough level with a writable store, off
// otherwise. The level test walks the list and expects one answer for the lot.
const char* const kAdministrative[] = {"men_edit_split_record",
                                       "men_options_setup_brightness",
                                       "men_options_choose_barcode",
                                       "men_file_prepare_cd",
                                       "men_options_setup_scanner",
                                       "men_options_active_user",
                                       "men_options_imagefilter",
                                       "men_options_edit_thesaurus",
                                       "men_options_edit_keywords",
                                       "men_library_edit",
                                       "men_cold",
                                       "men_file_choose_scanner",
                                       "men_edit_recognize_barcode",
                                       "men_edit_use_filter",
                                       "men_options_generate_report"};

TEST_F(StatesTest, WithoutInactiveButtonsOnlyOpenFolderIsLeftAfterTheLoad) {
    // Has to be written before loadMain, because the window reads it while loading.
    setting("Show inactive Buttons", "FALSE");
    auto& main = loadMain();
    EXPECT_EQ(shownLeftButtons(main), QStringList{"cmd1_0"});
    EXPECT_TRUE(main.txt_image().isHidden());
}

TEST_F(StatesTest, WithInactiveButtonsNothingButTheOfficeButtonsIsHidden) {
    auto& main = loadMain();
    QStringList shown = shownLeftButtons(main);
    // With no setting written, inactive buttons are shown. The count includes disabled ones such
    // as cmd2(0) below, so it changes when a button is added to the left bar.
    EXPECT_EQ(shown.size(), 22);
    EXPECT_FALSE(shown.contains("cmdOffice_0"));
    EXPECT_FALSE(main.cmd2(0).buttonEnabled());
    EXPECT_TRUE(main.cmd1(0).buttonEnabled());
    // The menus and separators taken away at load, with their shortcuts.
    EXPECT_FALSE(main.menuItem(u"men_edit_split_record")->isVisible());
    EXPECT_TRUE(main.menuItem(u"men_edit_split_record")->shortcut().isEmpty());
    EXPECT_FALSE(main.menuItem(u"men_library")->isVisible());
    EXPECT_TRUE(main.menuItem(u"men_display_next_image")->isVisible());
    // The additional bar only with its setting.
    EXPECT_TRUE(main.additionalBar().isHidden());
}

TEST_F(StatesTest, MenuAccessByLevelAndReadOnlyState) {
    struct Case {
        std::int16_t level;
        bool readOnly;
        bool editArchives, administrative, plugIns, cdButton;
    };
    // The rows sit on both sides of the limits. Level 80 gains the administrative items but not
    // the editing of archives, which needs 81. With a read-only store level 81 keeps that editing
    // and loses the rest, just as level 60 has none of it.
    const Case cases[] = {
        {60, false, false, false, false, false},
        {80, false, false, true, true, true},
        {81, true, true, false, false, false},
        {81, false, true, true, true, true},
    };
    auto& main = loadMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Set_MenuAccess only takes away: each case starts from the design.
        for (QAction* a : main.findChildren<QAction*>()) {
            // The window's own item state is what enabled() reads, so it is reset along with the
            // action's two flags. Leftovers of the case before would otherwise make an item look
            // switched off by this one.
            main.setItemEnabled(a->objectName(), true);
            a->setEnabled(true);
            a->setVisible(true);
        }
        // A button is not a QAction, so the loop above does not reach it.
        main.cmd1(5).setButtonEnabled(true);
        services::programState().UserLevel = c.level;
        tvx::test::StoreTweaks::setReadOnly(store_, c.readOnly);
        main.Set_MenuAccess();
        EXPECT_EQ(enabled(main, "men_file_edit_archives"), c.editArchives);
        for (const char* name : kAdministrative) {
            EXPECT_EQ(enabled(main, name), c.administrative) << name;
        }
        EXPECT_EQ(main.menuItem(u"men_add_ins")->isVisible(), c.plugIns);
        EXPECT_EQ(main.cmd1(5).buttonEnabled(), c.cdButton);
    }
}

TEST_F(StatesTest, RecordMenusFollowTheRecordAndTheLevel) {
    auto& main = loadMain();
    auto& hitlist = loadHitlist();

    // No record: the record menus and buttons go off, the picture is the visible one.
    main.setItemChecked(u"men_options_hide_record", true);
    main.Set_RecordMenus();
    EXPECT_FALSE(enabled(main, "men_file_print_hitlist"));
    EXPECT_FALSE(enabled(main, "men_options_memo"));
    EXPECT_FALSE(main.itemChecked(u"men_options_hide_record"));
    EXPECT_FALSE(main.cmdMemo(0).buttonEnabled());
    EXPECT_FALSE(main.cmd2(9).buttonEnabled());
    // The pictures are compared by content, as images. Image8(1) holds the one for a visible
    // record and Image8(0) the one for a hidden record.
    EXPECT_EQ(main.cmdMemo(1).pictureUp().toImage(), main.Image8(1).pictureUp().toImage());

    // A hidden record at level 60: the record menus on, hide and annotations untouched.
    setNotes(hitlist, 0, {std::string("XBC")});
    main.Set_RecordMenus();
    EXPECT_TRUE(enabled(main, "men_file_print_hitlist"));
    EXPECT_TRUE(enabled(main, "men_options_memo"));
    EXPECT_TRUE(main.cmd2(6).buttonEnabled());
    EXPECT_TRUE(main.cmd1(4).buttonEnabled());
    EXPECT_FALSE(enabled(main, "men_options_hide_record"));
    EXPECT_FALSE(enabled(main, "men_edit_split_record"));
    EXPECT_FALSE(main.itemChecked(u"men_options_hide_record"));

    // Level 61: the hidden mark shows; a Null, blank or lower-case x Note does not.
    services::programState().UserLevel = 61;
    // Only a capital X at the start marks a record as hidden, whatever follows it. Each pair holds
    // the Note and the expected mark.
    const std::pair<std::optional<std::string>, bool> notes[] = {{std::string("X   "), true},
                                                                 {std::string("    "), false},
                                                                 {std::nullopt, false},
                                                                 {std::string("xyz"), false}};
    for (const auto& [note, hidden] : notes) {
        // Replaces the rows and runs the query again, so each round has exactly one record, and it
        // is the current one.
        setNotes(hitlist, 0, {note});
        main.Set_RecordMenus();
        EXPECT_TRUE(enabled(main, "men_options_hide_record"));
        EXPECT_EQ(main.itemChecked(u"men_options_hide_record"), hidden);
        EXPECT_EQ(main.cmdMemo(1).pictureUp().toImage(),
                  main.Image8(hidden ? 0 : 1).pictureUp().toImage());
        EXPECT_TRUE(main.cmdMemo(4).buttonEnabled());
    }
}

// The steps build on each other: buttons keep their state from one call to the next, and some
// checks rely on that. The argument is -1 for a page shown, 0 for none and 255 for a page that was
// lost.
TEST_F(StatesTest, PageStateSetsViewButtonsAndImageMenus) {
    auto& main = loadMain();
    auto& hitlist = loadHitlist();
    auto& image = forms::loadForm<ImageStandIn>();
    services::ProgramState& s = services::programState();
    s.OpenArchiveText = QStringLiteral("FINANCE");

    // A page shown, empty hit list: page buttons on, entries and record menus off.
    main.Set_ToolbarButtons(-1);
    EXPECT_TRUE(main.cmdImage(0).buttonEnabled());
    EXPECT_TRUE(main.cmdImage(5).buttonEnabled());
    // Moving between entries needs a record in the hit list as well as a page; the same button
    // comes on below once a record exists.
    EXPECT_FALSE(main.cmdImage(2).buttonEnabled());
    EXPECT_FALSE(enabled(main, "men_display_next_record"));
    EXPECT_TRUE(main.cmd2(1).buttonEnabled());
    EXPECT_TRUE(main.cmd3(0).buttonEnabled());
    EXPECT_TRUE(enabled(main, "men_display_zoom_window"));

    // A list with one empty entry gives one record whose Note is Null, which is enough to count as
    // an entry.
    setNotes(hitlist, 0, {std::nullopt});
    main.Set_ToolbarButtons(-1);
    EXPECT_TRUE(main.cmdImage(2).buttonEnabled());
    EXPECT_TRUE(enabled(main, "men_display_next_record"));
    // Level 60 never enables barcode and filter.
    EXPECT_FALSE(enabled(main, "men_edit_recognize_barcode"));

    // An embedded document: 1:1 and fit image only; copy off but visible.
    setting("Show inactive Buttons", "FALSE");
    // The window is already loaded, so the value in memory is changed too, not just the one in the
    // file.
    s.Settings.ShowInactiveButtons = false;
    image.edoc = true;
    // State 0 is pressed and 1 is up. Pressing it first shows that disabling the button also
    // releases it.
    main.cmd2(0).setButtonState(0);
    main.Set_ToolbarButtons(-1);
    for (int i : {0, 1, 2, 4, 7, 8, 10, 11, 12}) {
        EXPECT_FALSE(main.cmd2(i).buttonEnabled()) << i;
    }
    EXPECT_EQ(main.cmd2(0).buttonState(), 1); // a disabled toggle is up
    EXPECT_TRUE(main.cmd2(3).buttonEnabled());
    EXPECT_TRUE(main.cmd2(5).buttonEnabled());
    EXPECT_FALSE(main.cmd3(0).buttonEnabled());
    EXPECT_FALSE(main.cmd3(0).isHidden());
    EXPECT_FALSE(enabled(main, "men_edit_copy"));
    // Put back so that the following steps see an ordinary page again.
    image.edoc = false;

    // The page was lost (255): page buttons keep their state, the field goes off.
    main.Set_ToolbarButtons(255);
    // Still on from the calls with -1; had 255 been handled like 0, this button would be off.
    EXPECT_TRUE(main.cmdImage(0).buttonEnabled());
    EXPECT_FALSE(main.txt_image().isEnabled());
    EXPECT_FALSE(main.cmd3(0).buttonEnabled());

    // No page, but another image window shows one: view stays, copy and print go.
    image.showBlankPage();
    main.Set_ToolbarButtons(0);
    EXPECT_FALSE(main.cmdImage(0).buttonEnabled());
    EXPECT_TRUE(main.cmd2(1).buttonEnabled());
    EXPECT_TRUE(enabled(main, "men_display_zoom_in"));
    EXPECT_FALSE(main.cmd1(3).buttonEnabled());
    // Without a bitmap in the viewer the view buttons lose their last reason to stay on. They are
    // hidden too, since inactive buttons are not shown at this point.
    image.KVView1().sethBmp(0);
    main.Set_ToolbarButtons(0);
    EXPECT_FALSE(main.cmd2(1).buttonEnabled());
    EXPECT_TRUE(main.cmd2(1).isHidden());
}

TEST_F(StatesTest, NoArchiveOpenResetsAToolModeAndTheRecordButtons) {
    auto& main = loadMain();
    auto& image = forms::loadForm<ImageStandIn>();
    services::archiveChoice().ArchiveName = QStringLiteral("FINANCE");
    image.showBlankPage(); // the viewer takes a mouse mode while it shows a page
    // Each pair is the mouse mode before and after the call: 5 falls back to 0, while 2 and 1 are
    // left alone.
    for (const auto& [mode, after] : {std::pair{5, 0}, std::pair{2, 2}, std::pair{1, 1}}) {
        image.KVView1().setMouseMode(static_cast<short>(mode));
        // Pressed anew in each round, so that the 1 expected below can only come from the call.
        main.cmdMemo(3).setButtonState(0);
        main.Set_ToolbarButtons(0);
        EXPECT_EQ(image.KVView1().MouseMode(), after);
        EXPECT_EQ(main.cmdMemo(3).buttonState(), 1);
        EXPECT_FALSE(main.cmdMemo(0).buttonEnabled());
    }
    // The choice is shared state outside the fixture, so it is cleared for later tests.
    services::archiveChoice().ArchiveName.clear();
}

TEST_F(StatesTest, ButtonFamilySwitchesItsGroup) {
    auto& main = loadMain();
    auto& hitlist = loadHitlist();
    setNotes(hitlist, 0, {std::nullopt});
    // From here on a button that is switched off must also disappear, which the isHidden checks
    // rely on.
    services::programState().Settings.ShowInactiveButtons = false;

    main.Set_PostPageButtons(-1);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_TRUE(main.cmdImage(i).buttonEnabled()) << i;
    }
    // An empty list means no record at all, unlike the single Null note above. Of the two buttons
    // checked, only cmdImage(2) depends on the record; cmdImage(1) needs just the page.
    setNotes(hitlist, 0, {});
    main.Set_PostPageButtons(-1);
    EXPECT_FALSE(main.cmdImage(2).buttonEnabled());
    EXPECT_TRUE(main.cmdImage(2).isHidden());
    EXPECT_TRUE(main.cmdImage(1).buttonEnabled());

    // Enabled and pressed first, so that the release by the call below is visible.
    main.cmd2(0).setButtonEnabled(true);
    main.cmd2(0).setButtonState(0);
    main.Set_PostViewButtons(0);
    EXPECT_EQ(main.cmd2(0).buttonState(), 1);
    EXPECT_FALSE(main.cmd2(12).buttonEnabled());
    EXPECT_TRUE(main.cmd2(12).isHidden());

    // Release only lifts the annotation buttons; disabled ones stay disabled.
    main.cmdMemo(2).setButtonState(0);
    // Pressed and disabled at once, to tell the two properties apart: the release must change the
    // state and leave the enabling alone.
    main.cmdMemo(2).setButtonEnabled(false);
    main.Release_AnnotationButtons();
    EXPECT_EQ(main.cmdMemo(2).buttonState(), 1);
    EXPECT_FALSE(main.cmdMemo(2).buttonEnabled());

    // The argument works as a truth value: -1 enables and shows the buttons, 0 disables them and,
    // with inactive buttons switched off, hides them.
    main.Enable_RecordFunctionButtons(-1);
    EXPECT_TRUE(main.cmdMemo(3).buttonEnabled());
    EXPECT_FALSE(main.cmdMemo(3).isHidden());
    main.Enable_RecordFunctionButtons(0);
    EXPECT_FALSE(main.cmdMemo(3).buttonEnabled());
    EXPECT_TRUE(main.cmdMemo(3).isHidden());
    main.Disable_MemoButton();
    EXPECT_FALSE(main.cmd1(4).buttonEnabled());
}

TEST_F(StatesTest, HiddenOrDisabledItemsNeverFireTheirShortcuts) {
    auto& main = loadMain();
    auto& archive = forms::loadForm<ArchiveStandIn>();
    main.show();
    main.activateWindow();
    // Shortcuts need an active window. Without this the two checks for an empty list would pass
    // merely because no key had any effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // Next page (Ctrl+F) is off without a page.
    QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(archive.sent.empty());
    // Hidden split (Ctrl+V), even when enabled.
    main.menuItem(u"men_edit_split_record")->setEnabled(true);
    QTest::keyClick(&main, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(archive.sent.empty());
    // With a page shown, Ctrl+F sends the next page.
    main.Set_ToolbarButtons(-1);
    QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier);
    // Comparing the whole list also shows that the two earlier key presses sent nothing, not even
    // late.
    EXPECT_EQ(archive.sent, std::vector<std::int16_t>{5});
}

} // namespace
} // namespace tvx::test
