// The settings dialog as a user works it: what the level offers, what OK
// stores and applies, and what Cancel leaves alone.

#include "windows/settings/frm_Settings.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/components/IniAccess.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramState.h"

#include "imaging/include/KVView.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/DialogShots.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/MainStandIns.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

// Common ground for the dialog tests: a user at level 60, an INI file to read and write directly,
// and helpers that open the dialog and click in it as a user would.
class SettingsDialogTest : public test::ProgramTest {
  protected:
    // Widgets need an application object, so it is ensured before any test body creates one.
    SettingsDialogTest() { test::ensureOffscreenApp(); }

    void SetUp() override {
        ProgramTest::SetUp();
        test::useProgramTexts();
        // Level 60 lies below the 80 and 90 of the restricted rows, so only rows with level 0 are
        // offered. Tests that need more raise it before calling open(), because the constructor
        // reads the level once.
        services::programState().UserLevel = 60;
        services::programState().UserSectionPrefix = QStringLiteral("Guest/");
    }

    void TearDown() override {
        // Carries out deletions still waiting in the event queue, which no running event loop
        // would process here, before the remaining forms are deleted directly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        // Some tests register makers that capture their local variables by reference, so these
        // must not outlive the test.
        commands::clearWindowMakers();
        ProgramTest::TearDown();
    }

    QString ini(const QString& key) {
        // The fallback text lets a test tell a key that is absent from the file from one that
        // holds a value.
        return services::iniAccess().ReadText(QStringLiteral("Settings"), key,
                                              QStringLiteral("<missing>"), iniPath());
    }
    void setIni(const QString& key, const QString& value) {
        services::iniAccess().WriteValue(QStringLiteral("Settings"), key, value, iniPath());
    }

    frm_Settings& open() {
        // Loads the settings from the INI first, so values written with setIni() reach the dialog
        // only if they are set before open().
        services::Read_Settings();
        auto& dialog = forms::loadForm<frm_Settings>();
        dialog.show();
        return dialog;
    }

    void click(QWidget* control) {
        // Inside a helper this assertion leaves only the helper; the calling test is marked failed
        // but carries on.
        ASSERT_NE(control, nullptr);
        // Clicks near the left edge at half height, where the check or radio mark sits. The
        // default click at the centre could miss in a wide control, since these buttons react only
        // on the mark and its text.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }
};

// The boxes with level 0 in the dialog's table, plus chk_TiffDirect, which is in no table row and
// so is never restricted.
const char* const kOfferedAt60[] = {
    "chk_skipbackside",   "chk_RotateBackside",  "chk_inactive",   "chk_HideTooltips",
    "chk_ClearKeywords",  "chk_hitlist0",        "chk_hitlist1",   "chk_hitlist2",
    "chk_ExactPrint",     "chk_ignorefrontback", "chk_StampPages", "chk_PrintTextAnno",
    "chk_PrintIndexInfo", "chk_TiffDirect",
};
// Boxes that stay visible but disabled. The two cell boxes are not listed because their whole
// frame is hidden at this level.
const char* const kGreyedAt60[] = {
    "chk_HideAnnotations", "chk_showadditionaltoolbar", "chk_autodate",
    "chk_autodelete",      "chk_SaveImageArea",         "chk_CheckNumOfBarcodes",
    "chk_autoindex",       "chk_ShowBrightness",        "chk_ShowFolderSize",
};

TEST_F(SettingsDialogTest, AtLevelSixtyOnlyTheUsersOwnSettingsAreOffered) {
    frm_Settings& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("General Settings"));
    EXPECT_EQ(dialog.Command1()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.cmd_Background()->text(), QStringLiteral("Choose &Background"));
    for (const char* name : kOfferedAt60) {
        QCheckBox* box = dialog.check(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->isEnabled() && box->isVisible()) << name;
    }
    for (const char* name : kGreyedAt60) {
        QCheckBox* box = dialog.check(QString::fromLatin1(name));
        EXPECT_TRUE(!box->isEnabled() && box->isVisible()) << name;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dialog.opt_DisplayMode(i)->isEnabled());
    }
    // Frame3 is hidden here by the user level; the other four groups are hidden at every level.
    for (const char* hidden : {"Frame3", "Frame5", "fraPersonal", "fraLibDate", "fraPostindex"}) {
        EXPECT_FALSE(dialog.findChild<QGroupBox*>(QString::fromLatin1(hidden))->isVisible())
            << hidden;
    }
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("Label4"))->isVisible());
    EXPECT_EQ(dialog.check(QStringLiteral("chk_inactive"))->text(),
              QStringLiteral("Display inactive buttons"));
    test::saveScreenshot(dialog, QStringLiteral("settings-dialog-level-60"));
}

