// The hit list's model over a demo archive: rows come in batches as the
// grid asks, in the query's order, the row count of the status line counts
// the whole result, memory holds only a few batches, a row written through
// the data source shows its new values, and the data source announces its
// moves.

#include "search/HitListModel.h"

#include "archive/config/LibraryConfig.h"
#include "search/HitListOrder.h"
#include "tools/demo-archive/ArchiveSchema.h"

#include "platform/codepage/QtCodePage.h"
#include "testsupport/StoreTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string_view>

namespace tvx::search {
namespace {

class HitListModelTest : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions options = smallOptions();
        options.records = 430;
        options.maxPages = 1;
        options.colourEvery = 0;
        options.keywords = false;
        ASSERT_EQ(open(makeArchive(options).archivePath), 1);
        data_.SetDatabase(store_->database());
    }

    void run(const QString& sql) {
        data_.SetRecordSource(sql);
        data_.Refresh();
    }

    HitListData data_;
};

TEST_F(HitListModelTest, RowsComeInBatchesInTheQueryOrder) {
    HitListModel model(data_, false);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));

    run(QStringLiteral("SELECT * FROM Search WHERE Pages > 0") +
        sortOrder(sortColumnOfGridColumn(3), true).sql()); // Field3 descending
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), HitListModel::kBatchRows);
    EXPECT_EQ(data_.RecordCount(), 430); // the whole result, not what was read

    while (model.canFetchMore({})) {
        model.fetchMore({});
    }
    ASSERT_EQ(model.rowCount(), 430);
    EXPECT_LE(model.batchesHeld(), static_cast<std::size_t>(HitListModel::kKeptBatches));

    // The same order as the engine gives, row numbers from 1; rows let go
    // are read again when shown.
    QStringList expected;
    dao::Recordset all = store_->database().OpenRecordset(
        codepage::fromQString(data_.RecordSource(), 1252), dao::RecordsetType::Snapshot);
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
        expected << codepage::toQString(all.Value("Field3").toText(), 1252);
    }
    for (int i = 1; i < expected.size(); ++i) {
        if (!expected.at(i).isEmpty()) {
            EXPECT_GE(expected.at(i - 1).compare(expected.at(i), Qt::CaseInsensitive), 0);
        }
    }
    ASSERT_EQ(expected.size(), 430);
    for (int row : {0, 1, 49, 50, 51, 200, 429}) {
        EXPECT_EQ(model.cellText(row, 3), expected.at(row)) << row;
        EXPECT_EQ(model.cellText(row, RowNumberColumn), QString::number(row + 1));
    }
    EXPECT_LE(model.batchesHeld(), static_cast<std::size_t>(HitListModel::kKeptBatches));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), expected.at(0));
}

TEST_F(HitListModelTest, BookmarksFindTheirRowsAndWritesShowAtOnce) {
    HitListModel model(data_, false);
    run(QStringLiteral("SELECT * FROM Search ORDER BY Connect"));
    QSignalSpy moved(&data_, &HitListData::repositioned);
    data_.MoveLast(); // far beyond what the grid has read
    EXPECT_EQ(moved.count(), 1);
    const int last = model.rowOfBookmark(data_.Bookmark());
    EXPECT_EQ(last, 429);
    EXPECT_EQ(model.bookmarkOfRow(last), data_.Bookmark());

    QSignalSpy changed(&model, &HitListModel::dataChanged);
    data_.Edit();
    data_.SetField("Field1", dao::Variant::text("Renamed customer"));
    data_.Update();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.cellText(last, 1), QStringLiteral("Renamed customer"));
    EXPECT_EQ(model.rowCount(), 430);

    // A query without rows gives an empty grid; no result at all too.
    run(QStringLiteral("SELECT * FROM Search WHERE Field1 = 'no such customer'"));
    EXPECT_EQ(model.rowCount(), 0);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
    run(QString());
    EXPECT_FALSE(data_.HasRecordset());
    EXPECT_EQ(data_.RecordCount(), 0);
}

// The grid's first rows are the rows the data source read when the search
// ran: showing them runs no statement on the archive's records again.
TEST_F(HitListModelTest, TheGridShowsTheRowsTheSearchReadWithoutReadingThemAgain) {
    HitListModel model(data_, false);
    run(QStringLiteral("SELECT * FROM Search WHERE Pages > 0 ORDER BY Field1, Connect"));
    int statements = 0;
    sqlite3_trace_v2(
        store_->database().NativeHandle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* counted, void* stmt, void*) {
            const std::string_view sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql.find("FROM \"Search\"") != std::string_view::npos) {
                ++*static_cast<int*>(counted);
            }
            return 0;
        },
        &statements);
    model.fetchMore({});
    ASSERT_EQ(model.rowCount(), HitListModel::kBatchRows);
    QString first;
    for (int row = 0; row < model.rowCount(); ++row) {
        first += model.cellText(row, 1);
    }
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(model.bookmarkOfRow(0), data_.Bookmark()); // the source's current row
    model.fetchMore({}); // past what the search read: now the grid reads
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(model.rowCount(), 2 * HitListModel::kBatchRows);
    sqlite3_trace_v2(store_->database().NativeHandle(), 0, nullptr, nullptr);
    EXPECT_FALSE(first.isEmpty());
}

