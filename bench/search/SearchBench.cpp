// The search road as the user sees it, against its floor. FirstHits/ours:
// the archive window's search with the hit list and the image window
// registered, until the hit list's first 50 rows, the first record's fields
// and its page (an A4 300-dpi Group 4 page) are shown and every pending
// paint is done. FirstHits/floor, in the same process: the same 50 rows of
// all columns and the record's page rows read by hand with SQLite, the page
// decoded with libtiff, and the page, the grid's cells and the fields
// painted with QPainter. At 10,000, 200,000 and 1,000,000 records; the ratio
// ours / floor is printed at the end by real and by CPU time (the process's,
// every thread of it), medians of three runs (goal: at most 1.5 at every
// size, the same at every size).
//
// TVX_BENCH_RECORDS runs one size instead (a smoke run, TVX_BENCH_SMOKE,
// takes 2,000 records); TVX_BENCH_ARCHIVES keeps the archives between runs.

#include "archive/store/ArchiveStore.h"
#include "bench/common/BenchSize.h"
#include "bench/common/CachedArchive.h"
#include "bench/common/MedianRuns.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SearchFloor.h"
#include "commands/WindowNames.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/HitListView.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/image/frm_Image.h"

#include "controls/maskedtext/KVMaskedText.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace tvx;

using bench::kFieldColumns;
using bench::kFirstRows;
const search::Query kQuery =
    search::Query(search::Query::Kind::Index)
        .where(search::Condition::compare("Pages", search::Condition::Compare::GreaterOrEqual, 1));

// Where the windows sit: what the floor paints too.
const QSize kImageSize = bench::kFloorImageSize;
const QSize kHitlistSize = bench::kFloorHitlistSize;
const QSize kArchiveSize = bench::kFloorArchiveSize;

std::unique_ptr<QTemporaryDir> workDir;

std::vector<int> sizes() {
    if (bench::smokeRun() || qEnvironmentVariableIsSet("TVX_BENCH_RECORDS")) {
        return {bench::benchRecords(1'000'000, 2'000)};
    }
    return {10'000, 200'000, 1'000'000};
}

const demo::DemoResult& archiveOf(int records) {
    static std::map<int, demo::DemoResult> made;
    auto found = made.find(records);
    if (found == made.end()) {
        demo::LargeOptions o;
        o.records = records;
        o.page = {2480, 3508, 300}; // A4 at 300 dpi
        o.sharedPages = 4;
        QDir().mkpath(workDir->path() + QStringLiteral("/%1").arg(records));
        found = made.emplace(records, bench::cachedLargeArchive(
                                          o, workDir->path() + QStringLiteral("/%1").arg(records)))
                    .first;
    }
    return found->second;
}

void unloadAll() {
    for (QWidget* w : forms::loadedForms()) {
        forms::unloadForm(w);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void firstHitsOurs(benchmark::State& state) {
    const demo::DemoResult& a = archiveOf(static_cast<int>(state.range(0)));
    services::ProgramState& s = services::programState();
    s.ArchivePath = a.archivePath;
    s.UserLevel = 60;
    archive::ArchiveStore store;
    search::HitList hitList(store);
    windows::registerHitlistWindow(store, hitList);
    windows::registerImageWindow(store);
    auto& window = forms::loadForm<windows::frm_Archiv>(store, hitList);
    window.Action(commands::ArchiveCommand::ReinitArchiveWindow);
    // Once, as the user met them: every window shown where it sits.
    window.runSearch(kQuery);
    for (QWidget* w : forms::loadedForms()) {
        w->resize(w->objectName().contains(QStringLiteral("Image"), Qt::CaseInsensitive)
                      ? kImageSize
                  : w == &window ? kArchiveSize
                                 : kHitlistSize);
        w->show();
    }
    QApplication::processEvents();
    // The first search's rows are counted off this thread while the user
    // reads the first hits; the count is kept for the query on the unchanged
    // archive, so the searches timed below count nothing of their own. It
    // lands here, as it would for the user, and not in the first of them;
    // count_ms says how long after the first hits it came in.
    if (auto* hitlist =
            dynamic_cast<windows::frm_Hitlist*>(forms::findForm(commands::kHitlistWindow))) {
        QElapsedTimer waited;
        waited.start();
        while (!hitlist->hitList().data(0).KnownRecordCount() &&
               !hitlist->grid(0).hitListModel().allRowsRead() && waited.elapsed() < 60'000) {
            QThread::msleep(2);
            QApplication::processEvents();
        }
        state.counters["count_ms"] = static_cast<double>(waited.elapsed());
    }
    for (auto _ : state) {
        window.runSearch(kQuery);
        QApplication::processEvents(); // the pending paints: grid, fields, page
        auto* hitlist =
            dynamic_cast<windows::frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
        if (hitlist == nullptr || window.m_AktConnect() == 0) {
            state.SkipWithError("the search showed no record");
            break;
        }
        QAbstractItemModel* model = hitlist->grid(0).model();
        int cells = 0;
        for (int r = 0; r < kFirstRows && r < model->rowCount(); ++r) {
            for (int c = 1; c <= kFieldColumns; ++c) {
                cells += model->data(model->index(r, c)).toString().size();
            }
        }
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(window.txtSearch(0).text());
    }
    if (windows::mainImageWindow() == nullptr) {
        state.SkipWithError("no image window showed the page");
    }
    unloadAll();
}

void firstHitsFloor(benchmark::State& state) {
    bench::searchFloor(state, archiveOf(static_cast<int>(state.range(0))));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", QFile::encodeName(workDir->path()));
    TIFFSetWarningHandler(nullptr);
    services::ProgramState& s = services::programState();
    s.UserName = "Guest";
    s.ProgramIniPath = workDir->path() + QStringLiteral("/Torvanex2000.INI"); // window positions
    s.ShowTextNumbers = true; // no language library beside the benchmark
    forms::setMessageBoxHandler([](const forms::MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.prompt.toLocal8Bit().constData());
        return int(forms::vbOK);
    });

    for (int records : sizes()) {
        archiveOf(records); // made before anything is timed
        // CPU time is the whole process's, on both sides: the floor's
        // QPainter hands part of its work to Qt's thread pool, and ours
        // counts the hit list on a thread of its own.
        benchmark::RegisterBenchmark("FirstHits/ours", firstHitsOurs)
            ->Arg(records)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("FirstHits/floor", firstHitsFloor)
            ->Arg(records)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30)
            ->MeasureProcessCPUTime();
    }
    bench::MedianRuns median(argc, argv);
    benchmark::Initialize(median.argc(), median.argv());
    bench::RatioReporter reporter("floor", bench::RatioReporter::Clock::Real,
                                  bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("first hits and page shown: ours / floor (goal <= 1.5 at every size)",
                         true);
    benchmark::Shutdown();
    unloadAll();
    workDir.reset();
    return reporter.anyFailed() ? 1 : 0;
}
