// Scrolling the hit list of the large demo archive from its first row to its
// last in pages of 50 rows, as the grid asks its model for them and paints
// every cell, against one hand-written SQLite statement that reads the same
// rows in the same order from first to last and writes the same cell texts
// the grid shows (the row's place, texts, numbers, dates in the user's
// format): what the user sees of each row is the same on both sides, and
// both sides must count the same characters. The ratio ours / SQLite is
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
#include "platform/vbrt/OleDate.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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
// Characters of the cell texts each side wrote: the same work shows as the
// same count.
std::size_t oursChars = 0;
std::size_t peerChars = 0;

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
    oursChars = bytes / static_cast<std::size_t>(state.iterations());
    if (rows != expectedRows) {
        state.SkipWithError("the hit list did not reach its last row");
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["batches_held"] = static_cast<double>(mostBatches);
    state.counters["resident_growth_MB"] = static_cast<double>(most - before) / 1024.0;
    benchmark::DoNotOptimize(bytes);
}

// What a hand-written grid writes for a column of the hit list, found by the
// result column's name.
enum class PeerCell { Text, Number, Date, DayNumber };

struct PeerColumn {
    int column = -1; // -1: a column of the grid no result column fills
    PeerCell kind = PeerCell::Text;
};

std::vector<PeerColumn> peerColumns(sqlite3_stmt* stmt) {
    auto find = [&](const char* name) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (strcasecmp(sqlite3_column_name(stmt, c), name) == 0) {
                return c;
            }
        }
        return -1;
    };
    // The grid's columns after its row number, in the grid's order.
    const std::pair<const char*, PeerCell> shown[] = {
        {"Field1", PeerCell::Text},
        {"Field2", PeerCell::Text},
        {"Field3", PeerCell::Text},
        {"Field4", PeerCell::Text},
        {"Field5", PeerCell::Text},
        {"Pages", PeerCell::Number},
        {"Note", PeerCell::Text},
        {"Hits", PeerCell::Number},
        {"Disknumber", PeerCell::Number},
        {"Crypt", PeerCell::Text},
        {"Disknumber", PeerCell::Number},
        {"UserName", PeerCell::Text},
        {"ScanDateTime", PeerCell::Date},
        {"Changer", PeerCell::Text},
        {"LastChangeDateTime", PeerCell::Date},
        {"ScanDateTime", PeerCell::DayNumber},
        {"LastChangeDateTime", PeerCell::DayNumber},
        {"Crypt", PeerCell::Text},
    };
    std::vector<PeerColumn> out;
    for (const auto& [name, kind] : shown) {
        out.push_back({find(name), kind});
    }
    return out;
}

void scrollSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::internal::registerArchiveFunctions(db, nullptr); // the file's text order
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, kAllRows, -1, &all, nullptr);
    const std::vector<PeerColumn> columns = peerColumns(all);
    std::size_t chars = 0;
    long long rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(all) == SQLITE_ROW) {
            ++rows;
            chars += static_cast<std::size_t>(QString::number(rows).size());
            for (const PeerColumn& c : columns) {
                if (c.column < 0 || sqlite3_column_type(all, c.column) == SQLITE_NULL) {
                    continue;
                }
                QString text;
                switch (c.kind) {
                case PeerCell::Text:
                    text = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(all, c.column)),
                        sqlite3_column_bytes(all, c.column));
                    break;
                case PeerCell::Number:
                    text = QString::number(sqlite3_column_int64(all, c.column));
                    break;
                case PeerCell::Date:
                    text = vbrt::GeneralDate(sqlite3_column_double(all, c.column));
                    break;
                case PeerCell::DayNumber:
                    text = QString::number(sqlite3_column_double(all, c.column), 'g', 15);
                    break;
                }
                chars += static_cast<std::size_t>(text.size());
            }
        }
        sqlite3_reset(all);
    }
    sqlite3_finalize(all);
    sqlite3_close(db);
    peerChars = chars / static_cast<std::size_t>(state.iterations());
    if (rows != expectedRows) {
        state.SkipWithError("the statement did not reach the last row");
    }
    state.counters["rows"] = static_cast<double>(rows);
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
    if (oursChars != 0 && peerChars != 0 && oursChars != peerChars) {
        std::fprintf(stderr,
                     "the two sides wrote different cell texts: %zu against %zu characters\n",
                     oursChars, peerChars);
        return 1;
    }
    return reporter.anyFailed() ? 1 : 0;
}
