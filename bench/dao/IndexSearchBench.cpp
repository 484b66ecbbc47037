// Time to the first 50 rows of two searches on a 1,000,000-record Search
// table, through the database layer against the best hand-written SQLite
// query for the same rows:
//  - index_search: as the search windows write it (a prefix LIKE on Field1,
//    the hidden-record condition, ORDER BY Field1, Connect);
//  - hit_list: the same prefix LIKE in record order (ORDER BY Connect).
// Prints the ratios by real and by CPU time, medians of three runs; the goal
// is at most 1.5.

#include "bench/common/BenchSize.h"
#include "bench/common/MedianRuns.h"
#include "bench/common/RatioReporter.h"
#include "platform/dao/Database.h"
#include "platform/dao/internal/SqlFunctions.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>

using namespace tvx::dao;

namespace {

// TVX_BENCH_RECORDS sets the size of the table (default 1,000,000); a smoke
// run (TVX_BENCH_SMOKE) takes 20,000.
int records() {
    return tvx::bench::benchRecords(1'000'000, 20'000);
}
// The hand-written queries repeat this number as LIMIT 50. Change them together, since
// handWrittenSqlite reports an error when the row count differs from this constant.
constexpr int kFirstRows = 50;
// Written in the database layer's dialect, with * as the wildcard and no LIMIT: the caller simply
// stops reading after 50 rows. Connect as second key settles the order among equal names.
const char* kDaoIndexSearch =
    "SELECT * FROM Search WHERE ((Field1 LIKE 'ber*')) AND (LEFT(Note,1)<>'X' OR Note=NULL) "
    "ORDER BY Field1, Connect";
// The prefix is written as a range, so an index on Field1 can serve both the condition and the
// order. The stored names look like "Berhofkel", so the range finds them only under a text order
// that ignores case.
const char* kSqliteIndexSearch =
    "SELECT * FROM Search WHERE Field1 >= 'BER' AND Field1 < 'BES' AND (substr(Note, 1, 1) <> "
    "'X' OR Note IS NULL) ORDER BY Field1, Connect LIMIT 50";
const char* kDaoHitList =
    "SELECT * FROM Search WHERE ((Field1 LIKE 'ber*')) AND (LEFT(Note,1)<>'X' OR Note=NULL) "
    "ORDER BY Connect";
// A range on Field1 would deliver rows in name order, and all matches would have to be sorted by
// Connect before the limit could apply.
const char* kSqliteHitList =
    "SELECT * FROM Search WHERE Field1 LIKE 'ber%' AND (substr(Note, 1, 1) <> 'X' OR Note IS "
    "NULL) ORDER BY Connect LIMIT 50";

// Set-up that fails would measure an empty table: stop instead.
void check(int rc, sqlite3* db, const char* what) {
    // A prepare or exec succeeds with SQLITE_OK, a finished insert step with SQLITE_DONE. Any
    // other code ends the program.
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Set by main before the benchmarks run; both sides open this same file.
std::filesystem::path g_file;

// Creates the table through the database layer, fills it through the raw SQLite handle and adds
// the index last.
void buildArchive(const std::filesystem::path& file) {
    Database db = Database::Create(file);
    TableDef t = db.CreateTableDef("Search");
    for (int i = 1; i <= 5; ++i) {
        t.AppendField(t.CreateField("Field" + std::to_string(i), DataType::Text, 50));
    }
    t.AppendField(t.CreateField("Pages", DataType::Integer));
    FieldDef connect = t.CreateField("Connect", DataType::Long);
    // The INSERT below leaves Connect out, so the table has to number the records itself.
    connect.attributes = FieldAttribute::AutoIncrement;
    t.AppendField(connect);
    t.AppendField(t.CreateField("ScanDateTime", DataType::Date));
    t.AppendField(t.CreateField("UserName", DataType::Text, 16));
    t.AppendField(t.CreateField("LastChangeDateTime", DataType::Date));
    t.AppendField(t.CreateField("Changer", DataType::Text, 16));
    t.AppendField(t.CreateField("Changes", DataType::Integer));
    FieldDef note = t.CreateField("Note", DataType::Text, 4);
    note.allowZeroLength = true;
    t.AppendField(note);
    FieldDef memo = t.CreateField("Memo", DataType::Memo);
    memo.allowZeroLength = true;
    t.AppendField(memo);
    db.AppendTableDef(t);

    // Bulk load through SQLite itself: this is set-up, not what is measured.
    sqlite3* raw = db.NativeHandle();
    check(sqlite3_exec(raw, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), raw,
          "begin");
    sqlite3_stmt* insert = nullptr;
    // Parameter 7 fills both date columns. Connect and Memo are not in the list.
    check(sqlite3_prepare_v2(raw,
                             "INSERT INTO Search (Field1, Field2, Field3, Field4, Field5, Pages, "
                             "ScanDateTime, UserName, LastChangeDateTime, Changer, Changes, Note) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'Guest', ?7, 'Guest', 0, ?8)",
                             -1, &insert, nullptr),
          raw, "insert");
    static const char* syllables[] = {"ber", "mai", "sch", "wag", "bec", "hof", "kel",
                                      "lin", "man", "ner", "ost", "rei", "sto", "tal",
                                      "wei", "zim", "alt", "fri", "gru", "hal"};
    // A fixed seed builds the same records each time for a given record count.
    std::mt19937 rng(42);
    for (int i = 0, n = records(); i < n; ++i) {
        std::string name;
        for (int k = 0; k < 3; ++k) {
            // The 20 must match the number of syllables. About one name in twenty starts with
            // "ber", so roughly 50,000 of 1,000,000 records match the searches, and about 1,000 in
            // a smoke run of 20,000.
            name += syllables[rng() % 20];
        }
        // Turns the lower-case ASCII first letter into a capital: "berhofkel" becomes "Berhofkel".
        name[0] = static_cast<char>(name[0] - 32);
        std::string number = std::to_string(rng() % 100000);
        // SQLite must copy the two strings that die at the end of each round, hence
        // SQLITE_TRANSIENT. The literals outlive the statement and can be bound as static.
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "Rechnung", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, "2001", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "Hamburg", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 6, 1 + static_cast<int>(rng() % 20));
        sqlite3_bind_double(insert, 7, 36000.0 + (rng() % 5000));
        // About one record in twenty gets a note starting with X, which the Note condition of the
        // queries leaves out.
        sqlite3_bind_text(insert, 8, rng() % 20 == 0 ? "X   " : "    ", -1, SQLITE_STATIC);
        check(sqlite3_step(insert), raw, "insert");
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    TableDef search = db.TableDefs("Search");
    // Adding the index after the load builds it in one go instead of updating it with each insert.
    IndexDef byField1 = search.CreateIndex("Field1");
    byField1.SetFields("+Field1");
    search.AppendIndex(byField1);
    // Gathers the statistics SQLite's planner uses. They are stored in the file, so both sides
    // plan with them.
    sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr);
}

// The first 50 rows and the step past the last of them, as a list shows them.
void throughDatabaseLayer(benchmark::State& state, const char* query) {
    // Opened outside the loop, so opening the file is not timed, while opening and closing the
    // recordset is.
    Database db = Database::Open(g_file);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Recordset rs = db.OpenRecordset(query);
        int fields = rs.FieldCount();
        // The query itself has no limit, so any work the layer does beyond these rows shows up in
        // the time.
        for (int row = 0; row < kFirstRows && !rs.Eof(); ++row) {
            for (int f = 0; f < fields; ++f) {
                // Each field is read as text, as on the SQLite side. The sum gives the reads a
                // result that is used after the loop.
                bytes += rs.Value(f).rawText().size();
            }
            rs.MoveNext();
        }
    }
    benchmark::DoNotOptimize(bytes);
}

void handWrittenSqlite(benchmark::State& state, const char* query) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Must come before the prepare, because SQLite resolves functions and collations by name at
    // that point.
    tvx::dao::internal::registerArchiveFunctions(db, nullptr); // the file's text order
    std::size_t bytes = 0;
    // Prepared once, as the layer keeps its statements prepared.
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, query, -1, &stmt, nullptr), db, query);
    for (auto _ : state) {
        int columns = sqlite3_column_count(stmt);
        int rows = 0;
        // The loop takes 51 steps: 50 rows and the one that reports the end, matching the layer's
        // move past the last row.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                // The text is copied into a string on purpose, so that both sides pay for
                // producing one. A NULL column gives a null pointer and counts as zero.
                bytes +=
                    text != nullptr ? std::string(reinterpret_cast<const char*>(text)).size() : 0;
            }
        }
        // Rewinds the statement for the next round but keeps it prepared.
        sqlite3_reset(stmt);
        // Guards against comparing unequal work. With only 500 records, for example, about 25
        // names would match and the run is marked as failed.
        if (rows != kFirstRows) {
            state.SkipWithError("the hand-written query found too few rows");
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = (std::filesystem::temp_directory_path() / "tvx-dao-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so from here on dir holds the real directory
    // name.
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    g_file = std::filesystem::path(dir) / "QBXDATA.mdb";
    std::fprintf(stderr, "building %d records ...\n", records());
    buildArchive(g_file);
    // Each case registers both sides under one name, and the query text is passed to the benchmark
    // function as its extra argument.
    for (const auto& [name, dao, sqlite] :
         {std::tuple{"index_search", kDaoIndexSearch, kSqliteIndexSearch},
          std::tuple{"hit_list", kDaoHitList, kSqliteHitList}}) {
        benchmark::RegisterBenchmark((std::string(name) + "/ours").c_str(), throughDatabaseLayer,
                                     dao)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(name) + "/sqlite").c_str(), handWrittenSqlite,
                                     sqlite)
            ->Unit(benchmark::kMicrosecond);
    }
    tvx::bench::MedianRuns median(argc, argv);
    // The library must get the arguments that MedianRuns hands back; passing main's own would
    // bypass it.
    benchmark::Initialize(median.argc(), median.argv());
    // Here the ratio is ours over the peer, so smaller is better: 3 ms against 2 ms gives 1.50,
    // just within the goal.
    tvx::bench::RatioReporter reporter("sqlite", tvx::bench::RatioReporter::Clock::Real,
                                       tvx::bench::RatioReporter::Ratio::OursOverPeer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("first 50 rows: database layer / hand-written SQLite (goal <= 1.5)", true);
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return reporter.anyFailed() ? 1 : 0;
}
