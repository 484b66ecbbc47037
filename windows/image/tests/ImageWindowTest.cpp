// The image window as a user meets it: page keys step through pages and
// records, a right click (not a right drag) opens the image menu in its
// state, embedded documents are shown from a private temporary file that
// goes when the next one comes or the page goes, working copies are
// limited to three, the layer items keep the mask under the colours, and
// the view is recorded per field in the archive's format.

#include "windows/image/ImageArea.h"
#include "windows/image/frm_Image.h"
#include "windows/popup/frm_PopUp.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "imaging/include/KVView.h"
#include "imaging/include/kvscan.h"
#include "imaging/include/kvscan_import.h"
#include "pages/PvDecompression.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

TEST(ImageAreaText, SixFieldsOfSixCharacters) {
    struct Case {
        std::int16_t left, top, width, height, orientation, fit;
        const char* text;
    };
    // The sign moves with the field: a top of -5 becomes 0000-5, with zeros in front of the sign,
    // while a fit of -1 becomes -00001. The value -12345 fills its six characters exactly. Reading
    // the text back depends on these fixed widths.
    const Case cases[] = {
        {0, 12, 2400, 3300, 90, 150, "000000000012002400003300000090000150"},
        {0, 12, 2400, 3300, 90, -1, "000000000012002400003300000090-00001"},
        {3, -5, 0, 0, 0, -2, "0000030000-5000000000000000000-00002"},
        {-12345, 0, 0, 0, 270, 100, "-12345000000000000000000000270000100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageAreaText(c.left, c.top, c.width, c.height, c.orientation, c.fit),
                  QString::fromLatin1(c.text));
    }
}

// Runs the real image and pop-up windows on a small demo archive. The archive window is the
// fixture's own, and its list of sent command numbers shows what the image window asked for.
class ImageWindowTest : public test::ArchiveWindowTest {
  protected:
    void SetUp() override {
        ArchiveWindowTest::SetUp();
        demo::DemoOptions options = smallOptions();
        options.records = 6;
        options.maxPages = 2;
        // Has to come before the registrations, which dereference store_.
        openProgramArchive(options);
        registerPopupWindow(*store_);
        registerImageWindow(*store_);
        // The pop-up window is loaded first because the image window's constructor connects the
        // context commands to its items.
        commands::loadWindow(commands::kPopUpWindow);
        image_ = qobject_cast<frm_Image*>(commands::loadWindow(commands::kImageWindow));
        ASSERT_NE(image_, nullptr);
        image_->resize(600, 700);
        image_->show();
        // Level 60 is the one that locks page moves; tests that need more rights raise it
        // themselves.
        services::programState().UserLevel = 60;
    }

    // The first page file of the demo archive.
    QString pageFile() {
        // Directory order is not defined, so tests may rely on getting some readable page but not
        // on a particular one.
        QDirIterator it(archiveFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString suffix = QFileInfo(path).suffix().toUpper();
            if (suffix == QStringLiteral("TIF") || suffix == QStringLiteral("PVF") ||
                suffix.isEmpty()) {
                if (QFileInfo(path).size() > 0 && !path.contains(QStringLiteral(".INI"))) {
                    std::string bytes = path.toStdString();
                    // Name and size only narrow the choice; the imaging library decides from the
                    // file itself whether it is a page. With no match the result is empty, and the
                    // tests stop at their check of the slot.
                    if (KVGetFileType(bytes.c_str()) > 0) {
                        return path;
                    }
                }
            }
        }
        return {};
    }

    QString archiveFolder() { return services::programState().ArchivePath + ".QBX"; }

    // A file wrapped into an embedded-document page file.
    QString embeddedDocument(const QString& name, const QByteArray& content) {
        const QString source = folder() + "/" + name;
        QFile out(source);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        // Closing flushes the content to disk before the library reads the file by its path.
        out.close();
        const QString page = folder() + "/" + name + ".ED";
        // The page file keeps the original name inside, which is how letter.txt reappears in the
        // window title although the page is called letter.txt.ED.
        EXPECT_EQ(KVArchivED(source.toLocal8Bit().constData(), page.toLocal8Bit().constData()), 1);
        return page;
    }

