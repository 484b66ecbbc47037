// The road with the program's own archive window: a search typed into the
// search window fills the hit list in the archive's order, and each move of
// the hit list's current row has the archive window show that record.

#include "search/HitList.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"
#include "windows/search/frm_Search.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "controls/label/KVLabel.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/StoreTest.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

class RetrievalWithArchiveWindow : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        services::ProgramState& s = services::programState();
        // The pieces of the hit list's status line; the test below expects them joined as "Record:
        // 1 of N   Selected: 0".
        s.RecordText = QStringLiteral("Record: ");
        s.OfText = QStringLiteral(" of ");
        s.SelectedText = QStringLiteral("   Selected: ");
        demo::DemoOptions o = smallOptions();
        o.records = 60;
        o.maxPages = 2;
        s.ArchivePath = makeArchive(o).archivePath;
        services::archiveChoice().ArchiveName = QStringLiteral("DEMO INVOICES");
        // Windows are opened by name through these makers, so they are registered before anything
        // asks for one.
        registerSearchWindow(*store_);
        registerHitlistWindow(*store_, *hitList_);
        registerPopupWindow(*store_);
        archive_ = &forms::loadForm<frm_Archiv>(*store_, *hitList_);
        ASSERT_TRUE(forms::isLoaded(archive_));
        archive_->show();
        archive_->Action(commands::ArchiveCommand::ReinitArchiveWindow);
    }
    void TearDown() override {
        // Raised for the whole unloading and lowered again before the base tears down, so the next
        // test does not start with it set.
        services::programState().ArchiveClosing = true;
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        // Deferred deletions are otherwise left to an event loop, which is not running here.
        // Sending them now destroys the windows while the store and hit list they refer to still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The search window's maker holds a reference to the store, so it is dropped before the
        // base's teardown.
        commands::clearWindowMakers();
        services::programState().ArchiveClosing = false;
        StoreTest::TearDown();
    }

    // The initializer dereferences store_ when the fixture is constructed, before SetUp, so the
    // base must already have its store by then. As a member of the derived class it is also
    // destroyed before the base's members.
    std::unique_ptr<search::HitList> hitList_ = std::make_unique<search::HitList>(*store_);
    frm_Archiv* archive_ = nullptr;
};

TEST_F(RetrievalWithArchiveWindow, TypedSearchFillsTheHitListAndRowsShowTheirRecords) {
    auto* search = qobject_cast<frm_Search*>(commands::loadWindow(commands::kSearchWindow));
    ASSERT_NE(search, nullptr);
    search->show();
    // Boxes 0 and 6 are the from-box and to-box of the first row, which is why the query must
    // contain one BETWEEN for the pair.
    QTest::keyClicks(&search->field(0), QStringLiteral("C"));
    QTest::keyClicks(&search->field(6), QStringLiteral("P"));
    QTest::mouseClick(&search->OK_CMD(), Qt::LeftButton);

    auto* list = qobject_cast<frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible()) << messages_.join(u'|').toStdString();
    search::HitListData& source = list->hitList().data(0);
    EXPECT_TRUE(source.RecordSource().contains(QStringLiteral("BETWEEN 'C' AND 'P'")));

    // The grid holds the query's rows in the query's order, Field1 ascending.
    std::vector<std::int32_t> expected;
    // Runs the hit list's own query text a second time, directly on the database, to get the
    // Connect numbers to compare with.
    dao::Recordset all = store_->ArchiveDatabase.OpenRecordset(
        codepage::fromQString(source.RecordSource(), 1252), dao::RecordsetType::Snapshot);
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
        expected.push_back(all.Value("Connect").toLong());
    }
    // Guarantees that the first, second and last rows are different rows, which the key steps
    // below depend on.
    ASSERT_GT(expected.size(), 3u);
    HitListView& grid = list->grid(0);
    // The model fetches rows in portions; 1000 is well above the 60 records made, so rowCount then
    // covers the whole result.
    grid.hitListModel().fetchUpTo(1000);
    ASSERT_EQ(grid.hitListModel().rowCount(), static_cast<int>(expected.size()));
    // Neighbours may be equal, since several records can share a Field1 value.
    for (int row = 1; row < grid.hitListModel().rowCount(); ++row) {
        EXPECT_LE(grid.hitListModel()
                      .cellText(row - 1, 1)
                      .compare(grid.hitListModel().cellText(row, 1), Qt::CaseInsensitive),
                  0);
    }
    // No key has been pressed yet: the search itself has to bring up the first record.
    EXPECT_EQ(archive_->m_AktConnect(), expected[0]);
    QCoreApplication::processEvents(); // the status line follows the result
    EXPECT_EQ(list->lbl_data().caption(),
              QStringLiteral("Record: 1 of %1   Selected: 0").arg(expected.size()));

    // The current row drives the record the archive window shows.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(archive_->m_AktConnect(), expected[1]);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(archive_->m_AktConnect(), expected.back());
    // Starts from the last row, so landing on row 0 shows that the button moved both the grid and
    // the archive window.
    QTest::mouseClick(&list->cmdData(0), Qt::LeftButton);
    EXPECT_EQ(archive_->m_AktConnect(), expected[0]);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

} // namespace
} // namespace tvx::windows
