// Busy windows and the count of image windows that show a page.

#include "windows/common/WindowServices.h"
#include "commands/WindowNames.h"

#include "imaging/include/KVView.h"
#include "imaging/include/kvscan_import.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/QtPath.h"
#include "testsupport/TempDir.h"

#include <QFile>

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace tvx::test {
namespace {

// The last two kinds are both expected to count as a shown page, though they reach the viewer in
// different ways.
enum class Shows { Nothing, Page, EmbeddedDocument };

// A window registered under `name` whose viewer shows what is asked.
QWidget& imageWindow(const QString& name, Shows what) {
    // The window stays loaded after the return; the test that asked for it has to unload it.
    ImageStandIn& window = forms::loadForm<ImageStandIn>(name);
    if (what == Shows::Page) {
        window.showBlankPage();
    } else if (what == Shows::EmbeddedDocument) {
        // A text file wrapped into an embedded-document page file.
        static TempDir dir{"tvx-services"};
        // The folder is static, so the page file is still there while the viewer shows it after
        // this function has ended.
        const QString source = qpath(dir.path()) + QStringLiteral("/letter.txt");
        QFile out(source);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("a letter");
        // Closing writes the buffered text to disk; KVArchivED opens the file by its name and
        // would otherwise find it empty.
        out.close();
        const QString page = source + QStringLiteral(".ED");
        EXPECT_EQ(
            KVArchivED(QFile::encodeName(source).constData(), QFile::encodeName(page).constData()),
            1);
        window.KVView1().setFilename(page);
        EXPECT_EQ(window.KVView1().hBmp(), 32000);
    }
    return window;
}

TEST(WindowServices, CountsTheImageWindowsThatShowAPage) {
    ensureOffscreenApp();
    EXPECT_EQ(windows::Count_ShownImages(), 0);
    // Of these three windows only the first counts: the second shows nothing, and the third shows
    // a page but is a hit list.
    imageWindow(commands::kImageWindow, Shows::Page);
    imageWindow("frm_image", Shows::Nothing); // names compare in any case
    imageWindow(commands::kHitlistWindow, Shows::Page);
    EXPECT_EQ(windows::Count_ShownImages(), 1);
    // Raises the count to 2, as an embedded document counts like a page and the upper-case name
    // still matches.
    imageWindow("FRM_IMAGE", Shows::EmbeddedDocument);
    EXPECT_EQ(windows::Count_ShownImages(), 2);
    for (QWidget* w : forms::loadedForms()) {
        forms::unloadForm(w);
    }
    // Unloading only posts the deletion. No event loop runs in the test, so the posted deletions
    // are carried out by hand before the last count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows::Count_ShownImages(), 0);
}

TEST(WindowServices, ABusyWindowIsDisabledUntilItIsReady) {
    ensureOffscreenApp();
    QWidget window;
    // Busy means two things at once, no input and a wait cursor, and the clearing call must undo
    // both.
    windows::Set_FormBusy(window);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    windows::Clear_FormBusy(window);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace tvx::test
