// The search road as another program drives it, against its floor.
// FirstSearch/ours and LaterSearch/ours: the program's real main window with
// every real window on the offscreen screen of a desk (1600 x 1000), a large
// archive (A4 300-dpi Group 4 pages) opened by the program's own open
// command, and START_SEARCH sent through the program's DDE topic by a client
// on a thread of its own, as another program sends it; timed from the send
// until the client has the answer, the record and its page are shown and
// every paint the search caused is done (the image window's viewer must have
// painted). FirstSearch is the first search after the archive opened (the
// hit-list window is made for it), LaterSearch every search after that.
// */floor, in the same process: the search benchmark's floor, the first 50
// rows read by hand with SQLite, the page decoded with libtiff, page, grid
// and fields painted with QPainter. At 10,000 and 1,000,000 records; the
// ratio ours / floor is printed at the end by real time and by the CPU time
// of the whole process (the client's thread, the hit list's counting thread
// and Qt's painting threads included), medians of three runs; goal: later
// searches at most 1.3, the first at most 2.
//
// The paint events of each search are counted per widget: the counters say
// how many paints a search caused, on how many widgets, and the most any one
// widget got; the widgets painted by the last search are listed at the end
// (goal: each widget the search changed painted once, no other painted).
//
// TVX_BENCH_RECORDS runs one size instead (a smoke run, TVX_BENCH_SMOKE,
// takes 2,000 records); TVX_BENCH_ARCHIVES keeps the archives between runs
// (shared with the search benchmark).

#include "app/Startup.h"
#include "archive/store/ArchiveStore.h"
#include "bench/common/BenchSize.h"
#include "bench/common/CachedArchive.h"
#include "bench/common/MedianRuns.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SearchFloor.h"
#include "commands/WindowNames.h"
#include "dde/DdeTopic.h"
#include "dde/ProgramDdeServer.h"
#include "search/HitList.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/HitListView.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/main/OpenArchiveCommand.h"
#include "windows/main/frm_Main.h"

#include "platform/dde/DdeClient.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tvx;

std::unique_ptr<QTemporaryDir> workDir;
archive::ArchiveStore* programStore = nullptr;
windows::frm_Main* mainWindow = nullptr;

