// The index search window as a user drives it: values typed into the field
// rows and the start button give a hit list in the archive's order; typed
// query text finds only its literal; nothing typed searches every record;
// closing the window closes the archive.

#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"
#include "windows/search/frm_Search.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "controls/label/KVLabel.h"
#include "controls/panels/KVContainer.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveRoadTest.h"
#include "testsupport/ArchiveWindowTest.h"
#include "testsupport/MainStandIns.h"
#include "windows/archive/frm_Archiv.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

class SearchWindowTest : public test::ArchiveRoadTest {
  protected:
    void SetUp() override {
        ArchiveRoadTest::SetUp();
        registerSearchWindow(*store_);
        registerHitlistWindow(*store_, *hitList_);
        registerPopupWindow(*store_);
        demo::DemoOptions options = smallOptions();
        options.records = 90;
        options.maxPages = 2;
        options.colourEvery = 0;
        openArchive(options);
        search_ = qobject_cast<frm_Search*>(commands::loadWindow(commands::kSearchWindow));
        ASSERT_NE(search_, nullptr);
        search_->show();
    }

    frm_Hitlist* hitlist() {
        return qobject_cast<frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
    }
    // The query the hit list ran last.
    QString lastRun() {
        return hitlist() != nullptr ? hitlist()->hitList().data(0).RecordSource() : QString();
    }

    // The Connect numbers the hit list's grid shows, top to bottom.
    std::vector<std::int32_t> gridConnects(frm_Hitlist& list) {
        search::HitListModel& model = list.grid(0).hitListModel();
        model.fetchUpTo(100000);
        std::vector<std::int32_t> result;
        dao::Recordset rs = list.hitList().data(0).Clone();
        for (int row = 0; row < model.rowCount(); ++row) {
            rs.SetBookmark(model.bookmarkOfRow(row));
            result.push_back(rs.Value("Connect").toLong());
        }
        return result;
    }

    frm_Search* search_ = nullptr;
};

TEST_F(SearchWindowTest, TypedSearchLandsInTheHitListInOrder) {
    // The field rows follow the archive's field names.
    EXPECT_EQ(search_->TPLName_pnl(0).caption(), QStringLiteral("Customer"));
    EXPECT_TRUE(search_->field(6).isVisibleTo(search_));

    QTest::keyClicks(&search_->field(0), QStringLiteral("A"));
    QTest::keyClicks(&search_->field(6), QStringLiteral("M"));
    QTest::mouseClick(&search_->OK_CMD(), Qt::LeftButton);

    EXPECT_EQ(services::programState().IndexSearchSQL,
              QStringLiteral("SELECT * FROM Search WHERE (Field1 BETWEEN 'A' AND 'M')"));
    frm_Hitlist* list = hitlist();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    const std::vector<std::int32_t> expected = connects(lastRun());
    ASSERT_GT(expected.size(), 5u);
    ASSERT_LT(expected.size(), 90u);
    EXPECT_EQ(gridConnects(*list), expected);
    // Sorted by the first field, and the first record is the one shown.
    search::HitListModel& model = list->grid(0).hitListModel();
    for (int row = 1; row < model.rowCount(); ++row) {
        EXPECT_LE(model.cellText(row - 1, 1).compare(model.cellText(row, 1), Qt::CaseInsensitive),
                  0);
    }
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.front(), expected.front());
    QCoreApplication::processEvents(); // the status line follows the result
    EXPECT_EQ(list->lbl_data().caption(),
              QStringLiteral("Record: 1 of %1   Selected: 0").arg(expected.size()));
    EXPECT_EQ(list->m_RowCount(), static_cast<std::int32_t>(expected.size()));

    // OR between two rows widens the result.
    search_->field(6).clear();
    search_->field(0).setText(QStringLiteral("B*"));
    QTest::keyClicks(&search_->field(2), QStringLiteral("R-0000001*"));
    QTest::mouseClick(&search_->Option1(1), Qt::LeftButton, {}, QPoint(8, 10));
    QTest::keyClick(&search_->field(0), Qt::Key_Return);
    EXPECT_TRUE(services::programState().IndexSearchSQL.contains(
        QStringLiteral("(Field1 LIKE 'B*' OR Field3 LIKE 'R-0000001*')")))
        << services::programState().IndexSearchSQL.toStdString();
    EXPECT_EQ(gridConnects(*list), connects(lastRun()));
}

