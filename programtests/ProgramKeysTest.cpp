// Keys where a user presses them: the page keys in the image window step a
// page each, also after a dialog closed; "*" in the thumbnail window
// inverts the marks.

#include "testsupport/ProgramWindowTest.h"

#include "imaging/include/KVFPic.h"
#include "imaging/include/KVView.h"
#include "windows/main/frm_Main.h"

#include "controls/label/KVLabel.h"

#include <QApplication>
#include <QLineEdit>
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

} // namespace
} // namespace tvx::test