// The whole count comes from a thread of its own, is kept for the query on
// the unchanged archive, and a new search drops the count still running.
TEST_F(HitListModelTest, CountsComeFromAnotherThreadAndHoldWhileTheArchiveStays) {
    const QString all = QStringLiteral("SELECT * FROM Search ORDER BY Field1, Connect");
    const QString some =
        QStringLiteral("SELECT * FROM Search WHERE Connect > 100 ORDER BY Connect");
    QSignalSpy known(&data_, &HitListData::recordCountKnown);
    run(all);
    EXPECT_FALSE(data_.KnownRecordCount());
    data_.CountInBackground();
    data_.CountInBackground(); // once for a result
    ASSERT_TRUE(known.wait(5000));
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(430));

    // A newer search while a count runs: only the newer one's arrives.
    run(all);
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(430)); // kept
    run(some);
    EXPECT_FALSE(data_.KnownRecordCount());
    data_.CountInBackground();
    run(all);
    run(some);
    data_.CountInBackground();
    known.clear();
    ASSERT_TRUE(known.wait(5000));
    EXPECT_FALSE(known.wait(200));
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(330));

    // A write to the archive, or a new change marker, and it is counted anew.
    const QString folder = QFileInfo(data_.DatabaseName()).absolutePath();
    data_.Database().Execute("DELETE FROM Search WHERE Connect = 430");
    run(some);
    EXPECT_FALSE(data_.KnownRecordCount());
    EXPECT_EQ(data_.RecordCount(), 329); // counted here when asked
    run(some);
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(329));
    QFile marker(folder + QStringLiteral("/changed.ver"));
    for (const QString& old : QDir(folder).entryList({QStringLiteral("*.ver")})) {
        QFile::remove(folder + u'/' + old);
    }
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    run(some);
    EXPECT_FALSE(data_.KnownRecordCount());
}

// The same search run again while its count is on its way: the count goes
// on for the new result and is not started a second time. Once the archive
// changed, the count on its way no longer holds and never arrives.
TEST_F(HitListModelTest, TheSameSearchAgainKeepsTheCountOnItsWay) {
    QSignalSpy known(&data_, &HitListData::recordCountKnown);
    const QString all = QStringLiteral("SELECT * FROM Search ORDER BY Field1, Connect");
    run(all);
    data_.CountInBackground();
    run(all);
    data_.Requery();
    run(all);
    EXPECT_FALSE(data_.KnownRecordCount());
    ASSERT_TRUE(known.wait(5000)); // without being asked again
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(430));

    const QString some =
        QStringLiteral("SELECT * FROM Search WHERE Connect > 100 ORDER BY Connect");
    known.clear();
    run(some);
    data_.CountInBackground();
    run(some);
    data_.CountInBackground(); // on its way already
    ASSERT_TRUE(known.wait(5000));
    EXPECT_FALSE(known.wait(200)); // one count, one arrival
    EXPECT_EQ(known.count(), 1);
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(330));

    const QString fewer =
        QStringLiteral("SELECT * FROM Search WHERE Connect > 200 ORDER BY Connect");
    known.clear();
    run(fewer);
    data_.CountInBackground();
    data_.Database().Execute("DELETE FROM Search WHERE Connect = 430");
    run(fewer);
    EXPECT_FALSE(known.wait(300));
    EXPECT_FALSE(data_.KnownRecordCount());
    data_.CountInBackground();
    ASSERT_TRUE(known.wait(5000));
    EXPECT_EQ(data_.KnownRecordCount(), std::optional<std::int32_t>(229));
}

TEST_F(HitListModelTest, ComputedColumnsShowDatesAndDayNumbers) {
    HitListModel model(data_, false);
    run(QStringLiteral("SELECT * FROM Search ORDER BY Connect"));
    model.fetchMore({});
    const dao::Variant scanned = model.value(0, ScannedOnColumn);
    ASSERT_FALSE(scanned.isNull());
    const QString day = model.cellText(0, ScanDayColumn);
    EXPECT_DOUBLE_EQ(day.toDouble(), scanned.toDouble());
    EXPECT_FALSE(model.cellText(0, ScannedOnColumn).isEmpty());
    EXPECT_NE(model.cellText(0, ScannedOnColumn), day);
    EXPECT_TRUE(model.cellText(0, FolderNameColumn).isEmpty()); // no Crypt outside a library
}

} // namespace
} // namespace tvx::search

namespace tvx::search {
namespace {

// In a library the media id shows the disk number with five digits and the
// folder column the name of the member the row came from.
TEST_F(HitListModelTest, LibraryRowsShowTheirMediaAndFolder) {
    demo::SchemaOptions schema;
    schema.library = true;
    dao::Database library = demo::createArchiveDatabase(dir_.path() / "QBXGDATA.mdb", schema);
    library.Execute("INSERT INTO Search (Field1, Pages, DiskNumber, Crypt) VALUES ('A', 1, 42, "
                    "'NORTH001')");
    library.Execute("INSERT INTO Search (Field1, Pages, DiskNumber, Crypt) VALUES ('B', 1, 7, "
                    "'GONE0001')");
    std::vector<archive::LibraryMemberConfig>& members = archive::LibraryMembers();
    const std::vector<archive::LibraryMemberConfig> saved = members;
    members.clear();
    archive::LibraryMemberConfig north;
    north.displayName = QStringLiteral("North office");
    north.memberId = QStringLiteral("NORTH001");
    members.push_back(north);

    HitListData data;
    data.SetDatabase(library);
    HitListModel model(data, false);
    data.SetRecordSource(QStringLiteral("SELECT * FROM Search ORDER BY Field1"));
    data.Refresh();
    model.fetchMore({});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.cellText(0, MediaIdColumn), QStringLiteral("00042"));
    EXPECT_EQ(model.cellText(0, FolderNameColumn), QStringLiteral("North office"));
    EXPECT_TRUE(model.cellText(1, FolderNameColumn).isEmpty()); // no member with that id
    members = saved;
}

} // namespace
} // namespace tvx::search
