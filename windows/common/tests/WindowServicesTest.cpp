// Busy windows and the count of image windows that show a page.

#include "windows/common/WindowServices.h"
#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/OffscreenApp.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace tvx::test {
namespace {

// An image window whose viewer (named as the windows name it) shows slot `slot`.
QWidget& imageWindow(const QString& name, int slot) {
    QWidget& window = forms::loadForm<QWidget>();
    forms::registerForm(window, name);
    auto* viewer = new QObject(&window); // owned by its window
    viewer->setObjectName("KVView1");
    viewer->setProperty("hBmp", slot);
    return window;
}

TEST(WindowServices, CountsTheImageWindowsThatShowAPage) {
    ensureOffscreenApp();
    EXPECT_EQ(windows::Count_ShownImages(), 0);
    imageWindow(commands::kImageWindow, 3);
    imageWindow("frm_image", 0); // names compare in any case
    imageWindow(commands::kHitlistWindow, 5);
    EXPECT_EQ(windows::Count_ShownImages(), 1);
    imageWindow("FRM_IMAGE", 32000);
    EXPECT_EQ(windows::Count_ShownImages(), 2);
    for (QWidget* w : forms::loadedForms()) {
        forms::unloadForm(w);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows::Count_ShownImages(), 0);
}

TEST(WindowServices, ABusyWindowIsDisabledUntilItIsReady) {
    ensureOffscreenApp();
    QWidget window;
    windows::Set_FormBusy(window);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    windows::Clear_FormBusy(window);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace tvx::test
