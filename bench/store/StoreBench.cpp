// The archive store against the same work written directly on SQLite: a
// split of a 1,000-page record (rows and page files), and opening (with and
// without the layout upgrade) an archive of 1,000,000 records. The ratios
// are printed at the end.
//
// TVX_BENCH_RECORDS sets the size of the large archive (default 1,000,000; a
// smoke run, TVX_BENCH_SMOKE, takes 2,000).

#include "archive/location/PagePaths.h"
#include "archive/records/Restructure.h"
#include "archive/store/ArchiveStore.h"
#include "bench/common/BenchSize.h"
#include "bench/common/RatioReporter.h"
#include "pages/PageIndexRecord.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/ArchiveSchema.h"
#include "tools/demo-archive/DemoArchive.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace tvx;

// Times the archive layer and hand-written SQLite on the same database files, in pairs whose names
// differ only after the slash. Both archives are built once, on first use, inside a temporary
// directory that main creates before the benchmarks run and deletes after them. The layer's side
// finds its archive through the shared program state, so those functions set ArchivePath before
// opening the store; the other side opens the database file directly. Benchmarks that change data
// put it back in the database while the clock is paused, so the next iteration again finds an
// unsplit record or the old layout.
constexpr int kSplitPages = 1000;

// Both archive builders dereference this, so neither may run before main has set it.
std::unique_ptr<QTemporaryDir> workDir;

// Any SQL error ends the program, because a failed statement would leave the timings comparing
// different work. No row callback is passed, so a SELECT runs to its end and its rows are dropped.
void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        std::abort();
    }
}

// A plain connection to an archive file. The archive's text columns are
// ordered by the layer's collation; the hand-written side brings its own of
// the same name.
sqlite3* openRaw(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toStdString().c_str(), &db);
    // A collation belongs to one connection, so it has to be registered again on each open.
    sqlite3_create_collation(db, "NOCASE1252", SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                                 // The common length is compared first, ignoring ASCII case, and a
                                 // tie goes to the shorter text: "Abc" against "abcd" compares 3
                                 // bytes as equal, then gives 3 - 4 = -1.
                                 const int n = la < lb ? la : lb;
                                 const int c = sqlite3_strnicmp(static_cast<const char*>(a),
                                                                static_cast<const char*>(b), n);
                                 return c != 0 ? c : la - lb;
                             });
    return db;
}

// ---- Split ------------------------------------------------------------------

struct SplitArchive {
    QString archivePath;
    QString folder;
    QString database;
};

// The static is built by the first caller. Both split benchmarks call this before their timed
// loop, so writing the 1,000 page files is not measured.
const SplitArchive& splitArchive() {
    static SplitArchive a = [] {
        SplitArchive s;
        s.archivePath = workDir->path() + "/SPLIT";
        s.folder = s.archivePath + ".QBX";
        s.database = s.folder + "/QBXDATA.mdb";
        QDir().mkpath(s.folder);
        demo::SchemaOptions schema;
        dao::Database db = demo::createArchiveDatabase(s.database.toStdString(), schema);
        // The Images rows and the later SQL take this row to be Connect 1. Its 1000 pages have to
        // agree with kSplitPages, as do the 1000 in undoSplit and the 999 in splitSqlite.
        db.Execute("INSERT INTO Search (Field1, Pages, UserName, Changes, Note) VALUES ('Long "
                   "record', 1000, 'Demo', 0, '    ')");
        db.BeginTrans();
        for (int page = 1; page <= kSplitPages; ++page) {
            db.Execute("INSERT INTO Images (Connect, [Number], ImageFile, Side) VALUES (1, " +
                       std::to_string(page) + ", " + std::to_string(page) + ", 1)");
            // Each page file carries the same Connect and Number as its Images row. ImageFile
            // equals the page number, and that is how a path is found again from the table.
            pages::ImageIndexData r;
            r.setIdentification("Torvanex2000 v5.0.265 _KV-IMAGE_");
            r.setField(0, "Long record");
            r.Connect = 1;
            r.Number = static_cast<std::int16_t>(page);
            r.ImageFile = page;
            const auto bytes = r.toBytes();
            demo::writeTextPage(archive::Get_ImagePath(s.folder, page),
                                demo::PageGeometry{64, 64, 72}, {"Page", {QString::number(page)}},
                                bytes.data());
        }
        db.CommitTrans();
        return s;
    }();
    return a;
}

