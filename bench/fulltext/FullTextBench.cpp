// The full-text search against SQLite: a word typed into the full-text
// search window and its search button pressed, until the hit list holds the
// pages with the word (most hits first), its first 50 rows are read as the
// grid shows them and the first record's fields are shown; against the
// same word looked up in the word table and its page hits joined with
// their records and read by hand-written SQLite statements, with the first
// record's page rows. The ratio ours / SQLite is printed at the end (goal
// <= 1.5).
//
// TVX_BENCH_RECORDS sets the size of the archive (default 200,000; a smoke
// run, TVX_BENCH_SMOKE, takes 2,000).

#include "archive/config/ViewSettings.h"
#include "archive/store/ArchiveStore.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/RawArchive.h"
#include "commands/WindowNames.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/DemoArchive.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/fulltext/frm_Fulltext.h"
#include "windows/hitlist/HitListView.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "controls/maskedtext/KVMaskedText.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using namespace tvx;

constexpr int kFirstRows = 50;
// A customer's name: on the pages of about one record in thirty.
const char* const kWord = "lindqvist";

// Held by pointer so that main decides when the directory is created and when it is deleted.
std::unique_ptr<QTemporaryDir> workDir;

// An explicit record count wins over the smoke setting: with both set and the count at 500, the
// archive gets 500 records. Text that is not a number gives 0.
int records() {
    const QByteArray v = qgetenv("TVX_BENCH_RECORDS");
    if (!v.isEmpty()) {
        return v.toInt();
    }
    return qEnvironmentVariableIsSet("TVX_BENCH_SMOKE") ? 2'000 : 200'000;
}

// Built on the first call and shared by both sides. Needs workDir to exist. The benchmarks call it
// before their loops, so building is not timed.
const demo::DemoResult& archiveWithText() {
    static demo::DemoResult a = [] {
        demo::LargeOptions o;
        o.root = workDir->path();
        o.records = records();
        o.fulltext = true;
        return demo::buildLargeArchive(o);
    }();
    return a;
}

// Written by fullTextSqlite and compared in fullTextOurs, so the SQLite side has to run first in
// the same process. A filter that selects only ours would leave it at 0 and the comparison would
// fail.
long long expectedRows = 0;