    QAction* item(const char* name) {
        auto* popup = qobject_cast<frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
        // Null when the pop-up window is not loaded, so look the item up after SetUp has run.
        return popup == nullptr ? nullptr : popup->menuItem(QString::fromLatin1(name));
    }

    QMenu* imageMenu() {
        auto* popup = qobject_cast<frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
        return popup == nullptr ? nullptr : &popup->men_image();
    }

    frm_Image* image_ = nullptr;
};

TEST_F(ImageWindowTest, PageKeysStepPagesAndRecords) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::int16_t command;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, 5},
        {Qt::Key_PageDown, Qt::NoModifier, 4},
        {Qt::Key_PageUp, Qt::ShiftModifier, 23},
        {Qt::Key_PageDown, Qt::ShiftModifier, 24},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so comparing with a one-element list proves that the key sent
        // exactly one command.
        archive_->sent.clear();
        // Sent to the viewer and not to the window, which takes the event through the event
        // filter. Releases are used because key presses are not handled.
        QTest::keyRelease(&image_->KVView1(), c.key, c.mods);
        EXPECT_EQ(archive_->sent, std::vector<std::int16_t>{c.command}) << c.command;
    }
    archive_->sent.clear();
    // Page Up with Ctrl passes the filter but matches no command; Home goes straight to the window
    // and matches none either.
    QTest::keyRelease(&image_->KVView1(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyRelease(image_, Qt::Key_Home);
    EXPECT_TRUE(archive_->sent.empty());

    // A working copy follows no page keys.
    image_->SetCopyMode(true);
    QTest::keyRelease(&image_->KVView1(), Qt::Key_PageUp);
    EXPECT_TRUE(archive_->sent.empty());
}

TEST_F(ImageWindowTest, RightClickOpensTheImageMenuButARightDragDoesNot) {
    KVView& viewer = image_->KVView1();
    QMenu* menu = imageMenu();
    ASSERT_NE(menu, nullptr);

    // Nothing shown: no menu.
    QTest::mouseClick(&viewer, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_FALSE(menu->isVisible());

    viewer.setFilename(pageFile());
    ASSERT_NE(viewer.hBmp(), 0);
    archive_->sent.clear();

    // A drag of more than 30 twips pans and opens nothing.
    QTest::mousePress(&viewer, Qt::RightButton, {}, QPoint(100, 100));
    // Ten pixels are 150 twips at 15 twips per pixel, well above the threshold.
    QTest::mouseMove(&viewer, QPoint(110, 100));
    QTest::mouseRelease(&viewer, Qt::RightButton, {}, QPoint(110, 100));
    EXPECT_FALSE(menu->isVisible());

    QTest::mouseClick(&viewer, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(menu->isVisible());
    // Level 60: no page moves, no sending; the mask layers only for a layered page.
    EXPECT_FALSE(item("men_image_change_position")->isEnabled());
    EXPECT_FALSE(item("men_image_send_to")->isEnabled());
    // The menu code disables this item for every level.
    EXPECT_FALSE(item("men_image_ocr")->isEnabled());
    EXPECT_TRUE(item("men_image_create_copy")->isEnabled());
    EXPECT_EQ(item("men_image_palvera_layers")->isEnabled(), viewer.ImageFormat() == 12);
    // Relies on the bitonal layer being on in the decompression settings at this point.
    EXPECT_TRUE(item("men_image_palvera_layer(0)")->isChecked());
    test::ArchiveWindowTest::screenshot(*menu, QStringLiteral("image_context_menu"));
    menu->hide();

    // The states are computed anew each time the menu opens, so the higher level shows at the next
    // click without reloading anything.
    services::programState().UserLevel = 99;
    QTest::mouseClick(&viewer, Qt::RightButton, {}, QPoint(120, 100));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(item("men_image_send_to")->isEnabled());
    menu->hide();
}

TEST_F(ImageWindowTest, AShownPageTurnsTheButtonsOnAndTheScreenshotShowsIt) {
    KVView& viewer = image_->KVView1();
    viewer.setFilename(pageFile());
    ASSERT_GT(viewer.hBmp(), 0);
    // 32 is the number under which the image-shown command arrives. Searching the list leaves room
    // for other commands sent while the page loads.
    EXPECT_NE(std::find(archive_->sent.begin(), archive_->sent.end(), 32), archive_->sent.end());
    EXPECT_FALSE(image_->EDOCMode());
    EXPECT_FALSE(image_->OLE1().isVisible());
    EXPECT_FALSE(image_->cmdRevision(0).isVisible()); // a page without revisions
    const QString shot =
        test::ArchiveWindowTest::screenshot(*image_, QStringLiteral("image_window"));
    EXPECT_TRUE(QFileInfo::exists(shot));
}

TEST_F(ImageWindowTest, EmbeddedDocumentsComeAndGoAsPrivateTemporaryFiles) {
    KVView& viewer = image_->KVView1();
    const QByteArray first("first document\n");
    viewer.setFilename(embeddedDocument(QStringLiteral("letter.txt"), first));
    // Everything below needs the document slot, so the test stops here if the page was taken for a
    // bitmap.
    ASSERT_EQ(viewer.hBmp(), 32000);
    EXPECT_TRUE(image_->EDOCMode());
    EXPECT_TRUE(services::programState().EmbeddedDocumentShown);
    EXPECT_TRUE(image_->windowTitle().endsWith(QStringLiteral(" - letter.txt")));
    const QString firstTemp = image_->TempDocPath();
    ASSERT_FALSE(firstTemp.isEmpty());
    EXPECT_TRUE(QFileInfo(firstTemp).fileName().startsWith(QStringLiteral("~QB")));
    EXPECT_TRUE(firstTemp.endsWith(QStringLiteral(".txt")));
    QFile extracted(firstTemp);
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), first);
    // Masking with the group and other bits has to leave nothing: only the owner may read or write
    // the extracted document.
    EXPECT_EQ(QFileInfo(firstTemp).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(image_->OLE1().isVisible());
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_FALSE(image_->cmdRevision(0).isVisible());

    // The second document replaces the first file; an unsafe extension is dropped.
    viewer.setFilename(embeddedDocument(QStringLiteral("odd.tx;t!"), QByteArray("second")));
    const QString secondTemp = image_->TempDocPath();
    EXPECT_FALSE(QFileInfo::exists(firstTemp));
    EXPECT_TRUE(QFileInfo::exists(secondTemp));
    EXPECT_TRUE(QFileInfo(secondTemp).suffix().isEmpty() ||
                QFileInfo(secondTemp).suffix().contains(QRegularExpression("^[A-Za-z0-9]+$")));

    // A page image keeps the file until the page goes.
    viewer.setFilename(pageFile());
    EXPECT_FALSE(image_->EDOCMode());
    EXPECT_TRUE(QFileInfo::exists(secondTemp));
    viewer.sethBmp(0);
    EXPECT_FALSE(QFileInfo::exists(secondTemp));
    EXPECT_TRUE(image_->TempDocPath().isEmpty());
}

TEST_F(ImageWindowTest, ADocumentThatCannotBeOpenedIsReportedWithItsPath) {
    KVView& viewer = image_->KVView1();
    viewer.setFilename(embeddedDocument(QStringLiteral("empty.pdf"), QByteArray()));
    // Whether an empty file can be wrapped is up to the library, so the test is skipped when no
    // document slot results.
    if (viewer.hBmp() != 32000) {
        GTEST_SKIP() << "an empty document is not wrapped";
    }
    EXPECT_EQ(messagesWith(264), 1);
    EXPECT_FALSE(image_->OLE1().isVisible());
    // The archive window is told about the page even though the document could not be opened,
    // because the command follows the attempt whatever its outcome.
    EXPECT_NE(std::find(archive_->sent.begin(), archive_->sent.end(), 32), archive_->sent.end());
}

TEST_F(ImageWindowTest, AtMostThreeWorkingCopies) {
    image_->KVView1().setFilename(pageFile());
    ASSERT_GT(image_->KVView1().hBmp(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(createWorkingCopy(*store_));
    }
    // Checked before the fourth attempt so that the count of 1 afterwards belongs to the refusal
    // alone.
    EXPECT_EQ(messagesWith(13063), 0);
    EXPECT_FALSE(createWorkingCopy(*store_));
    EXPECT_EQ(messagesWith(13063), 1);
    const QList<commands::ImageWindow*> windows =
        commands::findWindows<commands::ImageWindow>(commands::kImageWindow);
    // The main window and three copies, all registered under one name.
    ASSERT_EQ(windows.size(), 4);
    int copies = 0;
    for (commands::ImageWindow* w : windows) {
        if (w->CopyMode()) {
            ++copies;
            EXPECT_GT(w->KVView1().hBmp(), 0);
            // Each copy must hold a slot of its own; with a shared one, closing the copy would
            // release the main window's page.
            EXPECT_NE(w->KVView1().hBmp(), image_->KVView1().hBmp());
        }
    }
    EXPECT_EQ(copies, 3);
    // Closing one frees its place.
    for (commands::ImageWindow* w : windows) {
        if (w->CopyMode()) {
            forms::unloadForm(&w->form());
            // One closed copy is enough for the test, and the list was taken before the unload, so
            // it is not walked any further.
            break;
        }
    }
    // Deferred deletion normally waits for the event loop, which does not run inside the test.
    // Delivering it here makes the closed window really go before its place is asked for again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(createWorkingCopy(*store_));
}

TEST_F(ImageWindowTest, LayerItemsKeepTheMaskUnderTheColours) {
    pages::PVDecompressionParams& params = pages::pvDecompressionParams();
    // The settings are shared by the whole program, so all three layers are set to a known start.
    params.bitonal = 1;
    params.foreground = 1;
    params.background = 1;
    image_->KVView1().setFilename(pageFile());
    // Opening the menu copies the settings into the check marks, and triggering an item then
    // toggles from that state.
    QTest::mouseClick(&image_->KVView1(), Qt::RightButton, {}, QPoint(50, 50));
    imageMenu()->hide();

    // Unchecking the mask takes the foreground colours with it.
    item("men_image_palvera_layer(0)")->trigger();
    EXPECT_FALSE(item("men_image_palvera_layer(0)")->isChecked());
    EXPECT_FALSE(item("men_image_palvera_layer(1)")->isChecked());
    EXPECT_EQ(params.bitonal, 0);
    EXPECT_EQ(params.foreground, 0);
    // The background does not depend on the mask and keeps its value.
    EXPECT_EQ(params.background, 1);
    // Checking the colours checks the mask.
    item("men_image_palvera_layer(1)")->trigger();
    EXPECT_EQ(params.bitonal, 1);
    EXPECT_EQ(params.foreground, 1);
    // The page is shown again through the archive window.
    EXPECT_NE(std::find(archive_->sent.begin(), archive_->sent.end(), 9), archive_->sent.end());
}

TEST_F(ImageWindowTest, FitItemsActOnTheImageWindow) {
    image_->KVView1().setFilename(pageFile());
    struct Case {
        const char* item;
        short fit;
    };
    for (const Case& c : {Case{"men_image_fit_1_1", 100}, Case{"men_image_fit_width", -1},
                          Case{"men_image_fit_all", -2}}) {
        // The items work without the menu having been opened, since the image window connected
        // them in its constructor.
        item(c.item)->trigger();
        EXPECT_EQ(image_->KVView1().FitImage(), c.fit) << c.item;
    }
    item("men_Image_copy_print")->trigger();
    // The copy and print item changes how the mouse acts in the viewer and leaves the page itself
    // as it is.
    EXPECT_EQ(image_->KVView1().MouseMode(), 2);
}

} // namespace
} // namespace tvx::windows