// Puts the split pages back into record 1.
void undoSplit(const SplitArchive& a) {
    sqlite3* db = openRaw(a.database);
    exec(db, "BEGIN");
    // Reverses the renumbering: moved pages 1 to 999 become 2 to 1000 again. Page 1 never left
    // record 1, so the condition passes over it.
    exec(db, "UPDATE Images SET Connect = 1, Number = Number + 1 WHERE Connect <> 1");
    exec(db, "DELETE FROM Search WHERE Connect <> 1");
    exec(db, "UPDATE Search SET Pages = 1000 WHERE Connect = 1");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Copies Connect and Number from the table into the index of each page file of both records. It
// has to run after the rows are updated, since the table is the source of the new values.
void rewritePageFiles(const SplitArchive& a, sqlite3* db, int newConnect) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Connect, Number, ImageFile FROM Images WHERE Connect IN (1, ?)",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, newConnect);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString path = archive::Get_ImagePath(a.folder, sqlite3_column_int(st, 2));
        pages::ImageIndexData r;
        // A file whose index does not read is passed over and stays as it was.
        if (pages::readPageIndex(path, r) != 1) {
            continue;
        }
        // Only these three fields are replaced; the rest of the index goes back as it was read.
        r.Connect = sqlite3_column_int(st, 0);
        r.Number = static_cast<std::int16_t>(sqlite3_column_int(st, 1));
        r.Changes = 0;
        pages::writePageIndex(path, r);
    }
    sqlite3_finalize(st);
}

void splitOurs(benchmark::State& state) {
    const SplitArchive& a = splitArchive();
    services::programState().ArchivePath = a.archivePath;
    services::programState().UserLevel = 80;
    archive::ArchiveStore store;
    for (auto _ : state) {
        if (store.Open_DB().result != 1) {
            state.SkipWithError("the archive does not open");
            break;
        }
        archive::SplitRequest r;
        r.OldConnect = 1;
        // Page 1 stays in the old record and pages 2 to 1000 move, the same cut as in splitSqlite.
        r.SplitPage = 2;
        r.PageCount = kSplitPages;
        if (archive::Split_Record(store, r).error != 0) {
            state.SkipWithError("the split failed");
            break;
        }
        // Closing is part of the measured time, as on the SQLite side, and comes before undoSplit
        // opens its own connection to the file.
        store.Close_DB();
        state.PauseTiming();
        undoSplit(a);
        state.ResumeTiming();
    }
}

void splitSqlite(benchmark::State& state) {
    const SplitArchive& a = splitArchive();
    for (auto _ : state) {
        sqlite3* db = openRaw(a.database);
        // With FULL, a commit waits for the data to reach the disk, so that cost is in the
        // measurement.
        exec(db, "PRAGMA synchronous=FULL");
        exec(db, "BEGIN IMMEDIATE");
        exec(db, "UPDATE Search SET Pages = 1, Changer = 'Guest', Changes = Changes + 1 WHERE "
                 "Connect = 1");
        // Connect is left out of the column list, so SQLite assigns it. The new record copies the
        // five fields and gets 1000 - 1 = 999 pages.
        exec(db, "INSERT INTO Search (Field1, Field2, Field3, Field4, Field5, Pages, UserName, "
                 "Changer, Changes, Note) "
                 "SELECT Field1, Field2, Field3, Field4, Field5, 999, 'Guest', '', 0, '    ' FROM "
                 "Search WHERE Connect = 1");
        // Must be read before another insert on this connection; the row id serves as the new
        // record's Connect.
        const int fresh = static_cast<int>(sqlite3_last_insert_rowid(db));
        // Page 2 becomes page 1 of the new record and page 1000 becomes 999.
        exec(db, "UPDATE Images SET Connect = " + std::to_string(fresh) +
                     ", Number = Number - 1 WHERE Connect = 1 AND Number >= 2");
        exec(db, "COMMIT");
        rewritePageFiles(a, db, fresh);
        sqlite3_close(db);
        state.PauseTiming();
        undoSplit(a);
        state.ResumeTiming();
    }
}

// ---- Opening a large archive --------------------------------------------------

struct LargeArchive {
    QString archivePath;
    QString database;
    QString pristine; // the old layout, copied over before each upgrade
};

