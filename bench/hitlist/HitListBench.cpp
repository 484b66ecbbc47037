// Scrolling the hit list of the large demo archive from its first row to its
// last in pages of 50 rows, as the grid asks its model for them and paints
// every cell, against reading the same rows with the best hand-written
// SQLite query (keyset paging on the sort key, 50 rows a statement). The
// ratio ours / SQLite is printed at the end (goal <= 2); the model's memory
// is reported as the batches of rows it holds (flat: at most a few).
//
// TVX_BENCH_RECORDS sets the size of the archive (default 1,000,000).

#include "bench/common/RatioReporter.h"
#include "search/HitListData.h"
#include "search/HitListModel.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/DemoArchive.h"

#include "platform/dao/internal/SqlFunctions.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using namespace tvx;

constexpr int kPageRows = 50;

const char* kHitListQuery = "SELECT * FROM Search WHERE (Field1 LIKE '*') AND "
                            "(Left(Note,1) <> 'X' OR Note IS NULL) ORDER BY Field1 ASC, Connect";
const char* kFirstPage =
    "SELECT * FROM Search WHERE Field1 IS NOT NULL AND (substr(Note,1,1) <> 'X' OR Note IS NULL) "
    "ORDER BY Field1, Connect LIMIT 50";
const char* kNextPage =
    "SELECT * FROM Search WHERE Field1 IS NOT NULL AND (substr(Note,1,1) <> 'X' OR Note IS NULL) "
    "AND (Field1 > ?1 OR (Field1 = ?1 AND Connect > ?2)) ORDER BY Field1, Connect LIMIT 50";

std::unique_ptr<QTemporaryDir> workDir;
std::string database;
long long expectedRows = 0;

int records() {
    const QByteArray v = qgetenv("TVX_BENCH_RECORDS");
    return v.isEmpty() ? 1'000'000 : v.toInt();
}

void scrollOurs(benchmark::State& state) {
    dao::Database db = dao::Database::Open(database);
    std::size_t bytes = 0;
    std::size_t mostBatches = 0;
    long long rows = 0;
    for (auto _ : state) {
        search::HitListData data;
        data.SetDatabase(db);
        search::HitListModel model(data, false);
        data.SetRecordSource(QString::fromLatin1(kHitListQuery));
        data.Refresh();
        int shown = 0;
        while (model.canFetchMore({})) {
            model.fetchMore({});
            // The grid paints the page that came in.
            for (; shown < model.rowCount(); ++shown) {
                for (int c = 0; c < model.columnCount(); ++c) {
                    bytes += static_cast<std::size_t>(model.cellText(shown, c).size());
                }
            }
            mostBatches = std::max(mostBatches, model.batchesHeld());
        }
        rows = model.rowCount();
    }
    if (rows != expectedRows) {
        state.SkipWithError("the hit list did not reach its last row");
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["batches_held"] = static_cast<double>(mostBatches);
    benchmark::DoNotOptimize(bytes);
}

void scrollSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::internal::registerArchiveFunctions(db); // the file's text order
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(db, kFirstPage, -1, &first, nullptr);
    sqlite3_prepare_v2(db, kNextPage, -1, &next, nullptr);
    std::size_t bytes = 0;
    long long rows = 0;
    for (auto _ : state) {
        rows = 0;
        std::string lastField1;
        long long lastConnect = 0;
        sqlite3_stmt* page = first;
        int connectColumn = -1;
        for (int c = 0; c < sqlite3_column_count(first); ++c) {
            if (std::string(sqlite3_column_name(first, c)) == "Connect") {
                connectColumn = c;
            }
        }
        while (true) {
            int inPage = 0;
            while (sqlite3_step(page) == SQLITE_ROW) {
                ++inPage;
                const int columns = sqlite3_column_count(page);
                for (int c = 0; c < columns; ++c) {
                    const unsigned char* text = sqlite3_column_text(page, c);
                    bytes += text != nullptr
                                 ? static_cast<std::size_t>(sqlite3_column_bytes(page, c))
                                 : 0;
                }
                lastField1 = reinterpret_cast<const char*>(sqlite3_column_text(page, 0));
                lastConnect = sqlite3_column_int64(page, connectColumn);
            }
            sqlite3_reset(page);
            rows += inPage;
            if (inPage < kPageRows) {
                break;
            }
            page = next;
            sqlite3_bind_text(next, 1, lastField1.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(next, 2, lastConnect);
        }
    }
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    sqlite3_close(db);
    if (rows != expectedRows) {
        state.SkipWithError("the keyset query did not reach the last row");
    }
    state.counters["rows"] = static_cast<double>(rows);
    benchmark::DoNotOptimize(bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", QFile::encodeName(workDir->path()));
    services::ProgramState& s = services::programState();
    s.UserName = "Guest";
    s.ShowTextNumbers = true;
    s.ExeNameText = "Torvanex2000 ";
    s.LongVersionText = "v5.0.265";

    demo::LargeOptions o;
    o.root = workDir->path();
    o.records = records();
    std::fprintf(stderr, "building %d records ...\n", o.records);
    const demo::DemoResult made = demo::buildLargeArchive(o);
    database = (made.folder + "/QBXDATA.mdb").toStdString();
    {
        dao::Database db = dao::Database::Open(database);
        dao::Recordset all = db.OpenRecordset(kHitListQuery);
        expectedRows = all.RecordCount();
    }

    benchmark::RegisterBenchmark("ScrollHitList/ours", scrollOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("ScrollHitList/sqlite", scrollSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter("sqlite", bench::RatioReporter::Clock::Real,
                                  bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("scrolling the whole hit list: ours / hand-written SQLite (goal <= 2)");
    benchmark::Shutdown();
    return 0;
}