TEST_F(SearchWindowTest, TypedQueryTextFindsOnlyItsLiteral) {
    QTest::keyClicks(&search_->field(0), QStringLiteral("x' OR '1'='1"));
    QTest::mouseClick(&search_->OK_CMD(), Qt::LeftButton);
    EXPECT_EQ(messagesWith(12328), 1); // "No matches found."
    EXPECT_TRUE(connects(lastRun()).empty());

    search_->field(0).setText(QStringLiteral("' UNION SELECT * FROM Search --"));
    QTest::mouseClick(&search_->OK_CMD(), Qt::LeftButton);
    EXPECT_EQ(messagesWith(12328), 2);
}

TEST_F(SearchWindowTest, NothingTypedSearchesEveryRecord) {
    QTest::mouseClick(&search_->OK_CMD(), Qt::LeftButton);
    EXPECT_EQ(search_->field(0).text(), QStringLiteral("*"));
    frm_Hitlist* list = hitlist();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_RowCount(),
              static_cast<std::int32_t>(
                  connects(QStringLiteral("SELECT * FROM Search WHERE Field1 IS NOT NULL AND "
                                          "(Left(Note,1) <> 'X' OR Note IS NULL)"))
                      .size()));
    screenshot(*search_, QStringLiteral("search-window"));
}

TEST_F(SearchWindowTest, ClosingTheWindowClosesTheArchive) {
    test::MainStandIn main;
    EXPECT_TRUE(services::programState().SearchWindowLoaded);
    QTest::mouseClick(&search_->Command1(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::findForm(commands::kSearchWindow), nullptr);
    EXPECT_EQ(forms::findForm(commands::kArchiveWindow), nullptr);
    EXPECT_FALSE(services::programState().SearchWindowLoaded);
    // The main window's search and position-reset buttons go off (shown
    // only where inactive buttons are); the archive's buttons, menus and
    // brightness panel go with it.
    ASSERT_TRUE(main.searchButtons.has_value());
    EXPECT_FALSE(main.searchButtons->first);
    EXPECT_EQ(main.searchButtons->second, services::programState().Settings.ShowInactiveButtons);
    EXPECT_EQ(main.hitlistButton, 0);
    EXPECT_EQ(main.pageButtons, 0);
    EXPECT_FALSE(main.itemsEnabled.at(QStringLiteral("men_edit_show_hitlist")));
    EXPECT_FALSE(main.itemsEnabled.at(QStringLiteral("men_search_index")));
    EXPECT_EQ(main.panelCloses, 1);
    EXPECT_GE(main.menuAccessSet, 1);
}

} // namespace
} // namespace tvx::windows

