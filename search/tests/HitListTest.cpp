// The hit list as one owner over a demo archive: a query runs into a list
// and its first record becomes current; moves stop at either end and are
// announced once, with who made them; a record written through another
// cursor keeps its row, so the next record is the one that followed it;
// the query runs again on the same record; the two lists keep their own
// queries; a client's statement is sorted another way in its tree.

#include "search/HitList.h"

#include "search/HitListOrder.h"

#include "testsupport/StoreTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace tvx::search {
namespace {

class HitListTest : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions options = smallOptions();
        options.records = 120;
        options.maxPages = 2;
        options.colourEvery = 0;
        options.keywords = false;
        ASSERT_EQ(open(makeArchive(options).archivePath), 1);
        list_.openOn(HitList::kNormal, store_->ArchiveDatabase);
        list_.openOn(HitList::kPersonal, store_->ArchiveDatabase);
    }
    static Query byField1() { return Query::listAll().orderBy(sortOrder(0, false)); }
    // The Connect of every row, in the order the list read them.
    std::vector<std::int32_t> order() {
        HitListModel& rows = list_.rows(list_.active());
        rows.fetchUpTo(std::numeric_limits<int>::max() - 1);
        dao::Recordset rs = list_.data().Clone();
        std::vector<std::int32_t> connects;
        for (int r = 0; r < rows.rowCount(); ++r) {
            rs.SetBookmark(rows.bookmarkOfRow(r));
            connects.push_back(rs.Value("Connect").toLong());
        }
        return connects;
    }

    HitList list_{*store_};
    QObject grid_;
    QObject archiveWindow_;
};

TEST_F(HitListTest, MovesAreAnnouncedOnceWithTheirOriginAndStopAtTheEnds) {
    QSignalSpy moved(&list_, &HitList::currentChanged);
    list_.run(byField1(), &archiveWindow_);
    const std::vector<std::int32_t> rows = order();
    ASSERT_EQ(rows.size(), 120u);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.takeFirst().at(0).value<std::int32_t>(), rows[0]);
    EXPECT_EQ(list_.current(), rows[0]);
    EXPECT_EQ(list_.field("Connect").toLong(), rows[0]);

    EXPECT_EQ(list_.previous(&grid_), HitList::Step::AtStart);
    EXPECT_EQ(moved.count(), 0); // nothing moved, nothing said
    EXPECT_EQ(list_.next(&grid_), HitList::Step::Moved);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first().at(1).value<const QObject*>(), &grid_);
    EXPECT_EQ(list_.current(), rows[1]);
    EXPECT_EQ(list_.selectRow(1, &grid_), HitList::Step::Stayed);

    // The last row of the query, not of the rows read so far.
    EXPECT_EQ(list_.last(), HitList::Step::Moved);
    EXPECT_EQ(list_.currentRow(), 119);
    EXPECT_EQ(list_.current(), rows.back());
    EXPECT_EQ(list_.next(), HitList::Step::AtEnd);
    EXPECT_EQ(list_.current(), rows.back());
    EXPECT_EQ(list_.select(rows[40]), HitList::Step::Moved);
    EXPECT_EQ(list_.currentRow(), 40);
    EXPECT_EQ(list_.first(), HitList::Step::Moved);
    EXPECT_EQ(list_.current(), rows[0]);
}

// A record written through another cursor (the store's) keeps its row: in
// a list sorted by the field written, the record after it is still the one
// that followed it, and every row is met once.
TEST_F(HitListTest, AWrittenRecordKeepsItsRowAndTheNextIsTheOneThatFollowedIt) {
    list_.run(byField1());
    const std::vector<std::int32_t> rows = order();
    std::vector<std::int32_t> visited;
    for (int i = 0; i < 6; ++i) {
        const std::int32_t connect = list_.current();
        visited.push_back(connect);
        store_->ArchiveDatabase.Execute("UPDATE Search SET Field1 = 'Zzz " + std::to_string(i) +
                                        "' WHERE Connect = " + std::to_string(connect));
        list_.rowSaved(connect);
        EXPECT_EQ(list_.rows(0).cellText(i, 1), QStringLiteral("Zzz %1").arg(i));
        EXPECT_EQ(list_.field("Field1").toText(), "Zzz " + std::to_string(i));
        ASSERT_EQ(list_.next(), HitList::Step::Moved);
    }
    EXPECT_EQ(visited, std::vector<std::int32_t>(rows.begin(), rows.begin() + 6));

    // Run again, the list reads the new order; it stays on the record.
    const std::int32_t here = list_.current();
    QSignalSpy moved(&list_, &HitList::currentChanged);
    list_.requery(&grid_);
    EXPECT_EQ(list_.current(), here);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(order().back(), rows[5]); // "Zzz 5" sorts last now
}

TEST_F(HitListTest, EachListKeepsItsQueryAndAClientsStatementSortsInItsTree) {
    list_.run(
        Query(Query::Kind::Index)
            .where(Condition::compare("Connect", Condition::Compare::LessOrEqual, Literal(10))));
    list_.setActive(HitList::kPersonal);
    EXPECT_FALSE(list_.query());
    EXPECT_FALSE(list_.hasRows());
    // A client's statement reads the rows of its level through the view,
    // which the list sets up on its connection, in a sort too; it reads back
    // as it was sent, in the list's order.
    list_.run(Query::clientStatement(
        QStringLiteral("SELECT * FROM Search WHERE Connect > 115"),
        QStringLiteral("SELECT * FROM tvx_visible_search AS Search WHERE Connect > 115"),
        kHiddenRecordLevel));
    EXPECT_EQ(list_.count(HitList::kPersonal), 4); // record 120 is hidden
    ASSERT_TRUE(list_.sort(Order({{QStringLiteral("Connect"), Order::Direction::Descending}})));
    EXPECT_EQ(order(), (std::vector<std::int32_t>{119, 118, 117, 116}));
    EXPECT_EQ(list_.query()->kind(), Query::Kind::Client);
    EXPECT_EQ(list_.query()->sentText(),
              QStringLiteral("SELECT * FROM Search WHERE Connect > 115"));
    EXPECT_EQ(
        list_.query()->clientText(),
        QStringLiteral("SELECT * FROM [Search] WHERE ([Connect] > 115) ORDER BY [Connect] DESC"));

    QSignalSpy moved(&list_, &HitList::currentChanged);
    list_.setActive(HitList::kNormal, &grid_);
    ASSERT_EQ(moved.count(), 1); // the normal list's record is announced
    EXPECT_EQ(list_.count(HitList::kNormal), 10);
    EXPECT_EQ(list_.query()->kind(), Query::Kind::Index);

    // A query the engine refuses leaves the list without rows and says so.
    EXPECT_THROW(list_.run(Query::statement(QStringLiteral("SELECT * FROM NoSuchTable"))),
                 errors::NumberedError);
    EXPECT_FALSE(list_.hasRows());
    EXPECT_EQ(list_.current(), 0);
    list_.close();
    EXPECT_FALSE(list_.hasRows(HitList::kPersonal));
    EXPECT_FALSE(list_.query(HitList::kPersonal));
}

} // namespace
} // namespace tvx::search
