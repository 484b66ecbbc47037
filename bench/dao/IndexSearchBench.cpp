// Time to the first 50 rows of an index search as the search windows write
// it (a prefix LIKE on Field1, the hidden-record condition, ORDER BY Field1,
// Connect) on a 1,000,000-record Search table: through the database layer,
// against the best hand-written SQLite query for the same rows. Prints the
// ratio; the goal is at most 1.5.

#include "platform/dao/Database.h"
#include "platform/dao/internal/SqlFunctions.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

using namespace tvx::dao;

namespace {

constexpr int kRecords = 1000000;
constexpr int kFirstRows = 50;
const char* kDaoQuery =
    "SELECT * FROM Search WHERE ((Field1 LIKE 'ber*')) AND (LEFT(Note,1)<>'X' OR Note=NULL) "
    "ORDER BY Field1, Connect";
const char* kSqliteQuery =
    "SELECT * FROM Search WHERE Field1 >= ?1 AND Field1 < ?2 AND (substr(Note, 1, 1) <> 'X' "
    "OR Note IS NULL) ORDER BY Field1, Connect LIMIT 50";

std::filesystem::path g_file;

void buildArchive(const std::filesystem::path& file) {
    Database db = Database::Create(file);
    TableDef t = db.CreateTableDef("Search");
    for (int i = 1; i <= 5; ++i) {
        t.AppendField(t.CreateField("Field" + std::to_string(i), DataType::Text, 50));
    }
    t.AppendField(t.CreateField("Pages", DataType::Integer));
    FieldDef connect = t.CreateField("Connect", DataType::Long);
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
    sqlite3_exec(raw, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Search (Field1, Field2, Field3, Field4, Field5, Pages, "
                       "ScanDateTime, UserName, "
                       "LastChangeDateTime, Changer, Changes, Note) VALUES (?1, ?2, ?3, ?4, ?5, "
                       "?6, ?7, 'Guest', ?7, "
                       "'', 0, ?8)",
                       -1, &insert, nullptr);
    static const char* syllables[] = {"ber", "mai", "sch", "wag", "bec", "hof", "kel",
                                      "lin", "man", "ner", "ost", "rei", "sto", "tal",
                                      "wei", "zim", "alt", "fri", "gru", "hal"};
    std::mt19937 rng(42);
    for (int i = 0; i < kRecords; ++i) {
        std::string name;
        for (int k = 0; k < 3; ++k) {
            name += syllables[rng() % 20];
        }
        name[0] = static_cast<char>(name[0] - 32);
        std::string number = std::to_string(rng() % 100000);
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "Rechnung", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, "2001", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "Hamburg", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 6, 1 + static_cast<int>(rng() % 20));
        sqlite3_bind_double(insert, 7, 36000.0 + (rng() % 5000));
        sqlite3_bind_text(insert, 8, rng() % 20 == 0 ? "X   " : "    ", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    TableDef search = db.TableDefs("Search");
    IndexDef byField1 = search.CreateIndex("Field1");
    byField1.SetFields("+Field1");
    search.AppendIndex(byField1);
    sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr);
}

void ThroughDatabaseLayer(benchmark::State& state) {
    Database db = Database::Open(g_file);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Recordset rs = db.OpenRecordset(kDaoQuery);
        int fields = rs.FieldCount();
        for (int row = 0; row < kFirstRows && !rs.Eof(); ++row) {
            for (int f = 0; f < fields; ++f) {
                bytes += rs.Fields(f).Value().rawText().size();
            }
            rs.MoveNext();
        }
    }
    benchmark::DoNotOptimize(bytes);
}

void HandWrittenSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    tvx::dao::internal::registerArchiveFunctions(db); // the file's text order
    std::size_t bytes = 0;
    // Prepared once, as the layer keeps its statements prepared.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSqliteQuery, -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, "BER", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "BES", -1, SQLITE_STATIC);
        int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                bytes +=
                    text != nullptr ? std::string(reinterpret_cast<const char*>(text)).size() : 0;
            }
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(ThroughDatabaseLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandWrittenSqlite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    char dir[] = "/tmp/tvx-dao-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        return 1;
    }
    g_file = std::filesystem::path(dir) / "QBXDATA.mdb";
    std::fprintf(stderr, "building %d records ...\n", kRecords);
    buildArchive(g_file);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double dao = reporter.times["ThroughDatabaseLayer"];
    double peer = reporter.times["HandWrittenSqlite"];
    if (dao > 0 && peer > 0) {
        std::printf("first %d rows of the index search: database layer / hand-written SQLite = "
                    "%.2f (goal <= 1.5)\n",
                    kFirstRows, dao / peer);
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
