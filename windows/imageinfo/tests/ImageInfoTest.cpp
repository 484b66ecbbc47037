// The image-information dialog on a page the imaging library holds, its
// formats, and the wait window's pointer.

#include "windows/imageinfo/frm_ImageInfo.h"
#include "windows/wait/frm_Wait.h"

#include "imaging/include/kvscan.h"
#include "pages/ImageInfo.h"

#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/DialogShots.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace tvx::windows {
namespace {

// Expected strings are put together from the system locale's signs, so the test passes under
// whatever regional settings it runs with.
TEST(ImageInfoFormats, SizesRatiosAndFormatNames) {
    // Sizes and ratios are shown with the user's own grouping and decimal
    // signs ("1,465" and "5.00" in English, "1.465" and "5,00" in German).
    const QLocale user = QLocale::system();
    const QString group = user.groupSeparator();
    const QString point = user.decimalPoint();
    // The value lies above 1000, so grouping is checked along with rounding.
    EXPECT_EQ(Format_Kilobytes(1500000), "1" + group + "465 KB ");
    EXPECT_EQ(Format_Kilobytes(300), QStringLiteral(" KB "));
    EXPECT_EQ(Format_Kilobytes(0), QStringLiteral(" KB "));
    EXPECT_EQ(Format_Ratio(50000, 1000000), "5" + point + "00 % ");
    // The text begins with the decimal sign itself, as the format writes no zero in front of it.
    EXPECT_EQ(Format_Ratio(1, 400), point + "25 % ");
    // Each side is set to zero in turn, since either one alone must give the question marks.
    EXPECT_EQ(Format_Ratio(0, 1000), QStringLiteral("???"));
    EXPECT_EQ(Format_Ratio(1000, 0), QStringLiteral("???"));
    EXPECT_EQ(ImageType_Name(4), QStringLiteral("CCITT G4"));
    // The blank at the end belongs to the name and must be kept.
    EXPECT_EQ(ImageType_Name(3), QStringLiteral("CCITT G3-2D "));
    EXPECT_EQ(ImageType_Name(10), QStringLiteral("JTIF"));
    EXPECT_EQ(ImageType_Name(12), QStringLiteral("Palvera"));
    EXPECT_EQ(ImageType_Name(13), QString());
    // 260 is 256 + 4, so a number cut down to its low byte would wrongly come out as "CCITT G4".
    EXPECT_EQ(ImageType_Name(260), QString());
}

TEST(ImageInfoFormats, TheRecordIsReadFieldByField) {
    // Bytes not set below stay zero. The values written are all different, so two fields read in
    // the wrong order would show up.
    std::array<unsigned char, 302> r{};
    le::put32(&r[8], 2480);
    le::put32(&r[12], 3508);
    le::put32(&r[16], 50000);
    le::put32(&r[20], 1000000);
    le::put16(&r[26], 4);
    // The name field is filled with blanks first, 256 bytes from 40 to 295, and ends right before
    // the horizontal resolution at 296. The reader has to drop the blanks after the name.
    std::memset(&r[40], ' ', 256);
    // The literal is split after \xE9 because the following "c" is a hex digit and would be taken
    // into the escape. The 19 bytes are 8 before it, the escape itself and 10 after it; no
    // terminating zero is copied.
    std::memcpy(&r[40],
                "/pages/R\xE9"
                "chnung.tif",
                19);
    le::put16(&r[296], 300);
    le::put16(&r[298], 200);
    const pages::ImageInfo info = pages::ImageInfo_FromRecord(r.data());
    EXPECT_EQ(info.width, 2480u);
    EXPECT_EQ(info.height, 3508u);
    EXPECT_EQ(info.fileBytes, 50000u);
    EXPECT_EQ(info.memoryBytes, 1000000u);
    EXPECT_EQ(info.imageType, 4);
    // The single byte E9 in the record must become one character, written here as its UTF-8 pair
    // C3 A9.
    EXPECT_EQ(info.fileName, QString::fromUtf8("/pages/R\xC3\xA9"
                                               "chnung.tif"));
    EXPECT_EQ(info.dpiHorizontal, 300);
    EXPECT_EQ(info.dpiVertical, 200);
}

// Holds the one imaging slot a test may create, and clears forms and slot away after each test so
// that nothing carries over to the next.
class ImageInfoDialogTest : public test::ProgramTest {
  protected:
    // Qt needs an application object before the first widget is built, so this comes ahead of
    // SetUp.
    ImageInfoDialogTest() { test::ensureOffscreenApp(); }
    void SetUp() override {
        ProgramTest::SetUp();
        test::useProgramTexts();
    }
    void TearDown() override {
        // No event loop runs here, so deferred deletions are carried out by hand. Forms already
        // waiting for deletion are then gone before the loop deletes the rest.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        // The image is released after the forms, so no viewer is left that still shows the slot.
        // Zero means the test created none.
        if (slot_ > 0) {
            KVUnloadImage(slot_);
        }
        ProgramTest::TearDown();
    }
    // Collects the value column from top to bottom; index 0 is the file name and index 8 the
    // ratio.
    QStringList shown(frm_ImageInfo& dialog) {
        QStringList values;
        for (int row = 0; row < 9; ++row) {
            values << dialog.value(row)->caption();
        }
        return values;
    }
    std::int16_t slot_ = 0;
};

TEST_F(ImageInfoDialogTest, ShowsThePageOfTheImageWindow) {
    // The last argument, 4, is the image type that row 5 must later name as "CCITT G4".
    slot_ = KVCreateImage(nullptr, 1728, 2200, 200, 200, nullptr, 4);
    ASSERT_GT(slot_, 0);
    (new test::ImageStandIn)->KVView1().sethBmp(slot_);
    auto& dialog = forms::loadForm<frm_ImageInfo>();
    dialog.show();
    // Calling it directly keeps the test independent of whether the platform sends an activation
    // event.
    dialog.Form_Activate();
    const QStringList values = shown(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Image info"));
    EXPECT_EQ(values[0], QStringLiteral("Not saved")); // never written to a file
    EXPECT_EQ(values[1], QStringLiteral("1728 Pixel "));
    EXPECT_EQ(values[2], QStringLiteral("2200 Pixel "));
    EXPECT_EQ(values[3], QStringLiteral("200 DPI "));
    EXPECT_EQ(values[4], QStringLiteral("200 DPI "));
    EXPECT_EQ(values[5], QStringLiteral("CCITT G4"));
    // Only the ending is compared, because the size in memory is worked out by the imaging
    // library.
    EXPECT_TRUE(values[7].endsWith(QStringLiteral(" KB "))) << values[7].toStdString();
    test::saveScreenshot(dialog, QStringLiteral("image-info"));
    QTest::mouseClick(dialog.Command1(), Qt::LeftButton);
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

TEST_F(ImageInfoDialogTest, WithoutAPageNothingEarlierStaysShown) {
    slot_ = KVCreateImage(nullptr, 100, 100, 300, 300, nullptr, 4);
    auto* image = new test::ImageStandIn;
    image->KVView1().sethBmp(slot_);
    auto& dialog = forms::loadForm<frm_ImageInfo>();
    dialog.Form_Activate();
    // The dialog must really have shown a page first, or the empty rows further down would prove
    // nothing.
    ASSERT_EQ(dialog.value(1)->caption(), QStringLiteral("100 Pixel "));
    // The viewer shows nothing now, then no image window is loaded at all.
    image->KVView1().sethBmp(0);
    dialog.Form_Activate();
    EXPECT_EQ(
        shown(dialog),
        QStringList(
            {QStringLiteral("Not saved"), {}, {}, {}, {}, {}, {}, {}, QStringLiteral("???")}));
    delete image;
    dialog.Form_Activate();
    EXPECT_EQ(dialog.value(8)->caption(), QStringLiteral("???"));
}

TEST_F(ImageInfoDialogTest, TheWaitWindowHoldsTheBusyPointerWhileLoaded) {
    // The override pointer belongs to the whole application, so one left over from elsewhere would
    // spoil the checks after this.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    auto& wait = forms::loadForm<frm_Wait>();
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("Quillbox2000 Retrieval"));
    EXPECT_EQ(wait.lbl_Wait()->text(), QStringLiteral("Please wait ..."));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    wait.DoUnload();
    // Unloading has to take back the pointer that loading set, leaving none.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(forms::isLoaded(&wait));
}

} // namespace
} // namespace tvx::windows