int largeRecords() {
    return bench::benchRecords(1'000'000, 2'000);
}

const LargeArchive& largeArchive() {
    static LargeArchive a = [] {
        demo::LargeOptions o;
        o.root = workDir->path();
        o.records = largeRecords();
        o.level = 0;
        demo::DemoResult r = demo::buildLargeArchive(o);
        LargeArchive l;
        l.archivePath = r.archivePath;
        l.database = r.folder + "/QBXDATA.mdb";
        l.pristine = workDir->path() + "/pristine.mdb";
        // Taken before any benchmark opens the archive, so the copy still has the old layout.
        QFile::copy(l.database, l.pristine);
        return l;
    }();
    return a;
}

void restorePristine(const LargeArchive& a) {
    // QFile::copy does not overwrite an existing file, so the old one has to go first. Callers
    // close the database before the next restore.
    QFile::remove(a.database);
    QFile::copy(a.pristine, a.database);
}

void upgradeOurs(benchmark::State& state) {
    const LargeArchive& a = largeArchive();
    services::programState().ArchivePath = a.archivePath;
    archive::ArchiveStore store;
    for (auto _ : state) {
        state.PauseTiming();
        restorePristine(a);
        state.ResumeTiming();
        // The field count shows that the upgrade really took place; otherwise a plain open would
        // be timed under this name.
        if (store.Open_DB().result != 1 || store.searchView().FieldCount() != 14) {
            state.SkipWithError("the archive was not upgraded");
            break;
        }
        store.Close_DB();
    }
}

void upgradeSqlite(benchmark::State& state) {
    const LargeArchive& a = largeArchive();
    for (auto _ : state) {
        state.PauseTiming();
        restorePristine(a);
        state.ResumeTiming();
        sqlite3* db = openRaw(a.database);
        exec(db, "PRAGMA synchronous=FULL");
        exec(db, "BEGIN IMMEDIATE");
        exec(db, "ALTER TABLE Search ADD COLUMN Note TEXT(4)");
        exec(db, "ALTER TABLE Search ADD COLUMN Memo LONGTEXT");
        exec(db, "COMMIT");
        exec(db, "ALTER TABLE Images ADD COLUMN Annotations BINARY(255)");
        // Reads one row through the widened table.
        exec(db, "SELECT * FROM Search LIMIT 1");
        sqlite3_close(db);
    }
}

void openOurs(benchmark::State& state) {
    const LargeArchive& a = largeArchive();
    services::programState().ArchivePath = a.archivePath;
    archive::ArchiveStore store;
    for (auto _ : state) {
        if (store.Open_DB().result != 1) {
            state.SkipWithError("the archive does not open");
            break;
        }
        // Asks for the record count because openSqlite counts the rows too; DoNotOptimize keeps
        // the result from being discarded by the compiler.
        benchmark::DoNotOptimize(store.searchView().RecordCount());
        store.Close_DB();
    }
}

void openSqlite(benchmark::State& state) {
    const LargeArchive& a = largeArchive();
    for (auto _ : state) {
        sqlite3* db = openRaw(a.database);
        sqlite3_stmt* st = nullptr;
        // sqlite3_open puts off reading the file, so without a query almost nothing would be
        // measured.
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Search", -1, &st, nullptr);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to happen before QGuiApplication is constructed, which is when the platform plugin is
    // chosen. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    // Temporary files placed by TMPDIR land in the work directory and are deleted with it.
    qputenv("TMPDIR", QFile::encodeName(workDir->path()));
    services::ProgramState& s = services::programState();
    // The same name that splitSqlite writes as Changer and UserName.
    s.UserName = "Guest";
    s.ShowTextNumbers = true; // no language library beside the benchmark
    s.ExeNameText = "Torvanex2000 ";
    s.LongVersionText = "v5.0.265";

    // Fixed iteration counts, equal within each pair, also bound the untimed restoring, which the
    // library would not count when choosing a number itself.
    benchmark::RegisterBenchmark("split_1000_pages/ours", splitOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("split_1000_pages/sqlite", splitSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("open_and_upgrade/ours", upgradeOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("open_and_upgrade/sqlite", upgradeSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("open/ours", openOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("open/sqlite", openSqlite)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    // Names ending in "sqlite" are the peer. The ratio is ours over peer, so a value below 1 means
    // the archive layer is faster.
    tvx::bench::RatioReporter reporter("sqlite", tvx::bench::RatioReporter::Clock::Real,
                                       tvx::bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("our time / hand-written SQLite time");
    benchmark::Shutdown();
    // Deletes both archives here, while the application object still exists, instead of at static
    // destruction.
    workDir.reset();
    return reporter.anyFailed() ? 1 : 0;
}
