// Keys where a user presses them: the page keys in the image window step a
// page each, also after a dialog closed; "*" in the thumbnail window
// inverts the marks.

#include "testsupport/ProgramWindowTest.h"

#include "imaging/include/KVFPic.h"
#include "imaging/include/KVView.h"
#include "windows/main/frm_Main.h"

#include "controls/label/KVLabel.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace tvx::test {
namespace {

class ProgramKeysTest : public ProgramWindowTest {
  protected:
    // Searches all records and steps to the first with at least `pages`.
    void showRecordWithPages(int pages) {
        QWidget* search = window(QStringLiteral("frm_Search"));
        ASSERT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
        for (int i = 0; i < 30 && main().lblImage().caption().toInt() < pages; ++i) {
            menu(QStringLiteral("men_display_next_record"));
        }
        ASSERT_GE(main().lblImage().caption().toInt(), pages);
    }
    int page() { return main().txt_image().text().toInt(); }
};

TEST_F(ProgramKeysTest, PageKeysStepOnePageEachAlsoAfterADialog) {
    startProgram();
    openDemoArchive();
    showRecordWithPages(6);
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    click(*find<KVView>(*image, QStringLiteral("KVView1")));
    ASSERT_EQ(page(), 1);
    for (int i = 2; i <= 6; ++i) {
        keyToFocus(Qt::Key_PageUp);
        EXPECT_EQ(page(), i) << "Page Up number " << i - 1;
    }
    screenshot(QStringLiteral("five-page-keys"));
    // A dialog opened and closed: the keys still reach the page.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
        }
    });
    menu(QStringLiteral("men_help_image_info"));
    keyToFocus(Qt::Key_PageDown);
    EXPECT_EQ(page(), 5);
}

TEST_F(ProgramKeysTest, StarInTheThumbnailWindowInvertsTheMarks) {
    startProgram();
    openDemoArchive();
    showRecordWithPages(3);
    menu(QStringLiteral("men_display_show_zavoduvs"));
    QWidget* thumbnails = window(QStringLiteral("frm_MiniPics"));
    ASSERT_NE(thumbnails, nullptr);
    auto* list = find<kvscan::controls::KVFPic>(*thumbnails, QStringLiteral("KVFPic1"));
    ASSERT_NE(list, nullptr);
    const int count = list->listCount();
    ASSERT_GE(count, 3);
    click(*list, Qt::LeftButton, QPoint(20, 20)); // the first thumbnail
    auto marked = [&] {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            n += list->SelectList(i) != 0 ? 1 : 0;
        }
        return n;
    };
    const int before = marked();
    keyToFocus(Qt::Key_Asterisk);
    EXPECT_EQ(marked(), count - before);
    screenshot(QStringLiteral("thumbnails-marked"));
    keyToFocus(Qt::Key_Asterisk);
    EXPECT_EQ(marked(), before);
}

// File > Open folder by its access keys, in each language the language
// dialog offers: the File menu's key, then the item's, which no other item
// of the open menu shares.
class ProgramAccessKeysTest : public ProgramWindowTest,
                              public ::testing::WithParamInterface<int> {};

TEST_P(ProgramAccessKeysTest, FileOpenFolderIsReachedByItsAccessKeys) {
    startProgram(GetParam());
    QAction* file = main().menuItem(u"men_file");
    QAction* open = main().menuItem(u"men_file_open_archive");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(open, nullptr);
    const QKeyCombination fileKey = QKeySequence::mnemonic(file->text())[0];
    const QKeyCombination openKey = QKeySequence::mnemonic(open->text())[0];
    ASSERT_NE(fileKey.key(), Qt::Key_unknown) << file->text().toStdString();
    ASSERT_NE(openKey.key(), Qt::Key_unknown) << open->text().toStdString();
    for (QAction* other : file->menu()->actions()) {
        if (other != open && other->isVisible() && other->isEnabled()) {
            EXPECT_NE(QKeySequence::mnemonic(other->text())[0].key(), openKey.key())
                << other->text().toStdString() << " shares the key of "
                << open->text().toStdString();
        }
    }

    key(main(), fileKey.key(), Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_EQ(menu, file->menu()) << "the File menu did not open";
    // The open-archive dialog, once it shows, is closed again.
    bool shown = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&shown, &closer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown = dialog->objectName().compare(QStringLiteral("frm_OpenArchiv"),
                                                 Qt::CaseInsensitive) == 0;
            dialog->close();
            closer.stop();
        }
    });
    closer.start();
    key(*menu, openKey.key());
    closer.stop();
    EXPECT_TRUE(shown) << "File > Open folder showed no dialog";
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramAccessKeysTest, ::testing::Values(1, 2, 3, 7, 9));

} // namespace
} // namespace tvx::test
