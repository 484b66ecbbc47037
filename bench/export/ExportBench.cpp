// Exporting the hit list against SQLite: the hit list of the large demo
// archive (every record a guest sees, in Field1 order) written to a file
// by the hit list's export, the cells of the grid's shown columns (the five
// index fields and the pages) in quotes and commas; against the same rows
// read by a hand-written SQLite statement and written with the same quotes
// through a buffered stdio file. The ratio ours / SQLite is printed at the
// end (goal <= 1.5), and how far the process's peak memory grew while ours
// ran (flat: a few megabytes, whatever the row count).
//
// TVX_BENCH_RECORDS sets the size of the archive (default 1,000,000; a
// smoke run, TVX_BENCH_SMOKE, takes 5,000).

#include "bench/common/RatioReporter.h"
#include "bench/common/RawArchive.h"
#include "search/HitListColumns.h"
#include "search/HitListData.h"
#include "search/HitListExport.h"
#include "search/HitListOrder.h"
#include "search/Query.h"
#include "tools/demo-archive/DemoArchive.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

using namespace tvx;

std::unique_ptr<QTemporaryDir> workDir;
long long expectedRows = 0;

int records() {
    const QByteArray v = qgetenv("TVX_BENCH_RECORDS");
    if (!v.isEmpty()) {
        return v.toInt();
    }
    return qEnvironmentVariableIsSet("TVX_BENCH_SMOKE") ? 5'000 : 1'000'000;
}

const demo::DemoResult& largeArchive() {
    static demo::DemoResult a = [] {
        demo::LargeOptions o;
        o.root = workDir->path();
        o.records = records();
        return demo::buildLargeArchive(o);
    }();
    return a;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void exportOurs(benchmark::State& state) {
    const demo::DemoResult& a = largeArchive();
    dao::Database db = dao::Database::Open((a.folder + "/QBXDATA.mdb").toStdString());
    search::HitListData data;
    data.SetDatabase(db);
    // The hit list of every record, as the search button runs it for a guest.
    data.SetRecordSource(
        search::Query::listAll().hideHiddenRecords().orderBy(search::sortOrder(0, false)).sql());
    data.Refresh();
    const std::vector<search::ColumnSpec> all = search::hitlistColumns(false);
    const std::vector<search::ColumnSpec> shown(all.begin() + search::Field1Column,
                                                all.begin() + search::PagesColumn + 1);
    const QString path = workDir->path() + QStringLiteral("/ours.txt");
    const long before = peakKilobytes();
    long long rows = 0;
    for (auto _ : state) {
        const search::HitListFileExport out = search::exportHitListToFile(
            {search::forwardRowsOf(data, data.codePage()), shown, data.codePage(), {}}, path);
        if (!out.written) {
            state.SkipWithError(out.error.toStdString().c_str());
            break;
        }
        rows = out.rows;
    }
    if (rows != expectedRows) {
        state.SkipWithError("the file does not hold every row");
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_growth_MB"] = static_cast<double>(peakKilobytes() - before) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1048576.0;
}

void exportSqlite(benchmark::State& state) {
    const demo::DemoResult& a = largeArchive();
    sqlite3* db = bench::openRawArchive(a.folder + "/QBXDATA.mdb");
    const char* sql = "SELECT Field1, Field2, Field3, Field4, Field5, Pages FROM Search WHERE "
                      "(substr(Note, 1, 1) <> 'X' OR Note IS NULL) ORDER BY Field1, Connect";
    const std::string path = (workDir->path() + QStringLiteral("/sqlite.txt")).toStdString();
    long long rows = 0;
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::fputc('"', out);
            for (int c = 0; c < 6; ++c) {
                if (c > 0) {
                    std::fwrite("\",\"", 1, 3, out);
                }
                const auto* text = sqlite3_column_text(st, c);
                std::fwrite(text, 1, static_cast<std::size_t>(sqlite3_column_bytes(st, c)), out);
            }
            std::fwrite("\"\r\n", 1, 3, out);
            ++rows;
        }
        sqlite3_finalize(st);
        std::fclose(out);
    }
    expectedRows = rows;
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    // The hand-written side first: it counts the rows ours must write.
    benchmark::RegisterBenchmark("ExportHitList/sqlite", exportSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("ExportHitList/ours", exportOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter("sqlite", tvx::bench::RatioReporter::Clock::Real,
                                       tvx::bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("our time / hand-written SQLite time");
    benchmark::Shutdown();
    workDir.reset();
    return reporter.anyFailed() ? 1 : 0;
}
