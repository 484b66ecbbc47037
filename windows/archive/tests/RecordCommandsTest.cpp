// The archive window's record changes on an open demo archive: it asks what
// the store's operations leave to the user (the position of a moved page,
// whether to go on writing a locked table), shows what they report, and
// follows the moves the store announces.

#include "archive/records/AddDocuments.h"
#include "archive/store/ArchiveStore.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "testsupport/StoreTest.h"
#include "windows/archive/RecordWriters.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/archive/tests/StandInWindows.h"
#include "windows/common/InputBox.h"

#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace tvx::test {
namespace {

// Drives page moves, a split and index writes, partly through the window and partly through the
// writer functions it shares, and checks the outcome by querying the database file apart from the
// window. SetUp picks the record with the most pages, shows its third page and keeps its page
// order in files_ as the baseline. Tests then compare order() with that baseline, the codes the
// window requests in commands_ and the message boxes in messages_. Input box answers come from a
// handler each test sets for itself.
class RecordCommandsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        demo::DemoOptions o = smallOptions();
        o.maxPages = 6;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        // On equal page counts the lowest Connect wins, so the choice is the same on each run.
        const QStringList best =
            sqlite(db_, "SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1")
                .split('|');
        connect_ = best.at(0).toInt();
        pages_ = best.at(1).toInt();
        // The tests move page 2 to position 4, so fewer than four pages would not do.
        ASSERT_GE(pages_, 4);
        services::ProgramState& s = services::programState();
        s.UserLevel = 80;
        s.ArchivePath = archive_.archivePath;
        hitList_ = std::make_unique<search::HitList>(*store_);
        registerStandInWindows(*hitList_);
        window_ = &forms::loadForm<windows::frm_Archiv>(*store_, *hitList_);
        ASSERT_TRUE(forms::isLoaded(window_));
        // The record shown, on its third page.
        window_->runSearch(search::Query(search::Query::Kind::Index)
                               .where(search::Condition::compare(
                                   "Connect", search::Condition::Compare::Equal, connect_)));
        // The search shows page 1; two steps lead to page 3, which the typed move later starts
        // from.
        window_->Action(commands::ArchiveCommand::NextPage);
        window_->Action(commands::ArchiveCommand::NextPage);
        ASSERT_EQ(window_->m_AktConnect(), connect_);
        ASSERT_EQ(window_->m_AktImage(), 3);
        // Connected only after the search and the page steps, so commands_ holds nothing but what
        // a test itself sets off.
        QObject::connect(window_, &windows::frm_Archiv::actionRequested,
                         [this](qint16 code) { commands_ << code; });
        files_ = order();
    }
    void TearDown() override {
        // The handler captures locals of the test by reference and must not outlive it.
        windows::setInputBoxHandler({});
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        // No event loop runs here, so the deferred deletes are carried out by hand while the hit
        // list the windows refer to still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        commands::clearWindowMakers();
        StoreTest::TearDown();
    }
    // Image file numbers in page order: index 0 is page 1. The inner SELECT sorts before
    // group_concat joins them.
    QStringList order() const {
        return sqlite(db_,
                      QStringLiteral(
                          "SELECT group_concat(ImageFile) FROM (SELECT ImageFile FROM Images WHERE "
                          "Connect = %1 ORDER BY Number)")
                          .arg(connect_))
            .split(',');
    }

    demo::DemoResult archive_;
    QString db_;
    int connect_ = 0;
    int pages_ = 0;
    QStringList files_;
    std::unique_ptr<search::HitList> hitList_;
    // Not owned; the form registry holds the window until TearDown unloads it.
    windows::frm_Archiv* window_ = nullptr;
    QList<qint16> commands_;
};

