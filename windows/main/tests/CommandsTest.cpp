// The commands of the menus and buttons: the viewer values they set, the
// archive commands they send, the record's hidden mark, the page field and
// the windows they open or refuse to open.

#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/WindowStandIns.h"
#include "windows/main/tests/MainTestBase.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "pages/ImagingHandOver.h"
#include "services/state/ArchiveChoice.h"
#include "windows/main/HiddenMark.h"
#include "windows/main/ZoomSteps.h"
#include "windows/sos/frm_sos.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace tvx::test {
namespace {

using Sent = std::vector<std::int16_t>;

class CommandsTest : public MainTestBase {
  protected:
    void TearDown() override {
        // Makers registered by a test capture that test's local variables by reference. They are
        // dropped here, before the base class cleans up, so that none can be called after those
        // variables are gone.
        commands::clearWindowMakers();
        MainTestBase::TearDown();
    }
};

TEST(ZoomSteps, StepsRoundAndStayBetweenOneAndHundred) {
    struct Case {
        double width, bitmap;
        bool in;
        int next;
    };
    const Case cases[] = {
        {95, 100, true, 100},
        {100, 100, true, 100},
        {15, 100, true, 17},
        {25, 100, true, 28},
        {5, 100, true, 6},
        {95, 100, false, 86},
        {5, 100, false, 4},
        {2, 100, false, 1},
        {1, 100, false, 1},
        {100, 100, false, 90},
        {81, 100, false, 73},
        // 12.5 percent is taken as 12 (half to even): 12 * 1.1 = 13.2.
        {25, 200, true, 13},
    };
    // The width is first turned into a percentage of the bitmap, then changed by a tenth. From 95
    // percent a step in would give 104.5 and is held at 100. From 2 percent a step out gives 1,
    // although 1.8 would round back to 2, so zooming out does not get stuck there. At 1 percent it
    // stays.
    for (const Case& c : cases) {
        EXPECT_EQ(windows::zoomStepPercent(c.width, c.bitmap, c.in), c.next)
            << c.width << "/" << c.bitmap << (c.in ? " in" : " out");
    }
    // With a bitmap width of 0 there is no percentage to step from, and the result tests as false.
    EXPECT_FALSE(windows::zoomStepPercent(50, 0, true));
}

TEST(ZoomSteps, QuarterTurnsAndTheHalfTurn) {
    // Angles wrap within one full turn: 270 plus 90 is 0, and 0 minus 90 is 270. The half turn
    // leaves 45, which is not a quarter position, as it is.
    EXPECT_EQ(windows::rotatedRight(270), 0);
    EXPECT_EQ(windows::rotatedRight(90), 180);
    EXPECT_EQ(windows::rotatedLeft(0), 270);
    EXPECT_EQ(windows::flipped(90), 270);
    EXPECT_EQ(windows::flipped(180), 0);
    EXPECT_EQ(windows::flipped(45), 45);
}

TEST(HiddenMark, HidingAndShowingWriteTheFirstCharacterOfTheNote) {
    using windows::markedNote;
    // A missing note and an empty one both become four characters. An existing note keeps its
    // length and its other characters, so "ABC" turns into "XBC". Showing a record again writes a
    // blank in first place and does not bring back a missing note.
    EXPECT_EQ(markedNote(std::nullopt, true), "X   ");
    EXPECT_EQ(markedNote(std::nullopt, false), "    ");
    EXPECT_EQ(markedNote(std::string("ABC"), true), "XBC");
    EXPECT_EQ(markedNote(std::string(""), true), "X   ");
    EXPECT_EQ(markedNote(std::string("X   "), false), "    ");
}

TEST_F(CommandsTest, ViewCommandsSetTheViewerOfTheImageWindow) {
    auto& main = loadMain();
    auto& image = forms::loadForm<ImageStandIn>();
    KVView& viewer = image.KVView1();
    // The page is 100 wide and the image is shown 95 wide, so the viewer stands at 95 percent and
    // one step in reaches the upper limit of 100. FitImage holds either such a percentage or a
    // negative value for a fitting mode.
    image.showBlankPage(100, 100);
    viewer.setImageWidth(95);
    main.men_display_zoom_in_Click();
    EXPECT_EQ(viewer.FitImage(), 100);
    main.cmd2_Click(5);
    EXPECT_EQ(viewer.FitImage(), -2);
    main.cmd2_Click(4);
    EXPECT_EQ(viewer.FitImage(), -1);
    // Button 8 turns right and button 7 left: two right turns lead from 0 to 180, and one left
    // turn goes back to 90. The half turn below then makes 270 of it.
    main.cmd2_Click(8);
    main.cmd2_Click(8);
    EXPECT_EQ(viewer.Orientation(), 180);
    main.cmd2_Click(7);
    EXPECT_EQ(viewer.Orientation(), 90);
    // The half turn acts on the image window that was activated last.
    services::programState().ActiveImageWindow = &image;
    main.men_display_flip_image_Click();
    EXPECT_EQ(viewer.Orientation(), 270);

    // Display mode: viewer, setting, and the per-user key.
    main.cmd2_Click(10);
    EXPECT_EQ(viewer.Greyscale(), 2);
    EXPECT_EQ(services::programState().Settings.DisplayMode, 2);
    EXPECT_EQ(services::iniAccess().ReadText("Guest/Settings", "Displaymode", "", iniPath()), "2");

    // Zoom window follows its toggle; down releases the annotation buttons.
    main.cmdMemo(3).setButtonState(0);
    // State 0 means down. The annotation button is put down first so that its release to 1 can be
    // seen. The handler reads the zoom button's state to choose the mode, so the state is set
    // before each call.
    main.cmd2(0).setButtonState(0);
    main.men_display_zoom_window_Click();
    EXPECT_EQ(viewer.MouseMode(), 1);
    EXPECT_EQ(main.cmdMemo(3).buttonState(), 1);
    main.cmd2(0).setButtonState(1);
    main.cmd2_Click(0);
    EXPECT_EQ(viewer.MouseMode(), 0);

    // Copy: down sets the copy mode, up sets it back whatever is active.
    main.cmd3(0).setButtonState(0);
    main.cmd3_Click(0);
    EXPECT_EQ(viewer.MouseMode(), 2);
    main.cmd3(0).setButtonState(1);
    main.cmd3_Click(0);
    EXPECT_EQ(viewer.MouseMode(), 0);
}

TEST_F(CommandsTest, NavigationSendsArchiveCommands) {
    auto& main = loadMain();
    auto& archive = forms::loadForm<ArchiveStandIn>();
    // The caption beside the page field is the page count the window works with: the jump to the
    // last page takes 12 from it, and typed pages are checked against it.
    main.lblImage().setCaption("12");

    main.cmdImage_Click(1);
    main.cmdImage_Click(0);
    main.cmdImage_Click(4);
    EXPECT_EQ(main.txt_image().text(), "1");
    main.cmdImage_Click(5);
    EXPECT_EQ(main.txt_image().text(), "12");
    // In the order of the clicks, button 1 sends 5 and button 0 sends 4. Buttons 4 and 5 first
    // write their page into the field and then send 11, the same command that Enter sends.
    EXPECT_EQ(archive.sent, (Sent{5, 4, 11, 11}));

    // The menu's previous entry stores an edited record first; the button does not.
    archive.sent.clear();
    archive.editing = true;
    main.men_display_prev_record_Click();
    main.cmdImage_Click(2);
    main.men_display_next_record_Click();
    EXPECT_EQ(archive.sent, (Sent{27, 23, 23, 27, 24}));

    // Enter in the page field: only a page of the record, and Enter stays out of the field.
    archive.sent.clear();
    // With 12 pages, 0, -1, 13 and the letters are refused and only 3 is sent on, hence a single
    // 11. A refused entry is left in the field as typed.
    for (const char* typed : {"0", "-1", "13", "abc", "3"}) {
        main.txt_image().setText(typed);
        QTest::keyClick(&main.txt_image(), Qt::Key_Return);
        EXPECT_EQ(main.txt_image().text(), typed);
    }
    EXPECT_EQ(archive.sent, (Sent{11}));

    // Print by the active child; print range and print hit list guard against re-entry.
    archive.sent.clear();
    main.cmd1_Click(3);
    // Set by hand to act as a print still under way. The two print calls made meanwhile send
    // nothing, so only the 6 from before and the 52 from after remain.
    services::programState().PrintBusy = true;
    main.cmd1_Click(3);
    main.men_file_print_hitlist_Click();
    services::programState().PrintBusy = false;
    main.men_file_print_hitlist_Click();
    EXPECT_EQ(archive.sent, (Sent{6, 52}));

    // Work rows and the function panel.
    main.men_edit_scan_Click();
    main.men_edit_postindex_Click();
    main.men_edit_search_Click();
    // The row numbers follow the work rows and not the order of the calls: scan is 0, search 1 and
    // post-index 3.
    EXPECT_EQ(archive.switchedTo, (Sent{0, 3, 1}));
    main.men_edit_show_index_Click();
    EXPECT_TRUE(archive.rolledOut);
    main.men_edit_show_index_Click();
    EXPECT_FALSE(archive.rolledOut);
}

TEST_F(CommandsTest, BrightnessFieldTakesWholeValuesInItsRange) {
    auto& main = loadMain();
    auto* field = qobject_cast<QLineEdit*>(main.brightnessControl(u"Text1", 1));
    auto* bar = qobject_cast<QScrollBar*>(main.brightnessControl(u"HScroll1", 1));
    // The bar starts at a value away from both ends, so that a refused entry can be told from one
    // pulled to the nearest limit. Setting the text is enough to run the handler; no Enter is
    // needed.
    bar->setValue(40);
    for (const char* typed : {"256", "-1"}) {
        field->setText(typed);
    }
    EXPECT_EQ(bar->value(), 40);
    field->setText("12.5");
    EXPECT_EQ(bar->value(), 12);
}

TEST_F(CommandsTest, PrintFollowsTheActiveChildWindow) {
    auto& main = loadMain();
    auto& archive = forms::loadForm<ArchiveStandIn>();
    auto& hitlist = loadHitlist();
    QWidget* thumbnails = &forms::loadForm<QWidget>();
    // The main window recognises its children by their registered name, so a plain widget can take
    // the place of the thumbnail window.
    forms::registerForm(*thumbnails, commands::kThumbnailWindow);
    main.show();
    QMdiSubWindow* hitFrame = main.mdiArea().addSubWindow(&hitlist);
    QMdiSubWindow* thumbFrame = main.mdiArea().addSubWindow(thumbnails);
    hitFrame->show();
    thumbFrame->show();
    main.mdiArea().setActiveSubWindow(hitFrame);
    main.cmd1_Click(3);
    main.mdiArea().setActiveSubWindow(thumbFrame);
    main.cmd1_Click(3);
    // The same button sends 21 while the hit list is active and 43 while the thumbnails are.
    EXPECT_EQ(archive.sent, (Sent{21, 43}));

    // Thumbnails on/off: another child active focuses them, the second use hides them.
    archive.sent.clear();
    services::programState().ThumbnailsShown = true;
    main.mdiArea().setActiveSubWindow(hitFrame);
    main.men_display_show_zavoduvs_Click();
    EXPECT_TRUE(archive.sent.empty());
    EXPECT_EQ(main.ActiveForm(), thumbnails);
    main.men_display_show_zavoduvs_Click();
    EXPECT_EQ(archive.sent, (Sent{8}));
    services::programState().ThumbnailsShown = false;
    main.men_display_show_zavoduvs_Click();
    EXPECT_EQ(archive.sent, (Sent{8, 7}));

    // Hit list on/off: the active hit list hides, a loaded one comes back.
    archive.sent.clear();
    services::programState().HitlistShown = true;
    main.mdiArea().setActiveSubWindow(hitFrame);
    main.men_edit_show_hitlist_click();
    // The frame around the hit list is hidden and the hit list stays loaded, so the next use can
    // show it again without an archive command. Only after it is unloaded does the command send
    // 15.
    EXPECT_TRUE(hitFrame->isHidden());
    main.men_edit_show_hitlist_click();
    EXPECT_FALSE(hitFrame->isHidden());
    services::programState().HitlistShown = false;
    forms::unloadForm(&hitlist);
    main.men_edit_show_hitlist_click();
    EXPECT_EQ(archive.sent, (Sent{15}));
}

TEST_F(CommandsTest, WindowMenuListsAndArrangesTheChildWindows) {
    auto& main = loadMain();
    main.resize(700, 500);
    main.show();
    QWidget& first = forms::loadForm<QWidget>();
    QWidget& second = forms::loadForm<QWidget>();
    first.setWindowTitle("FINANCE");
    second.setWindowTitle("Hitlist");
    main.mdiArea().addSubWindow(&first)->show();
    main.mdiArea().addSubWindow(&second)->show();
    QMenu* menu = main.menuItem(u"men_window")->menu();
    // The window list is filled when the menu is about to open. The signal is sent by hand, as the
    // menu is never opened here.
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    // The entries are the last two of the menu and are reached by counting back from its end, so a
    // shorter menu must stop the test before that.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[items.size() - 2]->text(), "&1 FINANCE");
    EXPECT_EQ(items.last()->text(), "&2 Hitlist");
    EXPECT_TRUE(items.last()->isChecked());
    items[items.size() - 2]->trigger();
    EXPECT_EQ(main.ActiveForm(), &first);
    // Tiled vertically: side by side, equally wide (the last one takes the
    // odd pixel), across the whole frame.
    main.arrangeWindows(2);
    // The parent of each child is its frame, and the frames are what gets arranged. Their
    // positions count from the area's viewport, whose last column is its width minus one.
    const QRect a = first.parentWidget()->geometry();
    const QRect b = second.parentWidget()->geometry();
    EXPECT_NEAR(a.width(), b.width(), 1);
    EXPECT_EQ(b.right(), main.mdiArea().viewport()->width() - 1);
    EXPECT_EQ(a.top(), b.top());
    EXPECT_LT(a.left(), b.left());
    // The list opened again holds each window once.
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions().size(), items.size());
}

