// The copy options: the answer the image window reads after the dialog
// closed, whichever way it closed.

#include "windows/copyoption/frm_CopyOption.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/DialogShots.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

class CopyOptionTest : public test::ProgramTest {
  protected:
    // The application is made in the constructor, before SetUp and before the first dialog.
    CopyOptionTest() { test::ensureOffscreenApp(); }
    void SetUp() override {
        ProgramTest::SetUp();
        // Supplies the English captions that the second test compares with.
        test::useProgramTexts();
        registerCopyOptionWindow();
    }
    void TearDown() override {
        // Dialogs that were unloaded but not yet deleted go first. The loop then deletes those
        // still registered, such as the second dialog of the last test, which is never closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        commands::clearWindowMakers();
        ProgramTest::TearDown();
    }
    // As the image window does: loaded by its name, shown, read after it.
    frm_CopyOption& open() {
        auto* window =
            commands::loadWindowAs<commands::CopyOptionWindow>(commands::kCopyOptionWindow);
        EXPECT_NE(window, nullptr);
        // The program sees only the interface with the two answers; the tests need the dialog
        // class itself to reach its buttons and its tick box.
        auto& dialog = dynamic_cast<frm_CopyOption&>(*window);
        dialog.show();
        return dialog;
    }
};

TEST_F(CopyOptionTest, EachButtonGivesItsTargetAndTheTickGivesTheScale) {
    // With the setting off each dialog starts without a tick, so one click on the box makes the
    // scale equal to the case's tick.
    services::programState().Settings.ExactPrint = false;
    struct Case {
        const char* button;
        bool tick;
        std::int16_t target;
    };
    // The last case shows that the two answers are independent: Abort gives target 0, yet the
    // scale still reports the tick.
    for (const Case& c : {Case{"cmd_copy", true, 1}, Case{"cmd_print", false, 2},
                          Case{"cmd_print", true, 2}, Case{"cmd_Abort", true, 0}}) {
        frm_CopyOption& dialog = open();
        if (c.tick) {
            // The click goes near the left edge, onto the box itself; the widget spans two
            // columns, and its middle may lie beside the caption, where a click does nothing.
            QTest::mouseClick(dialog.chk_ExactPrint(), Qt::LeftButton, {}, QPoint(6, 6));
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(c.button)),
                          Qt::LeftButton);
        // The dialog has left the registry here but its object still exists, which is what lets
        // the next two checks read from it.
        EXPECT_FALSE(forms::isLoaded(&dialog)) << c.button;
        EXPECT_EQ(dialog.CopyTarget(), c.target) << c.button;
        EXPECT_EQ(dialog.ExactScale(), c.tick) << c.button;
        // Only now is the dialog deleted, so its reference must not be used after this; the next
        // round loads a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CopyOptionTest, TheCloseBoxAnswersNothingAndTheTickStartsFromTheSetting) {
    services::programState().Settings.ExactPrint = true;
    frm_CopyOption& first = open();
    EXPECT_TRUE(first.chk_ExactPrint()->isChecked());
    // No click has happened, so this value comes from the setting by way of the constructor.
    EXPECT_TRUE(first.ExactScale());
    EXPECT_EQ(first.windowTitle(), QStringLiteral("Copy options"));
    EXPECT_EQ(first.cmd_copy()->text(), QStringLiteral("To the &clipboard"));
    test::saveScreenshot(first, QStringLiteral("copy-options"));
    // Closing this way passes by the button handlers, so the target is still the 0 from the
    // constructor.
    first.close();
    EXPECT_EQ(first.CopyTarget(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Ticked in an earlier use: the setting decides again.
    services::programState().Settings.ExactPrint = false;
    // The first dialog is deleted by now, so this is a new one that reads the changed setting.
    frm_CopyOption& second = open();
    EXPECT_FALSE(second.chk_ExactPrint()->isChecked());
    EXPECT_FALSE(second.ExactScale());
}

} // namespace
} // namespace tvx::windows