TEST_F(RecordCommandsTest, AMovedPageRefillsTheThumbnailsWhileShownAndIsShown) {
    window_->Move_Image(2, 4);
    QStringList expected = files_;
    // Pages count from 1 and the list from 0, so moving page 2 to 4 is move(1, 3): files a, b, c,
    // d become a, c, d, b.
    expected.move(1, 3);
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(services::programState().ClickedThumbnail, 4);
    EXPECT_EQ(commands_, QList<qint16>{9});
    services::programState().ThumbnailsShown = true;
    // The way back restores the first order. With the thumbnails shown, code 7 is requested before
    // the 9 that both moves end with.
    window_->Move_Image(4, 2);
    EXPECT_EQ(order(), files_);
    EXPECT_EQ(commands_, (QList<qint16>{9, 7, 9}));
    EXPECT_FALSE(services::programState().KeepThumbnailSelection);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(RecordCommandsTest, TheShownPageMovesToThePositionTheUserTypes) {
    QString typed;
    int asked = 0;
    // typed is captured by reference, so assigning it below changes the next answer without
    // setting a new handler.
    windows::setInputBoxHandler([&](const QString& prompt, const QString& title) {
        ++asked;
        EXPECT_EQ(prompt, QStringLiteral(" 13110 (1-%1)").arg(pages_));
        EXPECT_EQ(title, " 13109");
        return typed;
    });
    typed = "";
    window_->Move_Image(0, 0); // Cancel: nothing moves, nothing is said
    EXPECT_EQ(order(), files_);
    EXPECT_TRUE(messages_.isEmpty());
    typed = "abc";
    window_->Move_Image(0, 0);
    EXPECT_EQ(order(), files_);
    EXPECT_EQ(messagesWith(12294), 1);
    // Page 3 is shown and 2.5 becomes 2, so it moves up one place. Rounding up would give 3 and
    // leave the order as it was.
    typed = "2.5"; // rounded half to even
    window_->Move_Image(0, 0);
    QStringList expected = files_;
    expected.move(2, 1);
    EXPECT_EQ(order(), expected);
    // One question for each of the three calls; the refused input "abc" does not ask again by
    // itself.
    EXPECT_EQ(asked, 3);
    // A guest is told so and never asked.
    messages_.clear();
    services::programState().UserLevel = 60;
    window_->Move_Image(0, 0);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(messages_.size(), 1);
}

TEST_F(RecordCommandsTest, ASplitAtTheFirstPageIsRefusedWithItsMessage) {
    archive::SplitRequest request;
    request.OldConnect = connect_;
    request.SplitPage = 1;
    request.PageCount = static_cast<std::int16_t>(pages_);
    EXPECT_NE(window_->Split_Record(request), 0);
    EXPECT_EQ(messagesWith(12459), 1);
}

TEST_F(RecordCommandsTest, ALockedTableAsksWhetherToGoOn) {
    archive::ArchiveStore& store = (*store_);
    // Together with the short busy timeout this keeps the wait on the locked table brief, so the
    // question comes soon.
    store.WriteRetry = {3, 0.01};
    store.ArchiveDatabase.SetBusyTimeout(10);
    const QString before = sqlite(db_, "SELECT count(*) FROM Search");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.toStdString().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. The store's writes
    // fail while it is held, but the counts can still be read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    archive::IndexInput input;
    input.rows[0] = {"Locked", "", "", "", ""};

    // Cancel gives up: no record, one question.
    answer_ = forms::vbCancel;
    EXPECT_EQ(windows::Write_IndexInfo(store, 1, input), 0);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith("'Write index info timed out'"));
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), before);

    // OK tries again; the other workstation is done meanwhile.
    messages_.clear();
    // The handler in place until now is returned here and put back after the write, since the new
    // one captures the local connection by reference.
    const forms::MessageBoxHandler capture =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
            messages_ << r.prompt;
            // The lock is released from within the box, so the attempt after OK succeeds. Clearing
            // the pointer keeps a second box from closing the connection twice.
            if (other != nullptr) {
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
                other = nullptr;
            }
            return int(forms::vbOK);
        });
    // A record without pages commits at once (one with pages commits with
    // its page rows), so the other connection below sees it.
    const std::int32_t connect = windows::Write_IndexInfo(store, 0, input);
    forms::setMessageBoxHandler(capture);
    EXPECT_GT(connect, 0);
    // A single question shows that the first attempt after OK went through.
    EXPECT_EQ(messages_.size(), 1);
    EXPECT_EQ(
        sqlite(db_, QStringLiteral("SELECT Field1 FROM Search WHERE Connect = %1").arg(connect)),
        "Locked");
    // Puts the default retry values back into the store.
    store.WriteRetry = {};
}

} // namespace
} // namespace tvx::test
