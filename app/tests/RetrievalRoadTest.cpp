// The retrieval road through the program's own windows on a demo archive:
// a value typed into the index search window, its search button pressed,
// the hit list filled and the archive window showing the first hit's
// record; the record keys then move the hit list's current row.

#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/WindowMakers.h"
#include "imaging/include/KVView.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "testsupport/StoreTest.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/image/frm_Image.h"
#include "windows/main/OpenArchiveCommand.h"
#include "windows/main/frm_Main.h"
#include "windows/search/frm_Search.h"
#include "windows/thumbnails/frm_MiniPics.h"

#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "platform/dao/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tvx::test {
namespace {

using commands::ArchiveCommand;

class ProgramRoadTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        demo::DemoOptions o = smallOptions();
        o.records = 12;
        archive_ = makeArchive(o);
        services::ProgramState& s = services::programState();
        s.UserLevel = 60;
        s.UserName = "Guest";
        s.ArchivePath = archive_.archivePath;
        // The status line's words, as start-up fetches them.
        s.RecordText = QStringLiteral("Record: ");
        s.OfText = QStringLiteral(" of ");
        s.SelectedText = QStringLiteral("   Selected: ");
        windows::registerHitlistWindow(*store_, *hitList_);
        windows::registerSearchWindow(*store_);
        window_ = &forms::loadForm<windows::frm_Archiv>(*store_, *hitList_);
        ASSERT_TRUE(forms::isLoaded(window_));
        window_->show();
        window_->Action(ArchiveCommand::ReinitArchiveWindow);
    }
    void TearDown() override {
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        commands::clearWindowMakers();
        StoreTest::TearDown();
    }

    demo::DemoResult archive_;
    std::unique_ptr<search::HitList> hitList_ = std::make_unique<search::HitList>(*store_);
    windows::frm_Archiv* window_ = nullptr;
};

TEST_F(ProgramRoadTest, ATypedValueLandsInTheHitListAndItsRecordIsShown) {
    // Two records carry a name with a quote; one of them is hidden from
    // guests by its note.
    dao::Database& db = store_->ArchiveDatabase;
    const std::string name = "O'Brien & Sons";
    db.Execute("UPDATE Search SET Field1 = " + dao::QuoteLiteral(name) +
               ", Note = NULL WHERE Connect IN (3, 5)");
    db.Execute("UPDATE Search SET Field1 = " + dao::QuoteLiteral(name) +
               ", Note = 'X' WHERE Connect = 7");

    auto* search =
        dynamic_cast<windows::frm_Search*>(commands::loadWindow(commands::kSearchWindow));
    ASSERT_NE(search, nullptr);
    QLineEdit* first = &search->field(0);
    ASSERT_NE(first, nullptr);
    first->setText(QString::fromStdString(name));
    auto* ok = search->findChild<QPushButton*>("OK_CMD");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);

    auto* hitlist = dynamic_cast<windows::frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
    ASSERT_NE(hitlist, nullptr);
    EXPECT_TRUE(services::programState().HitlistShown);
    EXPECT_TRUE(hitlist->SearchOK(0));
    EXPECT_EQ(hitList_->count(0), 2);
    EXPECT_EQ(window_->m_AktConnect(), 3);
    EXPECT_EQ(window_->txtSearch(0).text().trimmed(), QString::fromStdString(name));
    EXPECT_EQ(window_->m_AktImage(), 1);

    window_->Action(ArchiveCommand::NextRecord);
    EXPECT_EQ(hitList_->current(0), 5);
    EXPECT_EQ(window_->m_AktConnect(), 5);
    window_->Action(ArchiveCommand::NextRecord); // past the end: back, with its message
    EXPECT_EQ(window_->m_AktConnect(), 5);
    EXPECT_EQ(messagesWith(12196), 1);
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

// The same road inside the main window: its page field, page count and
// caption follow the page shown, and the page keys step through it.
class MainWindowRoadTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        archive_ = makeArchive();
        services::ProgramState& s = services::programState();
        s.UserLevel = 60;
        s.UserName = "Guest";
        s.ArchivePath = archive_.archivePath;
        // The status line's words, as start-up fetches them.
        s.RecordText = QStringLiteral("Record: ");
        s.OfText = QStringLiteral(" of ");
        s.SelectedText = QStringLiteral("   Selected: ");
        windows::registerHitlistWindow(*store_, *hitList_);
        windows::registerSearchWindow(*store_);
        windows::registerImageWindow(*store_);
        windows::registerThumbnailWindow(*store_);
        main_ = &forms::loadForm<windows::frm_Main>(*store_, *hitList_);
        main_->resize(1200, 760);
        main_->show();
        ASSERT_TRUE(windows::Load_ArchiveWindow(*main_));
        window_ = dynamic_cast<windows::frm_Archiv*>(forms::findForm(commands::kArchiveWindow));
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        commands::clearWindowMakers();
        store_->Close_DB();
        StoreTest::TearDown();
    }

    demo::DemoResult archive_;
    std::unique_ptr<search::HitList> hitList_ = std::make_unique<search::HitList>(*store_);
    windows::frm_Main* main_ = nullptr;
    windows::frm_Archiv* window_ = nullptr;
};

TEST_F(MainWindowRoadTest, ThePageFieldAndCaptionFollowThePageShown) {
    const QString best =
        sqlite(archive_.folder + "/QBXDATA.mdb",
               "SELECT Connect FROM Search WHERE Pages >= 3 ORDER BY Connect LIMIT 1");
    window_->runSearch(search::Query(search::Query::Kind::Index)
                           .where(search::Condition::compare(
                               "Connect", search::Condition::Compare::Equal, best.toInt())));
    ASSERT_EQ(window_->m_AktConnect(), best.toInt());
    const int pages = window_->m_ImageCount();
    EXPECT_EQ(main_->txt_image().text(), "1");
    EXPECT_EQ(main_->lblImage().caption(), QString::number(pages));
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(main_->txt_image().text(), "2");
    EXPECT_TRUE(main_->windowTitle().contains(QStringLiteral(" (2/%1 ").arg(pages)))
        << main_->windowTitle().toStdString();
    // The page typed into the page field is shown.
    main_->txt_image().setText("3");
    window_->Action(ArchiveCommand::GoToPage);
    EXPECT_EQ(window_->m_AktImage(), 3);
    EXPECT_EQ(main_->txt_image().text(), "3");
    // The page is in the program's image window.
    auto* image = dynamic_cast<commands::ImageWindow*>(forms::findForm(commands::kImageWindow));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->KVView1().Filename().endsWith(".TIF", Qt::CaseInsensitive));
    EXPECT_GT(image->KVView1().hBmp(), 0);
    // Arranged side by side for the picture: fields, hit list, page.
    auto place = [](QWidget* form, int x, int y, int w, int h) {
        QWidget* frame = form->parentWidget() != nullptr ? form->parentWidget() : form;
        frame->setGeometry(x, y, w, h);
    };
    place(window_, 0, 0, 560, 300);
    place(forms::findForm(commands::kHitlistWindow), 0, 305, 560, 260);
    place(&image->form(), 565, 0, 430, 600);
    QCoreApplication::processEvents();
    QDir().mkpath(TVX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(main_->grab().save(TVX_BINARY_DIR "/screenshots/program-record-and-page.png"));
}

} // namespace
} // namespace tvx::test
