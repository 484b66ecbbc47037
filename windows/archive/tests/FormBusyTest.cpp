// While the archive window loads a record or a page, no click or key
// reaches the main window or the windows in it, a box shown meanwhile takes
// them as always, and nothing is disabled (which would draw every control
// in the main window anew).

#include "windows/archive/FormBusy.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/OffscreenApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

TEST(FormBusyTest, InputGoesNowhereInTheMainWindowButToABoxShownMeanwhile) {
    test::ensureOffscreenApp();
    auto* main = new QWidget; // the registry unloads it
    forms::registerForm(*main, commands::kMainWindow);
    auto* field = new QLineEdit(main);
    main->show();
    QLineEdit box; // a message box's text, a window of its own
    box.show();
    {
        FormBusy busy;
        QTest::keyClicks(field, QStringLiteral("abc"));
        QTest::keyClicks(&box, QStringLiteral("ok"));
        EXPECT_TRUE(main->isEnabled());
        EXPECT_TRUE(field->isEnabled());
    }
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(box.text(), QStringLiteral("ok"));
    // Ready again: the keys arrive.
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    forms::unloadForm(main);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace tvx::windows
