// The input box as the page-move command uses it: typed text on OK, nothing
// on Cancel, and one box kept for every use.

#include "windows/common/InputBox.h"

#include "commands/WindowNames.h"

#include "controls/label/KVLabel.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/DialogShots.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tvx::windows {
namespace {

// Runs the real box without a display. Each test drives it through ask(), which scripts the user's
// part beforehand because showing the box blocks until it is answered.
class InputBoxTest : public test::ProgramTest {
  protected:
    InputBoxTest() { test::ensureOffscreenApp(); }
    void SetUp() override {
        ProgramTest::SetUp();
        test::useProgramTexts();
    }
    void TearDown() override {
        // The box stays loaded after an answer, so whatever a test leaves behind is deleted here,
        // before the base fixture is torn down, and the next test starts without it.
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        ProgramTest::TearDown();
    }
    // Runs `user` on the box once it is shown, then answers the box.
    QString ask(const QString& prompt, const QString& title, const QString& start,
                std::function<void(frm_InputBox&)> user) {
        // Queued before the box exists: the timer can fire only once Show_InputBox runs its event
        // loop, and by then the box can be found by its name. The callback has to press a button
        // or key that closes the box, or the call below doesn't return.
        QTimer::singleShot(0, [user] {
            auto* box = qobject_cast<frm_InputBox*>(forms::findForm(commands::kInputBoxWindow));
            ASSERT_NE(box, nullptr);
            user(*box);
        });
        return Show_InputBox(prompt, title, start);
    }
};

// Goes through four rounds on one box: OK with text, Cancel, OK without text and Escape. The order
// matters, as the later rounds check that nothing is left over from the earlier ones.
TEST_F(InputBoxTest, OkGivesTheTypedTextAndCancelGivesNothing) {
    QString shot;
    const QString typed = ask(QStringLiteral("New position of the page:"), QStringLiteral("Move"),
                              QString(), [&](frm_InputBox& box) {
                                  QTest::keyClicks(box.txtDefault(), QStringLiteral("3"));
                                  shot = test::saveScreenshot(box, QStringLiteral("input-box"));
                                  QTest::mouseClick(box.Command1(), Qt::LeftButton);
                              });
    EXPECT_EQ(typed, QStringLiteral("3"));

    // The same box again, with the new caption and prompt; Cancel after typing.
    frm_InputBox* first = qobject_cast<frm_InputBox*>(forms::findForm(commands::kInputBoxWindow));
    ASSERT_NE(first, nullptr);
    // Answering hides the box but leaves it registered, which is what lets the next round compare
    // pointers.
    EXPECT_FALSE(first->isVisible());
    const QString cancelled =
        ask(QStringLiteral("Other prompt"), QStringLiteral("Again"), QStringLiteral("7"),
            [&](frm_InputBox& box) {
                EXPECT_EQ(&box, first);
                EXPECT_EQ(box.windowTitle(), QStringLiteral("Again"));
                EXPECT_EQ(box.lblPrompt()->caption(), QStringLiteral("Other prompt"));
                EXPECT_EQ(box.txtDefault()->text(), QStringLiteral("7"));
                // The first round ended with "3" entered; this must be empty again before the user
                // answers, or a cancelled round could return the old text.
                EXPECT_EQ(box.txtEntered(), QString());
                EXPECT_EQ(box.Command2()->text(), QStringLiteral("&Cancel"));
                // Typing over the start text "7" makes sure that Cancel gives back neither the
                // start text nor the edited one.
                QTest::keyClicks(box.txtDefault(), QStringLiteral("9"));
                QTest::mouseClick(box.Command2(), Qt::LeftButton);
            });
    EXPECT_EQ(cancelled, QString());

    // OK on an empty field gives the same result as Cancel, so a caller can't tell the two apart
    // by the returned text.
    const QString empty =
        ask(QStringLiteral("p"), QStringLiteral("t"), QString(),
            [](frm_InputBox& box) { QTest::mouseClick(box.Command1(), Qt::LeftButton); });
    EXPECT_EQ(empty, QString());
    // Escape is sent to the box itself, not to a button, and discards the start text "x" just as
    // Cancel does.
    const QString escaped = ask(QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("x"),
                                [](frm_InputBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(escaped, QString());

    // Only this explicit unload takes the box out of the registry; the answers before it did not.
    first->DoUnload();
    EXPECT_EQ(forms::findForm(commands::kInputBoxWindow), nullptr);
}

} // namespace
} // namespace tvx::windows