TEST_F(CommandsTest, HideRecordTogglesTheNoteOfTheCurrentRow) {
    auto& main = loadMain();
    auto& hitlist = loadHitlist();
    setNotes(hitlist, 0, {std::nullopt});
    // The user level comes before Set_RecordMenus, which works out the menu states from it, and
    // the command is used only after that.
    services::programState().UserLevel = 61;
    main.Set_RecordMenus();
    main.men_options_hide_record_Click();
    EXPECT_EQ(firstNote(hitlist), "X   ");
    // The check mark does not follow the command by itself in this test; it is brought up to date
    // from the note by this call. The button below runs the same toggle, and the note ends as four
    // blanks.
    main.Set_RecordMenus();
    EXPECT_TRUE(main.itemChecked(u"men_options_hide_record"));
    main.cmdMemo_Click(1);
    EXPECT_EQ(firstNote(hitlist), "    ");
}

TEST_F(CommandsTest, AdditionalInformationWithoutItsTableSaysSo) {
    auto& main = loadMain();
    auto& hitlist = loadHitlist();
    // No record: nothing at all.
    main.men_edit_more_info_Click();
    EXPECT_TRUE(messages_.isEmpty());
    // A record, and no database with a capture table: the message, no failure.
    setNotes(hitlist, 0, {std::nullopt});
    main.men_edit_more_info_Click();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0], services::Get_Text(13068));
    // The personal list (not open) likewise.
    hitlist.hitList().setActive(search::HitList::kPersonal);
    setNotes(hitlist, 1, {std::nullopt});
    main.men_edit_more_info_Click();
    EXPECT_EQ(messages_.size(), 2);
}