// Sets up the store and the windows untimed, then times one press of the search button per round
// together with reading what it shows.
void fullTextOurs(benchmark::State& state) {
    const demo::DemoResult& a = archiveWithText();
    services::ProgramState& s = services::programState();
    s.ArchivePath = a.archivePath;
    s.UserLevel = 60;
    archive::ArchiveStore store;
    search::HitList hitList(store);
    // The hit-list window is only registered here; the loop looks it up by name after the click.
    windows::registerHitlistWindow(store, hitList);
    auto& archive = forms::loadForm<windows::frm_Archiv>(store, hitList);
    archive.Action(commands::ArchiveCommand::ReinitArchiveWindow);
    // The SQLite side looks up the exact word, so a phonetic search could bring a different set of
    // rows.
    archive.viewSettings().PhoneticSearch = false;
    archive.viewSettings().DetailedHitlist = true;
    auto& fulltext = forms::loadForm<windows::frm_Fulltext>(store);
    fulltext.txt_search().setText(QString::fromLatin1(kWord));
    long long rows = 0;
    for (auto _ : state) {
        if (!fulltext.cmd_Search_Click()) {
            state.SkipWithError("the word was not found");
            break;
        }
        // The cast gives null both when no such window is loaded and when the form is of another
        // type.
        auto* hitlist =
            dynamic_cast<windows::frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
        if (hitlist == nullptr || archive.m_AktConnect() == 0) {
            state.SkipWithError("the search showed no record");
            break;
        }
        search::HitListModel& model = hitlist->grid(0).hitListModel();
        // The argument is a row index, so 49 makes the first 50 rows available. The loop below
        // also stops at rowCount, for a word with fewer hits.
        model.fetchUpTo(kFirstRows - 1);
        int cells = 0;
        for (int r = 0; r < kFirstRows && r < model.rowCount(); ++r) {
            for (int c = 1; c <= 8; ++c) {
                cells += model.cellText(r, c).size();
            }
        }
        // This is the size of the whole hit list, not the 50 rows read, because it is compared
        // with the full count from SQLite.
        rows = hitlist->m_RowCount();
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(archive.txtSearch(0).text());
    }
    if (rows != expectedRows) {
        state.SkipWithError("the hit list does not hold every page with the word");
    }
    state.counters["rows"] = static_cast<double>(rows);
    // The windows were given references to store and hitList, so they are taken down while both
    // still exist.
    for (QWidget* w : forms::loadedForms()) {
        forms::unloadForm(w);
    }
    // No event loop runs here, so objects waiting for deleteLater would stay alive past this
    // function unless their delete events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void fullTextSqlite(benchmark::State& state) {
    const demo::DemoResult& a = archiveWithText();
    sqlite3* db = bench::openRawArchive(a.folder + "/QBXDATA.mdb");
    // The three statements form a chain: the word gives its id, the id gives the page hits with
    // their records, and the first hit's record gives the page rows.
    const char* word = "SELECT Connect FROM OCRSearch WHERE Text = ?";
    // The two Connect columns differ: OCRImages.Connect is matched with the word's id, while
    // OCRImages.[Unique] holds the record's Connect. The Hits alias is text, such as "3 / 2" for
    // three hits on image 2. The order therefore names OCRImages.Hits, since as text "10 / 1"
    // would sort below "9 / 1".
    const char* hits =
        "SELECT Field1, Field2, Field3, Field4, Field5, Pages, Search.Connect, ScanDateTime, "
        "UserName, LastChangeDateTime, Changer, Changes, Note, "
        "OCRImages.Hits || ' / ' || OCRImages.ImageNumber AS Hits FROM Search INNER JOIN "
        "OCRImages ON Search.Connect = OCRImages.[Unique] WHERE OCRImages.Connect = ? AND "
        "(substr(Note, 1, 1) <> 'X' OR Note IS NULL) ORDER BY OCRImages.Hits DESC, "
        "OCRImages.ImageNumber, Search.Connect";
    const char* pages = "SELECT * FROM Images WHERE Connect = ? ORDER BY Number";
    long long rows = 0;
    for (auto _ : state) {
        // The statements are prepared and finalized in each round, so that work is part of the
        // measured time.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, word, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, kWord, -1, SQLITE_STATIC);
        // The id stays 0 when the word is not in the table.
        const sqlite3_int64 id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, hits, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, id);
        long long bytes = 0;
        sqlite3_int64 first = 0;
        // Reset in each round, so that expectedRows ends up as the count of one search and not the
        // sum of five.
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // All 14 selected columns are read in every row, not just in the first 50. Asking for
            // the byte length makes SQLite turn numbers into text as well.
            for (int c = 0; c < 14; ++c) {
                bytes += sqlite3_column_bytes(st, c);
            }
            // Only the first row's Connect is kept, from column 6 counting from zero; it selects
            // the page rows below.
            if (rows++ == 0) {
                first = sqlite3_column_int64(st, 6);
            }
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, pages, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, first);
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += sqlite3_column_int(st, 2);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
    expectedRows = rows;
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is constructed, so this must come first. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    // Follows the creation of workDir, so that temporary files made from here on land inside it
    // and are deleted with it.
    qputenv("TMPDIR", QFile::encodeName(workDir->path()));
    services::ProgramState& s = services::programState();
    s.UserName = "Guest";
    s.ProgramIniPath = workDir->path() + QStringLiteral("/Torvanex2000.INI"); // window positions
    s.ShowTextNumbers = true; // no language library beside the benchmark
    // Nobody can click a message box in a benchmark. The handler prints the text and answers OK,
    // so the run goes on and the message can still be read.
    forms::setMessageBoxHandler([](const forms::MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.prompt.toLocal8Bit().constData());
        return int(forms::vbOK);
    });

    // The hand-written side first: it counts the rows ours must show.
    benchmark::RegisterBenchmark("FullTextSearch/sqlite", fullTextSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    // With a fixed count the function is entered once for its five rounds. Otherwise the library
    // would call it again with growing counts and set up the windows each time.
    benchmark::RegisterBenchmark("FullTextSearch/ours", fullTextOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    // Ours over SQLite: 30 ms against 20 ms gives 1.50, the upper end of the goal.
    tvx::bench::RatioReporter reporter("sqlite", tvx::bench::RatioReporter::Clock::Real,
                                       tvx::bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("our time / hand-written SQLite time");
    benchmark::Shutdown();
    // Deletes the directory with the archive, after both benchmarks have closed their databases.
    workDir.reset();
    return reporter.anyFailed() ? 1 : 0;
}