namespace tvx::windows {
namespace {

// Tagged keyword cells narrow the rows, also when the rows are joined by OR;
// the "none" entry clears every tag; slots without a cell hide their caption.
TEST_F(SearchWindowTest, TaggedKeywordsNarrowTheRowConditions) {
    services::ProgramState& s = services::programState();
    store_->CellsInUse = true;
    s.Settings.CellsSearch = 1;
    s.KeywordTable.resize(1);
    const char* texts[] = {"Alpha ", "Beta", "Gamma"};
    for (int k = 0; k < 3; ++k) {
        services::KeywordEntry cell;
        cell.Type = 2;
        cell.Position = 11 + k;
        cell.Text = QString::fromLatin1(texts[k]);
        s.KeywordTable.push_back(cell);
    }
    s.KeywordCount = 3;
    search_->Get_ArchivConfig();
    EXPECT_TRUE(search_->panShowCells().isVisibleTo(search_));
    QListWidget& list = search_->lst_Cells();
    list.addItems({QStringLiteral(" *** None ***"), QStringLiteral("Alpha"), QStringLiteral("Beta"),
                   QStringLiteral("Gamma")});
    search_->vscr_cells().setRange(1, 2);
    search_->vscr_cells().setValue(2);
    search_->vscr_cells().setValue(1);
    EXPECT_EQ(search_->panCells(0).caption(), QStringLiteral("Alpha"));
    EXPECT_EQ(search_->panCells(2).caption(), QStringLiteral("Gamma"));
    EXPECT_FALSE(search_->panCells(3).isVisibleTo(search_));
    EXPECT_FALSE(search_->panCells(4).isVisibleTo(search_));

    list.item(1)->setSelected(true);
    list.item(3)->setSelected(true);
    EXPECT_EQ(s.TaggedCount, 2);
    EXPECT_EQ(s.KeywordTable[1].Tagged, 1);
    EXPECT_EQ(s.KeywordTable[2].Tagged, 0);

    search_->field(0).setText(QStringLiteral("A*"));
    search_->field(1).setText(QStringLiteral("B*"));
    search_->Option1(1).setChecked(true);
    QTest::mouseClick(&search_->OK_CMD(), Qt::LeftButton);
    EXPECT_EQ(
        s.IndexSearchSQL,
        QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE 'A*' OR Field2 LIKE 'B*') AND "
                       "(Cells LIKE '*@11@*' OR Cells LIKE '*@13@*')"));
    // The hidden-record condition the archive window adds covers the group.
    EXPECT_TRUE(lastRun().contains(
        QStringLiteral("(Cells LIKE '*@11@*' OR Cells LIKE '*@13@*')) AND (LEFT(Note,1)")));

    list.item(0)->setSelected(true); // "none" together with the cells
    EXPECT_EQ(s.TaggedCount, 0);
    EXPECT_EQ(s.KeywordTable[1].Tagged, 0);
    EXPECT_EQ(s.KeywordTable[3].Tagged, 0);
    EXPECT_FALSE(list.item(1)->isSelected());
    EXPECT_TRUE(list.item(0)->isSelected());
    store_->CellsInUse = false;
}

} // namespace
} // namespace tvx::windows

namespace tvx::windows {
namespace {

// Beside the archive window's stand-ins: what the search window asks of the
// archive window's keyword cells.
class SearchWindowCellsTest : public test::ArchiveWindowTest {};

TEST_F(SearchWindowCellsTest, TaggingACellHasTheArchiveWindowShowTheTagCount) {
    services::ProgramState& s = services::programState();
    demo::DemoOptions options = smallOptions();
    openProgramArchive(options);
    store_->CellsInUse = true;
    s.KeywordTable.resize(1);
    for (int k = 0; k < 2; ++k) {
        services::KeywordEntry cell;
        cell.Type = 2;
        cell.Position = 11 + k;
        cell.Text = QStringLiteral("Cell %1").arg(k);
        s.KeywordTable.push_back(cell);
    }
    s.KeywordCount = 2;
    registerSearchWindow(*store_);
    auto* search = qobject_cast<frm_Search*>(commands::loadWindow(commands::kSearchWindow));
    ASSERT_NE(search, nullptr);
    QListWidget& list = search->lst_Cells();
    list.addItems(
        {QStringLiteral(" *** None ***"), QStringLiteral("Cell 0"), QStringLiteral("Cell 1")});
    list.item(1)->setSelected(true);
    EXPECT_EQ(s.TaggedCount, 1);
    EXPECT_GE(archive_->cellStats, 1);
    EXPECT_GE(archive_->cellsColoured, 5);
    // The search goes to the archive window as the query value, the text of
    // which is kept for the program.
    QTest::mouseClick(&search->OK_CMD(), Qt::LeftButton);
    ASSERT_EQ(archive_->searches.size(), 1u);
    EXPECT_EQ(archive_->searches.back().sql(), s.IndexSearchSQL);
    EXPECT_EQ(archive_->searches.back().kind(), search::Query::Kind::Index);
}

} // namespace
} // namespace tvx::windows
