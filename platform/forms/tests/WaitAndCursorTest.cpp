/*
 * Exercises the wait, the busy pointer, window centring and the message handler. The override
 * cursor and the handler are process-wide, so a test that changes one puts it back before it ends.
 */
#include "platform/forms/BusyCursor.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/WaitSeconds.h"

#include "testsupport/OffscreenApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tvx::forms;

TEST(WaitSeconds, WithEventsRunsOtherHandlersAndWaitsLongEnough) {
    tvx::test::ensureOffscreenApp();
    bool ran = false;
    // Due well inside the 0.4 s wait, so it fires in time only if the wait really runs events.
    QTimer::singleShot(50, [&] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    Wait_Seconds(0.4, true);
    EXPECT_GT(clock.nsecsElapsed(), 400'000'000);
    EXPECT_TRUE(ran);
}

TEST(WaitSeconds, WithoutEventsShowsTheBusyPointerAndRunsNothing) {
    tvx::test::ensureOffscreenApp();
    // A distinct shape below the busy pointer makes a missing or doubled restore visible.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    Wait_Seconds(0.2, false);
    EXPECT_GT(clock.nsecsElapsed(), 200'000'000);
    EXPECT_FALSE(ran);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor); // restored
    QApplication::restoreOverrideCursor();
    // The zero timer is still pending and writes to a local; it fires here, while that local
    // exists.
    QCoreApplication::processEvents();
}

TEST(BusyCursor, NestsAndRestores) {
    tvx::test::ensureOffscreenApp();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor outer;
        {
            BusyCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Each BusyCursor pushed its own entry, so ending the inner one leaves the pointer of the
        // outer one.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CenterForm, MiddleOfTheScreenSizeUnchanged) {
    tvx::test::ensureOffscreenApp();
    QWidget w;
    w.resize(300, 200);
    w.move(0, 0);
    Center_Form(w);
    QRect area = w.screen()->availableGeometry();
    EXPECT_EQ(w.size(), QSize(300, 200));
    // Halving odd sizes drops a pixel, so one pixel of difference is allowed.
    EXPECT_NEAR(w.frameGeometry().center().x(), area.center().x(), 1);
    EXPECT_NEAR(w.frameGeometry().center().y(), area.center().y(), 1);
}

TEST(CenterForm, AWindowNotYetSizedIsCentredAtTheSizeItsLayoutGives) {
    tvx::test::ensureOffscreenApp();
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* content = new QWidget(&w);
    // The window itself is not resized, so Center_Form has to call adjustSize. The fixed content
    // gives a least width of 420, to which the layout may add margins.
    content->setFixedSize(420, 330);
    layout->addWidget(content);
    Center_Form(w);
    w.show();
    QRect area = w.screen()->availableGeometry();
    EXPECT_GE(w.width(), 420);
    // The frame is only known once the window is shown: allow its margin.
    EXPECT_NEAR(w.frameGeometry().center().x(), area.center().x(), 3);
    EXPECT_NEAR(w.frameGeometry().center().y(), area.center().y(), 3);
}

TEST(MsgBox, HandlerReceivesTheRequest) {
    MessageBoxRequest seen;
    auto previous = setMessageBoxHandler([&](const MessageBoxRequest& r) {
        seen = r;
        return int(vbYes);
    });
    EXPECT_EQ(MsgBox("Split?", vbYesNo + vbQuestion, "Title"), vbYes);
    EXPECT_EQ(seen.prompt, "Split?");
    // 4 for the buttons plus 32 for the icon.
    EXPECT_EQ(seen.style, 36);
    EXPECT_EQ(seen.title, "Title");
    // The handler refers to the local seen, so it must be replaced before the test returns.
    setMessageBoxHandler(previous);
}
