// The program's dialogs over an open archive, as a user opens them from the
// menus: what they show of the page in the image window.

#include "testsupport/ProgramWindowTest.h"

#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "windows/main/frm_Main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace tvx::test {
namespace {

using ProgramDialogsTest = ProgramWindowTest;

// Runs the search in the demo archive to get a page into the image window, then compares the info
// dialog's captions with that page's path and its file on disk.
TEST_F(ProgramDialogsTest, ImageInfoShowsThePagesFileSizesAndCompression) {
    startProgram();
    openDemoArchive();
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    const QString page = find<KVView>(*image, QStringLiteral("KVView1"))->Filename();
    ASSERT_FALSE(page.isEmpty());

    QMap<QString, QString> shown;
    QStringList clipped;
    // Queued before the menu call because the dialog is modal: the lambda runs in the dialog's own
    // event loop, and the checks after menu() need the captions it copied into shown and clipped.
    QTimer::singleShot(0, [&] {
        QWidget* info = QApplication::activeModalWidget();
        ASSERT_NE(info, nullptr) << "Help > Image info showed no dialog";
        for (const char* name :
             {"lblFilename", "lblGroesse", "lblUnkompsize", "lblRatio", "lblFormat"}) {
            auto* label = info->findChild<kvcontrols::KVLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            shown[QString::fromLatin1(name)] = label->caption();
        }
        clipped = clippedCaptions(*info);
        // QPixmap's save does not create missing folders.
        QDir().mkpath(TVX_BINARY_DIR "/screenshots/program");
        info->grab().save(TVX_BINARY_DIR "/screenshots/program/image-info.png");
        click(*info->findChild<QPushButton*>(QStringLiteral("Command1")));
    });
    menu(QStringLiteral("men_help_image_info"));

    EXPECT_EQ(QDir::cleanPath(shown["lblFilename"]), QDir::cleanPath(page));
    // Whole kilobytes, rounded down: a file of 2047 bytes counts as 1 KB.
    const qint64 kilobytes = QFileInfo(page).size() / 1024;
    EXPECT_EQ(shown["lblGroesse"].trimmed(), QString::number(kilobytes) + " KB");
    // A Group 4 page of 600 x 848 takes 848 rows of 76 bytes in memory.
    EXPECT_EQ(shown["lblFormat"], "CCITT G4");
    // 848 x 76 is 64448 bytes, or 62.9 KB, so this size is not cut down as the file size is.
    EXPECT_EQ(shown["lblUnkompsize"].trimmed(), "63 KB");
    // Only the ending is checked, including its trailing space, so this caption is not trimmed.
    EXPECT_TRUE(shown["lblRatio"].endsWith(" % ")) << shown["lblRatio"].toStdString();
    EXPECT_EQ(clipped, QStringList());
}

} // namespace
} // namespace tvx::test
