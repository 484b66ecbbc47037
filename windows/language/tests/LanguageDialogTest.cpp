// The language dialog as a user works it: a flag click switches the dialog's
// language at once, OK stores the choice, Cancel goes back.

#include "windows/language/frm_Sprachen.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/DialogShots.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

const QString kRestartEnglish =
    QStringLiteral("To activate the new language, the program must be restarted.");
// The text in the newly chosen language, since the message is looked up after the switch.
const QString kRestartDutch =
    QStringLiteral("Om de nieuwe taal te activeren, moet het programma opnieuw worden gestart.");

// Drives the dialog with real mouse and key events and watches both places a choice can end up:
// the program state and the INI.
class LanguageDialogTest : public test::ProgramTest {
  protected:
    LanguageDialogTest() { test::ensureOffscreenApp(); }

    void SetUp() override {
        ProgramTest::SetUp();
        test::useProgramTexts();
        // State and INI both start at 2, so a later difference shows which of the two a button
        // changed.
        services::programState().CurrentLanguage = 2;
        setStored(QStringLiteral("2"));
    }

    void TearDown() override {
        // Forms closed during the test may still wait for deletion; they go first, so that the
        // loop meets only those still loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        // The makers outlive a single test, so they are cleared for the next one to start without
        // any.
        commands::clearWindowMakers();
        ProgramTest::TearDown();
    }

    // Writes the INI behind the dialog's back, under the same section and key that OK uses.
    void setStored(const QString& value) {
        services::iniAccess().WriteValue(QStringLiteral("Diverses"), QStringLiteral("Language"),
                                         value, iniPath());
    }
    QString stored() {
        // A missing entry reads as an empty string, which no expected language number equals.
        return services::iniAccess().ReadText(QStringLiteral("Diverses"),
                                              QStringLiteral("Language"), QString(), iniPath());
    }
    std::int16_t current() const { return services::programState().CurrentLanguage; }

    // As the main window opens it: by its name.
    frm_Sprachen& open() {
        registerLanguageWindow();
        // Opening through the maker matters: it is what hides languages 4, 5 and 6, which the
        // constructor leaves visible.
        auto* dialog = qobject_cast<frm_Sprachen*>(commands::loadWindow(commands::kLanguageWindow));
        EXPECT_NE(dialog, nullptr);
        dialog->show();
        return *dialog;
    }

    static void click(QWidget* control) {
        // A radio button reacts only on its indicator and text, so the click lands 6 pixels from
        // the left edge and not in the middle, which may be blank.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
    }
};

TEST_F(LanguageDialogTest, OpensOnTheCurrentLanguageAndOkWithoutAChangeSaysNothing) {
    frm_Sprachen& dialog = open();
    EXPECT_TRUE(dialog.optLang(2)->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select language"));
    EXPECT_EQ(dialog.Command2()->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(dialog.LanguageAtLoad, 2);
    // Swedish is hidden by the constructor and the other three by the maker. The dialog is already
    // shown, so isVisible tells hidden widgets from those merely not shown yet.
    for (int hidden : {4, 5, 6, 8}) {
        EXPECT_FALSE(dialog.optLang(hidden)->isVisible()) << hidden;
        EXPECT_FALSE(dialog.Image1(hidden)->isVisible()) << hidden;
    }
    test::saveScreenshot(dialog, QStringLiteral("language-dialog-english"));
    // The INI is changed to 7 while the dialog is open; finding 2 afterwards proves that OK wrote
    // it.
    setStored(QStringLiteral("7"));
    click(dialog.Command1());
    EXPECT_EQ(stored(), QStringLiteral("2")); // written whether or not it changed
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

TEST_F(LanguageDialogTest, AFlagSwitchesTheDialogAtOnceAndOkAsksForARestart) {
    frm_Sprachen& dialog = open();
    // A click on the picture takes the way through the event filter, and it must also move the
    // radio selection.
    click(dialog.Image1(9));
    EXPECT_TRUE(dialog.optLang(9)->isChecked());
    EXPECT_EQ(current(), 9);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Taal keuze"));
    EXPECT_EQ(dialog.Command1()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.Command2()->text(), QStringLiteral("&Afbreken"));
    test::saveScreenshot(dialog, QStringLiteral("language-dialog-dutch"));
    click(dialog.Command1());
    EXPECT_EQ(stored(), QStringLiteral("9"));
    EXPECT_EQ(messages_, QStringList{kRestartDutch});
}

TEST_F(LanguageDialogTest, ChoosingTheOpeningLanguageAgainNeedsNoRestart) {
    frm_Sprachen& dialog = open();
    // Two switches that end where they began: the state was changed in between, yet it equals
    // LanguageAtLoad again when OK is clicked.
    click(dialog.optLang(9));
    click(dialog.optLang(2));
    EXPECT_EQ(dialog.Command2()->text(), QStringLiteral("&Cancel"));
    click(dialog.Command1());
    EXPECT_EQ(stored(), QStringLiteral("2"));
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(LanguageDialogTest, CancelGoesBackAndStoresNothing) {
    // The INI holds 1 while the program runs in 2, so a Cancel that wrote either the choice (3) or
    // the restored language (2) would be noticed.
    setStored(QStringLiteral("1"));
    frm_Sprachen& dialog = open();
    click(dialog.optLang(3));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sélection de la langue"));
    EXPECT_EQ(current(), 3);
    // Escape has to act as Cancel here; if it took the close box's way, the language would stay 3.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(stored(), QStringLiteral("1"));
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

TEST_F(LanguageDialogTest, TheCloseBoxKeepsTheLanguageForTheRunUnstored) {
    frm_Sprachen& dialog = open();
    click(dialog.optLang(1));
    // close runs into reject, which neither restores the language nor writes the INI.
    dialog.close();
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(stored(), QStringLiteral("2"));
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

TEST_F(LanguageDialogTest, ALanguageNotOfferedShowsNoSelection) {
    // 4 has an option that is hidden, while 0 and 12 have none at all; the user sees no selection
    // in each case.
    for (std::int16_t language : {std::int16_t{4}, std::int16_t{0}, std::int16_t{12}}) {
        services::programState().CurrentLanguage = language;
        frm_Sprachen& dialog = open();
        for (int i = 1; i <= 9; ++i) {
            // The check for visibility is needed, because with language 4 its hidden option is in
            // fact checked.
            if (dialog.optLang(i)->isVisible()) {
                EXPECT_FALSE(dialog.optLang(i)->isChecked()) << language << " " << i;
            }
        }
        EXPECT_EQ(dialog.LanguageAtLoad, language);
        // Cancel also unloads the dialog, so the next round opens a new one that reads its own
        // starting language.
        click(dialog.Command2());
        EXPECT_EQ(current(), language);
    }
}

} // namespace
} // namespace tvx::windows