TEST_F(CommandsTest, FullTextSearchWithoutItsTablesSaysSoEveryTime) {
    auto& main = loadMain();
    main.men_search_fulltext_Click();
    main.men_search_fulltext_Click();
    // The message comes once for each call, so a failed attempt is not remembered and the tables
    // are looked for anew.
    EXPECT_EQ(messages_, QStringList(2, services::Get_Text(12507)));
    EXPECT_FALSE(store_.FulltextPresent);
}

// The index search command loads the search window when need be, shows it
// and puts the focus in its first field, ready for typing.
TEST_F(CommandsTest, IndexSearchShowsTheSearchWindowWithItsFirstFieldFocused) {
    auto& main = loadMain();
    SearchStandIn* search = nullptr;
    // The maker runs when no window of that name is loaded, and it must register the new window
    // under the name to let later calls find it. It also hands the window to the test through the
    // captured pointer.
    commands::registerWindowMaker(commands::kSearchWindow, [&search]() -> QWidget* {
        search = &forms::loadForm<SearchStandIn>();
        forms::registerForm(*search, commands::kSearchWindow);
        return search;
    });
    main.men_search_index_Click();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->firstFieldFocused, 1);
    main.men_search_index_Click();
    // A count of 2 on the same object shows that the loaded window was used again. A newly made
    // one would have replaced the pointer and stood at 1.
    EXPECT_EQ(search->firstFieldFocused, 2);
}

