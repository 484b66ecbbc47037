// Scrolling the hit list of the large demo archive from its first row to its
// last in pages of 50 rows, as the grid asks its model for them and paints
// every cell, against one hand-written SQLite statement that reads the same
// rows in the same order from first to last. The ratio ours / SQLite is
// printed at the end by real and by CPU time (goal <= 1.3); memory stays
// flat: the model holds a few batches of rows (batches_held) and the
// process's resident memory grows by a few megabytes (resident_growth_MB) whatever the
// row count.
//
// TVX_BENCH_RECORDS sets the size of the archive (default 1,000,000; a
// smoke run, TVX_BENCH_SMOKE, takes 2,000); TVX_BENCH_ARCHIVES keeps the
// archive between runs.

#include "bench/common/BenchSize.h"
#include "bench/common/CachedArchive.h"
#include "bench/common/MedianRuns.h"
#include "bench/common/RatioReporter.h"
#include "search/HitListData.h"
#include "search/HitListModel.h"
#include "services/state/ProgramState.h"

#include "platform/dao/internal/SqlFunctions.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

using namespace tvx;

const char* kHitListQuery = "SELECT * FROM Search WHERE (Field1 LIKE '*') AND "
                            "(Left(Note,1) <> 'X' OR Note IS NULL) ORDER BY Field1 ASC, Connect";
const char* kAllRows =
    "SELECT * FROM Search WHERE Field1 IS NOT NULL AND (substr(Note,1,1) <> 'X' OR Note IS NULL) "
    "ORDER BY Field1, Connect";

std::unique_ptr<QTemporaryDir> workDir;
std::string database;
long long expectedRows = 0;

// The process's resident memory now.
long residentKilobytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void scrollOurs(benchmark::State& state) {
    dao::Database db = dao::Database::Open(database);
    std::size_t bytes = 0;
    std::size_t mostBatches = 0;
    long long rows = 0;
    const long before = residentKilobytes();
    long most = before;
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
            if (shown % 100'000 < search::HitListModel::kBatchRows) {
                most = std::max(most, residentKilobytes());
            }
        }
        rows = model.rowCount();
    }
    if (rows != expectedRows) {
        state.SkipWithError("the hit list did not reach its last row");
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["batches_held"] = static_cast<double>(mostBatches);
    state.counters["resident_growth_MB"] = static_cast<double>(most - before) / 1024.0;
    benchmark::DoNotOptimize(bytes);
}

void scrollSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::internal::registerArchiveFunctions(db); // the file's text order
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, kAllRows, -1, &all, nullptr);
    std::size_t bytes = 0;
    long long rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(all) == SQLITE_ROW) {
            ++rows;
            const int columns = sqlite3_column_count(all);
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(all, c);
                bytes +=
                    text != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(all, c)) : 0;
            }
        }
        sqlite3_reset(all);
    }
    sqlite3_finalize(all);
    sqlite3_close(db);
    if (rows != expectedRows) {
        state.SkipWithError("the statement did not reach the last row");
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
    o.records = bench::benchRecords(1'000'000, 2'000);
    const demo::DemoResult made = bench::cachedLargeArchive(o, workDir->path());
    database = (made.folder + "/QBXDATA.mdb").toStdString();
    {
        dao::Database db = dao::Database::Open(database);
        dao::Recordset all = db.OpenRecordset(kHitListQuery);
        expectedRows = all.RecordCount();
    }

    benchmark::RegisterBenchmark("ScrollHitList/ours", scrollOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("ScrollHitList/sqlite", scrollSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    bench::MedianRuns median(argc, argv);
    benchmark::Initialize(median.argc(), median.argv());
    bench::RatioReporter reporter("sqlite", bench::RatioReporter::Clock::Real,
                                  bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("scrolling the whole hit list: ours / one hand-written SQLite statement "
                         "(goal <= 1.3)",
                         true);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
