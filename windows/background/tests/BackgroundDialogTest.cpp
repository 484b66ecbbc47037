// The background dialog on a main window of its own: choices show at once,
// OK keeps and records them, Cancel puts back what was there.

#include "windows/background/frm_Background.h"

#include "commands/WindowNames.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include "controls/label/KVLabel.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/DialogShots.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

// Builds a small main window with an MDI area under the name the dialog looks up, and answers the
// file and colour questions from nextFile_ and nextColour_, so that no real chooser opens. The
// tests press the dialog's buttons and then check the area, the program state and the INI file.
class BackgroundDialogTest : public test::ProgramTest {
  protected:
    // Widgets need a running application, so it must exist before SetUp makes the first one.
    BackgroundDialogTest() { test::ensureOffscreenApp(); }
    void SetUp() override {
        ProgramTest::SetUp();
        test::useProgramTexts();
        // OK appends "Settings" to this prefix, giving the section "Guest/Settings" that ini()
        // reads.
        services::programState().UserSectionPrefix = QStringLiteral("Guest/");
        main_ = new QMainWindow;
        // Without this registration mainArea() would find no window and each setter would silently
        // do nothing.
        forms::registerForm(*main_, commands::kMainWindow);
        area_ = new QMdiArea(main_);
        main_->setCentralWidget(area_);
        main_->resize(400, 300);
        main_->show();
        picture_ = file(QStringLiteral("tiles.bmp"));
        QImage tile(16, 16, QImage::Format_RGB32);
        tile.fill(QColor(0x20, 0x80, 0x40));
        tile.save(picture_, "BMP");
        frm_Background::setChoosers(
            [this](QWidget*, const QString& title, const QString& folder, const QString& filter) {
                // Three entries for each file question: title, folder, filter. The colour chooser
                // records nothing.
                asked_ << title << folder << filter;
                return nextFile_;
            },
            [this](QWidget*, const QString&, QColor) { return nextColour_; });
    }
    void TearDown() override {
        // The choosers are static and capture this fixture, so they must be emptied before it is
        // destroyed.
        frm_Background::setChoosers({}, {});
        // Dialogs that were unloaded wait for a deferred deletion. It is carried out first, then
        // the forms still loaded are deleted by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        ProgramTest::TearDown();
    }
    frm_Background& open() {
        auto& dialog = forms::loadForm<frm_Background>();
        dialog.show();
        return dialog;
    }
    // The default "<missing>" tells a key that was never written from one written with an empty
    // value.
    QString ini(const QString& key) {
        return services::iniAccess().ReadText(QStringLiteral("Guest/Settings"), key,
                                              QStringLiteral("<missing>"), iniPath());
    }
    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QMainWindow* main_ = nullptr;
    QMdiArea* area_ = nullptr;
    QString picture_;
    // nullopt plays the user cancelling.
    std::optional<QString> nextFile_;
    std::optional<QColor> nextColour_;
    QStringList asked_;
};

TEST_F(BackgroundDialogTest, ChoicesShowAtOnceAndOkRecordsThemForTheUser) {
    frm_Background& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Background"));
    EXPECT_EQ(dialog.Command1()->text(), QStringLiteral("Choose &image"));
    nextColour_ = QColor(0x10, 0x20, 0xF0);
    click(dialog.Command2());
    // No picture is set yet, so the brush is the plain colour.
    EXPECT_EQ(area_->background().color(), QColor(0x10, 0x20, 0xF0));
    nextFile_ = picture_;
    click(dialog.Command1());
    ASSERT_EQ(asked_.size(), 3);
    EXPECT_EQ(asked_[0], QStringLiteral("Choose Image"));
    EXPECT_EQ(asked_[1], folder());
    EXPECT_TRUE(asked_[2].startsWith(QStringLiteral("BMP-Images (*.bmp)")))
        << asked_[2].toStdString();
    EXPECT_EQ(dialog.lblImage()->caption(), picture_);
    // The picture now covers the colour, yet the colour stays stored and is still recorded by OK
    // below.
    EXPECT_FALSE(area_->background().texture().isNull());
    test::saveScreenshot(dialog, QStringLiteral("background-dialog"));
    test::saveScreenshot(*main_, QStringLiteral("background-main-window"));
    click(dialog.cmd_OK());

    EXPECT_EQ(services::programState().BackgroundImagePath, picture_);
    EXPECT_EQ(ini(QStringLiteral("Background Image")), picture_);
    // Red 0x10 sits in the low byte, green 0x20 in the next and blue 0xF0 in the third.
    EXPECT_EQ(ini(QStringLiteral("Background Colour")), QString::number(0xF02010));
    EXPECT_FALSE(forms::isLoaded(&dialog));

    // The next showing starts from the confirmed picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(open().lblImage()->caption(), picture_);
}

TEST_F(BackgroundDialogTest, CancelPutsBackTheColourFoundAndThePictureLastConfirmed) {
    // Set before the dialog opens, so this is the colour it saves on loading.
    MainWindow_SetBackColour(QColor(Qt::yellow));
    frm_Background& dialog = open();
    nextColour_ = QColor(Qt::red);
    nextFile_ = picture_;
    click(dialog.Command2());
    click(dialog.Command1());
    click(dialog.cmd_Cancel());
    EXPECT_EQ(MainWindow_BackColour(), QColor(Qt::yellow));
    EXPECT_EQ(MainWindow_Picture(), QString()); // no OK in this run yet
    EXPECT_TRUE(area_->background().texture().isNull());
    // Cancel writes nothing to the INI file.
    EXPECT_EQ(ini(QStringLiteral("Background Image")), QStringLiteral("<missing>"));
}

TEST_F(BackgroundDialogTest, ACancelledPictureChoiceRemovesThePicture) {
    frm_Background& dialog = open();
    nextFile_ = picture_;
    click(dialog.Command1());
    // The second question is answered with a cancel while a picture is showing.
    nextFile_.reset();
    click(dialog.Command1());
    EXPECT_EQ(dialog.lblImage()->caption(), QString());
    EXPECT_EQ(MainWindow_Picture(), QString());
    // A cancelled colour choice changes nothing.
    nextColour_.reset();
    click(dialog.Command2());
    EXPECT_EQ(MainWindow_BackColour(), std::nullopt);
    // OK with the designed colour records it as the system colour.
    click(dialog.cmd_OK());
    // An empty value, not "<missing>": OK writes the key even when there is no picture.
    EXPECT_EQ(ini(QStringLiteral("Background Image")), QString());
    // 0x8000000C as a signed number: -2147483648 + 12.
    EXPECT_EQ(ini(QStringLiteral("Background Colour")), QStringLiteral("-2147483636"));
}

TEST_F(BackgroundDialogTest, EscapeIsCancel) {
    MainWindow_SetBackColour(QColor(Qt::green));
    frm_Background& dialog = open();
    nextColour_ = QColor(Qt::blue);
    click(dialog.Command2());
    // The key reaches reject(), which does the same as the Cancel button.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(MainWindow_BackColour(), QColor(Qt::green));
    EXPECT_FALSE(forms::isLoaded(&dialog));
}

} // namespace
} // namespace tvx::windows