TEST_F(CommandsTest, MenuDialogsOpenByNameAndTheSettingsRefreshTheCells) {
    auto& main = loadMain();
    auto& archive = forms::loadForm<ArchiveStandIn>();
    QStringList opened;
    for (const QString& name :
         {commands::kSettingsWindow, commands::kLanguageWindow, commands::kAboutWindow,
          commands::kImageInfoWindow, commands::kMemoWindow}) {
        commands::registerWindowMaker(name, [name, &opened] {
            QDialog* dialog = &forms::loadForm<QDialog>();
            forms::registerForm(*dialog, name);
            // A dialog run modally holds up the caller until it closes. The timer is started
            // before that and fires inside the dialog's own event loop, where it unloads the
            // dialog and lets the command return.
            QTimer::singleShot(0, dialog, [dialog] { forms::unloadForm(dialog); });
            opened << name;
            return dialog;
        });
    }
    main.men_options_settings_Click();
    EXPECT_EQ(archive.refreshedCells, 0); // no archive open
    // The cells are refreshed after the settings only while an archive is open, and a path that is
    // not empty stands for that. The count goes from 0 to 1, although the dialog opened both
    // times.
    services::programState().ArchivePath = folder() + "/FINANCE";
    main.men_options_settings_Click();
    EXPECT_EQ(archive.refreshedCells, 1);
    main.men_options_choose_language_Click();
    main.men_help_info_Click();
    main.men_help_image_info_Click();
    main.cmd1_Click(4);
    EXPECT_EQ(opened, (QStringList{"frm_Settings", "frm_Settings", "frm_Sprachen", "frmAbout",
                                   "frm_ImageInfo", "frm_Memo"}));
}