std::vector<int> sizes() {
    if (bench::smokeRun() || qEnvironmentVariableIsSet("TVX_BENCH_RECORDS")) {
        return {bench::benchRecords(1'000'000, 2'000)};
    }
    return {10'000, 1'000'000};
}

// The same archives as the search benchmark's.
const demo::DemoResult& archiveOf(int records) {
    static std::map<int, demo::DemoResult> made;
    auto found = made.find(records);
    if (found == made.end()) {
        demo::LargeOptions o;
        o.records = records;
        o.page = {2480, 3508, 300}; // A4 at 300 dpi
        o.sharedPages = 4;
        const QString scratch = workDir->path() + QStringLiteral("/%1").arg(records);
        QDir().mkpath(scratch);
        found = made.emplace(records, bench::cachedLargeArchive(o, scratch)).first;
    }
    return found->second;
}

// Another program on the computer: a DDE client on a thread of its own,
// which sends one execute at a time and waits for its answer while the
// program's thread runs its event loop.
class OtherProgram {
  public:
    OtherProgram() : thread_([this] { run(); }) {}
    ~OtherProgram() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Sends `command` (CONNECT opens the conversation) and runs the
    // program's events until the answer is in; true when it was accepted.
    bool send(const QString& command) {
        {
            std::lock_guard lock(mutex_);
            command_ = command;
            answered_ = false;
        }
        wake_.notify_all();
        while (!answered()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return accepted_;
    }

  private:
    bool answered() {
        std::lock_guard lock(mutex_);
        return answered_;
    }
    void run() {
        dde::DdeClient client;
        for (;;) {
            QString command;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !command_.isEmpty(); });
                if (quit_) {
                    return;
                }
                command = std::exchange(command_, QString());
            }
            const bool accepted =
                command == u"CONNECT"
                    ? client.connectTo(services::kExeName, dde::kDdeTopic)
                    : client.execute(command) == dde::DdeClient::Outcome::Accepted;
            {
                std::lock_guard lock(mutex_);
                accepted_ = accepted;
                answered_ = true;
            }
            // The program's thread waits for events: one wakes it.
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    QString command_;
    bool answered_ = false;
    bool accepted_ = false;
    bool quit_ = false;
    std::thread thread_;
};

OtherProgram* otherProgram = nullptr;

// Paint events per widget, counted from the application's event filter.
class PaintCounter : public QObject {
  public:
    void reset() { paints_.clear(); }
    const std::map<const QObject*, int>& paints() const { return paints_; }
    int total() const {
        int n = 0;
        for (const auto& [widget, count] : paints_) {
            n += count;
        }
        return n;
    }
    int most() const {
        int n = 0;
        for (const auto& [widget, count] : paints_) {
            n = std::max(n, count);
        }
        return n;
    }
    int of(const QObject* widget) const {
        const auto found = paints_.find(widget);
        return found != paints_.end() ? found->second : 0;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_[watched];
        }
        return false;
    }

  private:
    std::map<const QObject*, int> paints_;
};

PaintCounter* paintCounter = nullptr;

// "Class name" of a painted widget with the names of the windows it sits in.
std::string nameOf(const QObject* o) {
    std::string name = o->metaObject()->className();
    if (!o->objectName().isEmpty()) {
        name += " " + o->objectName().toStdString();
    }
    // An MDI frame by the window it holds.
    if (const auto* frame = qobject_cast<const QMdiSubWindow*>(o);
        frame != nullptr && frame->widget() != nullptr) {
        name += " of " + frame->widget()->objectName().toStdString();
    }
    for (const QObject* p = o->parent(); p != nullptr; p = p->parent()) {
        if (!p->objectName().isEmpty() && p->objectName().startsWith(QStringLiteral("frm_"))) {
            name += " in " + p->objectName().toStdString();
            break;
        }
    }
    return name;
}

void closeArchive() {
    if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
        forms::unloadForm(archive);
    }
    for (QWidget* form : forms::loadedForms()) {
        if (form != mainWindow) {
            forms::unloadForm(form);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// As File > Open folder does once the user chose the archive.
bool openArchive(const demo::DemoResult& a) {
    closeArchive();
    services::ProgramState& s = services::programState();
    services::ArchiveChoice& choice = services::archiveChoice();
    choice.ArchiveName = QFileInfo(a.archivePath).fileName().toUpper();
    choice.ChosenArchivePath = a.archivePath;
    s.LibraryMode = false;
    s.ArchivePath = a.archivePath;
    const bool opened = windows::Load_ArchiveWindow(*mainWindow);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return opened;
}

// The viewer of the main image window, the one the search shows the page in.
const QWidget* pageViewer() {
    QWidget* image = forms::findForm(commands::kImageWindow);
    return image != nullptr ? image->findChild<QWidget*>(QStringLiteral("KVView1")) : nullptr;
}

// One search from the other program, until its page is painted: false when
// the search was refused or showed no page.
bool searchOverDde() {
    if (!otherProgram->send(QStringLiteral("START_SEARCH"))) {
        return false;
    }
    // The paints the search left pending.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QWidget* viewer = pageViewer();
    return viewer != nullptr && paintCounter->of(viewer) > 0;
}

void countPaints(benchmark::State& state, int searches, int total, int widgets, int most) {
    state.counters["paints"] = static_cast<double>(total) / std::max(1, searches);
    state.counters["widgets"] = static_cast<double>(widgets) / std::max(1, searches);
    state.counters["most"] = most;
}

// The rows of the first search are counted off the program's thread while
// the user reads the first hits; the count is kept for the query on the
// unchanged archive. It lands before the searches timed below, as it would
// for the user.
void waitForTheCount() {
    auto* hitlist = dynamic_cast<windows::frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
    if (hitlist == nullptr) {
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!hitlist->hitList().data(0).KnownRecordCount() &&
           !hitlist->grid(0).hitListModel().allRowsRead() && waited.elapsed() < 120'000) {
        QThread::msleep(2);
        QCoreApplication::processEvents();
    }
}

std::vector<std::string> lastPainted;
// The widgets a first search painted more than once.
std::vector<std::string> firstPaintedAgain;

void firstSearchOurs(benchmark::State& state) {
    const demo::DemoResult& a = archiveOf(static_cast<int>(state.range(0)));
    int searches = 0, total = 0, widgets = 0, most = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openArchive(a)) {
            state.SkipWithError("the archive did not open");
            break;
        }
        paintCounter->reset();
        state.ResumeTiming();
        if (!searchOverDde()) {
            state.SkipWithError("the search showed no page");
            break;
        }
        ++searches;
        total += paintCounter->total();
        widgets += static_cast<int>(paintCounter->paints().size());
        most = std::max(most, paintCounter->most());
        firstPaintedAgain.clear();
        for (const auto& [widget, count] : paintCounter->paints()) {
            if (count > 1) {
                firstPaintedAgain.push_back(std::to_string(count) + "  " + nameOf(widget));
            }
        }
        std::sort(firstPaintedAgain.begin(), firstPaintedAgain.end());
        // The count this search started ends before the next archive opens:
        // a user's first search has no count of another one beside it.
        state.PauseTiming();
        waitForTheCount();
        state.ResumeTiming();
    }
    countPaints(state, searches, total, widgets, most);
    closeArchive();
}

void laterSearchOurs(benchmark::State& state) {
    const demo::DemoResult& a = archiveOf(static_cast<int>(state.range(0)));
    if (!openArchive(a) || !searchOverDde()) {
        state.SkipWithError("the first search showed no page");
        return;
    }
    waitForTheCount();
    searchOverDde();
    int searches = 0, total = 0, widgets = 0, most = 0;
    for (auto _ : state) {
        paintCounter->reset();
        if (!searchOverDde()) {
            state.SkipWithError("the search showed no page");
            break;
        }
        ++searches;
        total += paintCounter->total();
        widgets += static_cast<int>(paintCounter->paints().size());
        most = std::max(most, paintCounter->most());
    }
    countPaints(state, searches, total, widgets, most);
    lastPainted.clear();
    for (const auto& [widget, count] : paintCounter->paints()) {
        lastPainted.push_back(std::to_string(count) + "  " + nameOf(widget));
    }
    std::sort(lastPainted.begin(), lastPainted.end());
    closeArchive();
}

void searchFloor(benchmark::State& state) {
    bench::searchFloor(state, archiveOf(static_cast<int>(state.range(0))));
}

} // namespace

int main(int argc, char** argv) {
    workDir = std::make_unique<QTemporaryDir>();
    // A desk's screen at 96 dots per inch, as the program tests have it.
    const QString screen = workDir->path() + QStringLiteral("/screen.json");
    if (QFile f(screen); f.open(QIODevice::WriteOnly)) {
        f.write("{\"screens\": [{\"name\": \"desk\", \"x\": 0, \"y\": 0, \"width\": 1600, "
                "\"height\": 1000, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
    }
    // The program's own folder, temporary files and DDE socket.
    const QString program = workDir->path() + QStringLiteral("/program");
    QDir().mkpath(program + QStringLiteral("/tmp"));
    QDir().mkpath(workDir->path() + QStringLiteral("/run"));
    QFile::setPermissions(workDir->path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TMPDIR", QFile::encodeName(program + QStringLiteral("/tmp")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(workDir->path() + QStringLiteral("/run")));
    QApplication app(argc, argv);
    TIFFSetWarningHandler(nullptr);
    forms::setMessageBoxHandler([](const forms::MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.prompt.toLocal8Bit().constData());
        return int(forms::vbOK);
    });
    services::setTextLibraryPath(TVX_KVLANG32);
    if (app::Init_Program({program, {QStringLiteral("Torvanex2000")}})) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    auto store = std::make_unique<archive::ArchiveStore>();
    programStore = store.get();
    auto hitList = std::make_unique<search::HitList>(*store);
    mainWindow = &app::Show_MainWindow(*store, *hitList);
    auto ddeServer = std::make_unique<dde::ProgramDdeServer>(services::kExeName, *store, *hitList);
    if (!ddeServer->start()) {
        std::fprintf(stderr, "the DDE topic is not served: %s\n",
                     qUtf8Printable(ddeServer->errorString()));
        return 1;
    }
    PaintCounter counter;
    paintCounter = &counter;
    app.installEventFilter(&counter);
    auto other = std::make_unique<OtherProgram>();
    otherProgram = other.get();
    if (!otherProgram->send(QStringLiteral("CONNECT"))) {
        std::fprintf(stderr, "the other program found no DDE topic\n");
        return 1;
    }

    const int later = bench::smokeRun() ? 1 : 30;
    const int first = bench::smokeRun() ? 1 : 15;
    for (int records : sizes()) {
        archiveOf(records); // made before anything is timed
        benchmark::RegisterBenchmark("FirstSearch/ours", firstSearchOurs)
            ->Arg(records)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(first)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("FirstSearch/floor", searchFloor)
            ->Arg(records)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(first)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("LaterSearch/ours", laterSearchOurs)
            ->Arg(records)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(later)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("LaterSearch/floor", searchFloor)
            ->Arg(records)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(later)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    }
    bench::MedianRuns median(argc, argv);
    benchmark::Initialize(median.argc(), median.argv());
    bench::RatioReporter reporter("floor", bench::RatioReporter::Clock::Real,
                                  bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("searches over DDE until the page is painted: ours / floor by real and "
                         "by CPU time (goal: later <= 1.3, first <= 2)",
                         true);
    std::printf("\nwidgets the last first search painted more than once (paints, widget):\n");
    for (const std::string& line : firstPaintedAgain) {
        std::printf("  %s\n", line.c_str());
    }
    std::printf("\nwidgets painted by the last later search (paints, widget):\n");
    for (const std::string& line : lastPainted) {
        std::printf("  %s\n", line.c_str());
    }
    benchmark::Shutdown();
    app.removeEventFilter(&counter);
    other.reset();
    ddeServer.reset();
    for (QWidget* form : forms::loadedForms()) {
        forms::unloadForm(form);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hitList.reset();
    store.reset();
    workDir.reset();
    return reporter.anyFailed() ? 1 : 0;
}