TEST_F(SettingsDialogTest, AtLevelEightyTheKeywordAndScanSettingsAreOffered) {
    services::programState().UserLevel = 80;
    frm_Settings& dialog = open();
    EXPECT_TRUE(dialog.findChild<QGroupBox*>(QStringLiteral("Frame3"))->isVisible());
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("Label4"))->isVisible());
    EXPECT_TRUE(dialog.check(QStringLiteral("chk_HideAnnotations"))->isEnabled());
    EXPECT_TRUE(dialog.check(QStringLiteral("chk_autoindex"))->isEnabled());
    // Automatic deletion asks for level 90, so it marks the upper edge of what level 80 opens, and
    // the folder size box stays closed regardless of level.
    EXPECT_FALSE(dialog.check(QStringLiteral("chk_autodelete"))->isEnabled());
    EXPECT_FALSE(dialog.check(QStringLiteral("chk_ShowFolderSize"))->isEnabled());
    EXPECT_TRUE(dialog.shownKeys().contains(QStringLiteral("Cells Search")));
    test::saveScreenshot(dialog, QStringLiteral("settings-dialog-level-80"));
}

TEST_F(SettingsDialogTest, OkStoresWhatTheUserChangedAndKeepsHandSetKeys) {
    setIni(QStringLiteral("Show inactive Buttons"), QStringLiteral("FALSE"));
    setIni(QStringLiteral("Displaymode"), QStringLiteral("0"));
    // Set by hand: the dialog never offers them at this level, or at all.
    setIni(QStringLiteral("Autoindex"), QStringLiteral("TRUE"));
    setIni(QStringLiteral("Message Reminder"), QStringLiteral("3"));
    setIni(QStringLiteral("Customized Postindex Path"), QStringLiteral("/srv/post"));
    setIni(QStringLiteral("Library Date Format"), QStringLiteral("5"));
    setIni(QStringLiteral("Show FolderSize"), QStringLiteral("FALSE"));

    frm_Settings& dialog = open();
    // The file says FALSE, so one click turns the box on and TRUE is expected afterwards.
    click(dialog.check(QStringLiteral("chk_inactive")));
    click(dialog.opt_DisplayMode(2));
    click(dialog.check(QStringLiteral("chk_TiffDirect")));
    click(dialog.Command1());

    EXPECT_EQ(ini(QStringLiteral("Show inactive Buttons")), QStringLiteral("TRUE"));
    EXPECT_EQ(ini(QStringLiteral("Displaymode")), QStringLiteral("2"));
    EXPECT_TRUE(services::programState().Settings.ShowInactiveButtons);
    EXPECT_EQ(services::programState().Settings.DisplayMode, 2);
    // The other offered settings are written with their values.
    EXPECT_EQ(ini(QStringLiteral("Skip Backside")), QStringLiteral("FALSE"));
    // This test never wrote this key or the one above, so they show that OK writes offered
    // settings even when the user did not touch them.
    EXPECT_EQ(ini(QStringLiteral("Show Notes")), QStringLiteral("TRUE"));
    // Hand-set values stay.
    EXPECT_EQ(ini(QStringLiteral("Autoindex")), QStringLiteral("TRUE"));
    EXPECT_EQ(ini(QStringLiteral("Message Reminder")), QStringLiteral("3"));
    EXPECT_EQ(ini(QStringLiteral("Customized Postindex Path")), QStringLiteral("/srv/post"));
    EXPECT_EQ(ini(QStringLiteral("Library Date Format")), QStringLiteral("5"));
    EXPECT_EQ(ini(QStringLiteral("Show FolderSize")), QStringLiteral("FALSE"));
    // Keys the user was not offered are not added either.
    EXPECT_EQ(ini(QStringLiteral("Automatic Deletion")), QStringLiteral("<missing>"));
    // The frame with this box is hidden at level 60, so its key must not appear in the file.
    EXPECT_EQ(ini(QStringLiteral("Hide Cells")), QStringLiteral("<missing>"));
    // Direct TIFF printing is not a setting.
    EXPECT_EQ(ini(QStringLiteral("TiffDirect")), QStringLiteral("<missing>"));
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

TEST_F(SettingsDialogTest, CancelLeavesTheSettingsAndTheFileAlone) {
    setIni(QStringLiteral("Hide Tooltips"), QStringLiteral("FALSE"));
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken before the dialog opens, so the comparison covers reading the settings and showing the
    // dialog as well as Cancel.
    const QByteArray before = file.readAll();
    file.close();

    frm_Settings& dialog = open();
    click(dialog.check(QStringLiteral("chk_HideTooltips")));
    click(dialog.opt_DisplayMode(1));
    click(dialog.Command2());

    EXPECT_FALSE(services::programState().Settings.HideTooltips);
    // The click on mode 1 changed only the dialog's own ChosenDisplayMode; without OK the shared
    // setting keeps the loaded 0.
    EXPECT_EQ(services::programState().Settings.DisplayMode, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

TEST_F(SettingsDialogTest, OkAppliesTheSettingsToTheOpenWindows) {
    // A path must be set, because with an empty one apply() skips both the hit list and the last
    // archive command.
    services::programState().ArchivePath = folder() + QStringLiteral("/INVOICES");
    auto* archive = new test::ArchiveStandIn;
    auto* image1 = new test::ImageStandIn;
    auto* image2 = new test::ImageStandIn;
    image1->showBlankPage();
    image2->showBlankPage();
    // The hit-list window is not loaded: OK loads it to set its columns.
    const QString database = test::makeSmallArchiveDatabase(folder());
    test::HitlistStandIn* hitlist = nullptr;
    // The maker stores the window it creates, so a pointer that is still null at the end would
    // mean OK never asked for the hit list.
    commands::registerWindowMaker(commands::kHitlistWindow, [&] {
        hitlist = new test::HitlistStandIn(database);
        return hitlist;
    });

    frm_Settings& dialog = open();
    // Setting the state from code still emits toggled when it changes, so the dialog records mode
    // 1 just as it would after a click.
    dialog.opt_DisplayMode(1)->setChecked(true);
    dialog.chk_hitlist(0)->setChecked(false);
    dialog.chk_hitlist(1)->setChecked(true);
    click(dialog.Command1());

    // The order matters as well as the content: two commands come from the loop over the windows,
    // and the third follows once the hit-list columns are set.
    EXPECT_EQ(archive->sent, (std::vector<std::int16_t>{64, 26, 1}));
    // Two image windows are open to show that the settings reach each of them, not just the first
    // one found.
    for (auto* image : {image1, image2}) {
        EXPECT_EQ(image->KVView1().Greyscale(), 1);
        EXPECT_EQ(image->KVView1().HideAnnotations(),
                  services::programState().Settings.HideAnnotations);
    }
    ASSERT_NE(hitlist, nullptr);
    for (std::int16_t grid : {0, 1}) {
        EXPECT_FALSE(hitlist->tgrdHitlist(grid).ColumnVisible(0));
        EXPECT_TRUE(hitlist->tgrdHitlist(grid).ColumnVisible(7));
    }
}

// OK shows or hides the main window's additional bar as now chosen; with no
// archive open it also sets the brightness panel by the setting (an open
// archive sets it when it shows its next page).
TEST_F(SettingsDialogTest, OkSetsTheMainWindowsAdditionalBarAndBrightnessPanel) {
    services::programState().UserLevel = 80;
    test::MainStandIn main;
    frm_Settings& dialog = open();
    QCheckBox* additional = dialog.check(QStringLiteral("chk_showadditionaltoolbar"));
    ASSERT_NE(additional, nullptr);
    // Chooses the opposite of the loaded state, so the test proves a change whatever the default
    // is.
    const bool chosen = !additional->isChecked();
    additional->setChecked(chosen);
    click(dialog.Command1());
    EXPECT_EQ(main.additionalToolbar, chosen);
    // No archive window is loaded yet, so OK calls the brightness panel exactly once, with false.
    EXPECT_EQ(main.panelShows, std::vector<bool>{false});

    auto* archive = new test::ArchiveStandIn;
    services::programState().ArchivePath = folder() + QStringLiteral("/INVOICES");
    // No hit-list window can be made here, so the column step is skipped while the archive still
    // gets its commands.
    commands::registerWindowMaker(commands::kHitlistWindow, [] { return nullptr; });
    frm_Settings& again = open();
    again.check(QStringLiteral("chk_showadditionaltoolbar"))->setChecked(!chosen);
    click(again.Command1());
    EXPECT_EQ(main.additionalToolbar, !chosen);
    // Still the single call from the first OK, because a loaded archive window makes apply() leave
    // the panel alone.
    EXPECT_EQ(main.panelShows.size(), 1u);
    EXPECT_FALSE(archive->sent.empty());
}

TEST_F(SettingsDialogTest, ChooseBackgroundShowsTheBackgroundDialogModally) {
    int shown = 0;
    commands::registerWindowMaker(commands::kBackgroundWindow, [&]() -> QWidget* {
        auto& background = forms::loadForm<QDialog>();
        forms::registerForm(background, commands::kBackgroundWindow);
        // The timer fires inside the event loop that exec() starts, so the checks run while the
        // dialog is up. Unloading it there ends that loop; otherwise the click below would not
        // return.
        QTimer::singleShot(0, &background, [&] {
            shown += background.isModal() && background.isVisible() ? 1 : 0;
            forms::unloadForm(&background);
        });
        return &background;
    });
    frm_Settings& dialog = open();
    click(dialog.cmd_Background());
    EXPECT_EQ(shown, 1);
    // Closing the background dialog must leave the settings dialog loaded.
    EXPECT_TRUE(forms::isLoaded(&dialog));
}

TEST_F(SettingsDialogTest, WithNoArchiveOpenOkLeavesTheHitListAlone) {
    bool hitlistLoaded = false;
    // Makes no window and only notes that it was asked for. This test sets no archive path, so OK
    // should never get that far.
    commands::registerWindowMaker(commands::kHitlistWindow, [&]() -> QWidget* {
        hitlistLoaded = true;
        return nullptr;
    });
    frm_Settings& dialog = open();
    click(dialog.Command1());
    EXPECT_FALSE(hitlistLoaded);
}

} // namespace
} // namespace tvx::windows
