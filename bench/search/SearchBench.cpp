// The search road against SQLite: pressing the archive window's Search
// button until the hit list's first 50 rows and the first record's fields
// are there (offscreen), against a hand-written query that reads the same
// 50 rows and the first record's page rows. The ratio is printed at the end.
//
// TVX_BENCH_RECORDS sets the size of the large archive (default 1,000,000).

#include "archive/store/ArchiveStore.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/RawArchive.h"
#include "commands/WindowNames.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/DemoArchive.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/HitListView.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "controls/maskedtext/KVMaskedText.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using namespace tvx;

constexpr int kFirstRows = 50;
const search::Query kQuery =
    search::Query(search::Query::Kind::Index)
        .where(search::Condition::compare("Pages", search::Condition::Compare::GreaterOrEqual, 1));

std::unique_ptr<QTemporaryDir> workDir;

int largeRecords() {
    const QByteArray v = qgetenv("TVX_BENCH_RECORDS");
    return v.isEmpty() ? 1'000'000 : v.toInt();
}

const demo::DemoResult& largeArchive() {
    static demo::DemoResult a = [] {
        demo::LargeOptions o;
        o.root = workDir->path();
        o.records = largeRecords();
        return demo::buildLargeArchive(o);
    }();
    return a;
}

void firstHitsOurs(benchmark::State& state) {
    const demo::DemoResult& a = largeArchive();
    services::ProgramState& s = services::programState();
    s.ArchivePath = a.archivePath;
    s.UserLevel = 60;
    archive::ArchiveStore store;
    windows::registerHitlistWindow(store);
    auto& window = forms::loadForm<windows::frm_Archiv>(store);
    window.Action(commands::ArchiveCommand::ReinitArchiveWindow);
    for (auto _ : state) {
        window.runSearch(kQuery);
        auto* hitlist =
            dynamic_cast<windows::frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
        if (hitlist == nullptr || window.m_AktConnect() == 0) {
            state.SkipWithError("the search showed no record");
            break;
        }
        QAbstractItemModel* model = hitlist->grid(0).model();
        int cells = 0;
        for (int r = 0; r < kFirstRows && r < model->rowCount(); ++r) {
            for (int c = 1; c <= 6; ++c) {
                cells += model->data(model->index(r, c)).toString().size();
            }
        }
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(window.txtSearch(0).text());
    }
    forms::unloadForm(&window);
    for (QWidget* w : forms::loadedForms()) {
        forms::unloadForm(w);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void firstHitsSqlite(benchmark::State& state) {
    const demo::DemoResult& a = largeArchive();
    sqlite3* db = bench::openRawArchive(a.folder + "/QBXDATA.mdb");
    const char* hits = "SELECT * FROM Search WHERE Pages >= 1 AND (substr(Note, 1, 1) <> 'X' OR "
                       "Note IS NULL) ORDER BY Field1, Connect LIMIT 50";
    const char* pages = "SELECT * FROM Images WHERE Connect = ? ORDER BY Number";
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, hits, -1, &st, nullptr);
        int cells = 0;
        sqlite3_int64 first = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 6; ++c) {
                cells += sqlite3_column_bytes(st, c);
            }
            if (first == 0) {
                first = sqlite3_column_int64(st, 6);
            }
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, pages, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, first);
        while (sqlite3_step(st) == SQLITE_ROW) {
            cells += sqlite3_column_int(st, 2);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(cells);
    }
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", QFile::encodeName(workDir->path()));
    services::ProgramState& s = services::programState();
    s.UserName = "Guest";
    s.ProgramIniPath = workDir->path() + QStringLiteral("/Torvanex2000.INI"); // window positions
    s.ShowTextNumbers = true; // no language library beside the benchmark
    forms::setMessageBoxHandler([](const forms::MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.prompt.toLocal8Bit().constData());
        return int(forms::vbOK);
    });

    benchmark::RegisterBenchmark("FirstHits/ours", firstHitsOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("FirstHits/sqlite", firstHitsSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter("sqlite", tvx::bench::RatioReporter::Clock::Real,
                                       tvx::bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("our time / hand-written SQLite time");
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