TEST_F(CommandsTest, PlugInsStartTheirProgramWithoutAShell) {
    auto& main = loadMain();
    const QString marker = file("started.txt");
    // A command line with shell characters: they reach the program as text.
    services::iniAccess().WriteValue(
        "Plug-Ins", "AddIn1",
        "/bin/sh -c 'echo \"$0\" > " + marker + "' ; touch " + file("shell.txt"), iniPath());
    main.men_add_ins_add_ins_Click(0);
    // The program starts on its own and the command does not wait for it, so the test waits up to
    // five seconds for the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Split into arguments, the line gives sh its script and then ";", "touch" and the path as
    // further arguments. The first one after the script becomes $0, so the script writes ";". Had
    // a shell read the whole line, ";" would have ended the command and touch would have made the
    // second file.
    EXPECT_EQ(started.readAll().trimmed(), ";");
    EXPECT_FALSE(QFile::exists(file("shell.txt")));
}

TEST_F(CommandsTest, ResetDialogMakesTheChildWindowsForgetTheirPlaces) {
    loadMain();
    forms::loadForm<ArchiveStandIn>();
    services::archiveChoice().ArchiveName = QStringLiteral("FINANCE");
    services::programState().ArchivePath = folder() + "/FINANCE";
    services::iniAccess().WriteValue("ImageWindow FINANCE", "Pos", "0144000720090000600000000",
                                     iniPath());
    auto& reset = forms::loadForm<windows::frm_sos>();
    EXPECT_EQ(reset.windowTitle(), services::Get_Text(12247));
    EXPECT_EQ(reset.Command1(1).text(), services::Get_Text(12249));
    QTest::mouseClick(&reset.Command1(1), Qt::LeftButton);
    // Deletions put off by the click are carried out now, so that the lookups by name below see
    // the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the image window had a stored place, yet all four sections are written, so a window
    // without an entry is reset as well.
    for (const char* window : {"SearchWindow ", "HitlistWindow ", "ImageWindow ", "MiniWindow "}) {
        EXPECT_EQ(
            services::iniAccess().ReadText(QLatin1String(window) + "FINANCE", "Pos", "", iniPath()),
            "-9999")
            << window;
    }
    // The archive window went, and with it the open archive.
    EXPECT_EQ(forms::findForm(commands::kArchiveWindow), nullptr);
    EXPECT_TRUE(services::programState().ArchivePath.isEmpty());
    EXPECT_EQ(forms::findForm(commands::kResetPositionsWindow), nullptr);
    // The archive choice is shared by the whole program, so the name is cleared before other tests
    // run.
    services::archiveChoice().ArchiveName.clear();
}

TEST_F(CommandsTest, PrintRangeOffersTheRecordsPagesInTheViewersDialog) {
    auto& main = loadMain();
    auto& archive = forms::loadForm<ArchiveStandIn>();
    forms::loadForm<ImageStandIn>();
    main.lblImage().setCaption("12");

    // The viewer's print dialog: what it offers is noted, and it is cancelled
    // (a confirmed answer is the imaging library's own to record).
    pages::PrintDialogSettings offered;
    bool shown = false;
    // The print command does not return while its dialog is open, so the check is queued
    // beforehand and runs inside the dialog's event loop. The dialog's settings are read before it
    // is cancelled.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr) << "no print dialog";
        shown = true;
        offered = pages::Get_PrintDialogSettings();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    main.men_file_print_image_Click();
    // A failed ASSERT inside the timer's function leaves only that function. This flag carries the
    // result out and stops the test before it compares settings that were never filled.
    ASSERT_TRUE(shown);
    EXPECT_EQ(offered.FromPage, 1u);
    EXPECT_EQ(offered.ToPage, 12u);
    EXPECT_EQ(offered.MinPage, 1u);
    EXPECT_EQ(offered.MaxPage, 12u);
    EXPECT_EQ(offered.Flags, 0x140004u);
    EXPECT_EQ(offered.Result, 0u);
    // Not confirmed: nothing printed, and the guard is down again.
    EXPECT_TRUE(archive.sent.empty());
    EXPECT_FALSE(services::programState().PrintBusy);
}

} // namespace
} // namespace tvx::test
