// Opening, transactions, properties, layout upgrades and the schema rules.

#include "platform/dao/tests/ArchiveFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

// Turns the outcome of a call into a number, so that it can be compared with a JetError constant:
// the number of the DaoError thrown, or 0 when nothing was thrown. Exceptions of another type pass
// through and fail the test. The tests here each build a database in a temporary directory of
// their own and drive it through the layer; where that cannot set up or show a state, they go to
// SQLite through a raw handle or fork a second process.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DaoError& e) {
        return e.number();
    }
    return 0;
}

// Runs `f` in a child process without root's rights to files, so
// permission checks work as for a user; returns what it returned.
int asUnprivilegedUser(const std::function<int()>& f) {
    // The rights are given up in a child because setuid cannot be taken back; the test process has
    // to keep its own for the chmod calls and the cleanup.
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            passwd* nobody = getpwnam("nobody");
            // The group goes first: once the user id is changed, the process has no right left to
            // change its group. 255 tells a failed setup apart from the small codes the callers
            // return.
            if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
                _exit(255);
            }
        }
        // _exit runs no destructors and no exit handlers, so the objects copied from the parent,
        // its TempDir among them, are not torn down a second time here.
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 254 stands for a child ended by a signal, which has no exit status of its own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

} // namespace

TEST(DatabaseTest, OpenErrorsAndShareModes) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "QBXDATA.mdb";
    makeArchive(file).Close();

    EXPECT_EQ(errorOf([&] { Database::Open(dir / "missing.mdb"); }), JetError::FileNotFound);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // text is on disk when the next line opens the file.
    std::ofstream(dir / "plain.mdb") << "this is not a database file at all, just some text";
    EXPECT_EQ(errorOf([&] { Database::Open(dir / "plain.mdb"); }), JetError::UnrecognizedFormat);

    {
        // The block ends the life of both shared handles. One still open would make the exclusive
        // open in the next block fail with FileInUse, just as it does here.
        Database shared = Database::Open(file);
        OpenOptions exclusive;
        exclusive.exclusive = true;
        EXPECT_EQ(errorOf([&] { Database::Open(file, exclusive); }), JetError::FileInUse);
        Database second = Database::Open(file); // shared opens share
        EXPECT_TRUE(second.IsOpen());
    }
    {
        OpenOptions exclusive;
        exclusive.exclusive = true;
        // Read-only and exclusive are independent: the handle still keeps other opens out, and its
        // own writes are refused, by statement as well as by AddNew, which fails at once and not
        // first at Update.
        exclusive.readOnly = true;
        Database alone = Database::Open(file, exclusive);
        EXPECT_EQ(errorOf([&] { Database::Open(file); }), JetError::FileInUse);
        EXPECT_EQ(errorOf([&] { alone.Execute("DELETE FROM Images"); }), JetError::ReadOnly);
        Recordset rs = alone.OpenRecordset("Search");
        EXPECT_EQ(errorOf([&] { rs.AddNew(); }), JetError::ReadOnly);
    }
    Database again = Database::Open(file); // the exclusive open left nothing behind
    again.Close();
    // Closing twice has to pass quietly; an exception here would fail the test without any EXPECT.
    again.Close();
    EXPECT_EQ(errorOf([&] { again.OpenRecordset("Search"); }), JetError::ObjectInvalid);
}

TEST(DatabaseTest, PermissionsGiveTheEngineErrors) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path folder = dir / "share";
    std::filesystem::create_directory(folder);
    std::filesystem::path file = folder / "QBXDATA.mdb";
    makeArchive(file).Close();
    // Other users need the right to pass through the temporary directory, or the child would fail
    // on the path before it met the rights under test.
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0555); // no journal can be made here
    // The file is writable for everyone, so the folder is the one obstacle left and the error must
    // be CouldNotLockFile, not CannotOpenFile.
    chmod(file.c_str(), 0666);
    // A writable file in a read-only folder: 3050; read-only opens work.
    int rc = asUnprivilegedUser([&] {
        // Each failure has a code of its own, since an EXPECT failing in the child would not reach
        // the parent: 1 is a wrong error from the writable open, 2 a wrong result of the read-only
        // one.
        if (errorOf([&] { Database::Open(file); }) != JetError::CouldNotLockFile) {
            return 1;
        }
        OpenOptions ro;
        ro.readOnly = true;
        ro.exclusive = true;
        Database db = Database::Open(file, ro);
        // makeArchive adds no records, so Eof right after opening is the correct answer.
        return db.OpenRecordset("SELECT * FROM Search").Eof() ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
    // The rights the other way round: anyone may create files in the folder, but the database
    // itself can be written by its owner alone.
    chmod(folder.c_str(), 0777);
    chmod(file.c_str(), 0644);
    rc = asUnprivilegedUser([&] {
        // The file itself is not writable for this user.
        return errorOf([&] { Database::Open(file); }) == JetError::CannotOpenFile ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
}

TEST(DatabaseTest, NestedTransactionsRollBackTheirPart) {
    tvx::test::TempDir dir("tvx-dao");
    Database db = makeArchive(dir / "a.mdb");
    // Without an open transaction both calls report an error instead of doing nothing.
    EXPECT_EQ(errorOf([&] { db.CommitTrans(); }), JetError::NotInTransaction);
    EXPECT_EQ(errorOf([&] { db.Rollback(); }), JetError::NotInTransaction);
    db.BeginTrans();
    db.Execute("INSERT INTO Images (Connect, Number, ImageFile) VALUES (1, 1, 10)");
    // The inner level covers row 2 alone. Its Rollback returns to level 1 with row 1 still
    // pending; the next inner level adds row 3 and hands it to the outer one on commit. The last
    // CommitTrans stores both, which leaves 1 and 3.
    db.BeginTrans();
    db.Execute("INSERT INTO Images (Connect, Number, ImageFile) VALUES (1, 2, 11)");
    EXPECT_EQ(db.TransactionLevel(), 2);
    db.Rollback();
    db.BeginTrans();
    db.Execute("INSERT INTO Images (Connect, Number, ImageFile) VALUES (1, 3, 12)");
    db.CommitTrans();
    db.CommitTrans();
    Recordset rs = db.OpenRecordset("SELECT * FROM Images ORDER BY Number");
    std::vector<int> numbers;
    for (; !rs.Eof(); rs.MoveNext()) {
        numbers.push_back(rs.Value("Number").toLong());
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
    // A rolled-back AddNew gives nothing back; the number stays used.
    Recordset search = db.OpenRecordset("Search", RecordsetType::Table);
    db.BeginTrans();
    search.AddNew();
    // Read before the Rollback, which takes the pending row away; the value is the lower bound for
    // the number checked at the end.
    int first = search.Value("Connect").toLong();
    search.SetValue("Field1", "x");
    search.Update();
    db.Rollback();
    EXPECT_TRUE(search.Eof() || search.RecordCount() == 0);
    search.AddNew();
    EXPECT_GE(search.Value("Connect").toLong(), first);
}

TEST(DatabaseTest, LayoutUpgradeAppendsColumnsAtTheEnd) {
    tvx::test::TempDir dir("tvx-dao");
    Database db = Database::Create(dir / "old.mdb");
    TableDef search = db.CreateTableDef("Search");
    for (const char* name : {"Field1", "Field2", "Field3", "Field4", "Field5"}) {
        search.AppendField(search.CreateField(name, DataType::Text, 50));
    }
    search.AppendField(search.CreateField("Pages", DataType::Integer));
    FieldDef connect = search.CreateField("Connect", DataType::Long);
    connect.attributes = FieldAttribute::AutoIncrement;
    search.AppendField(connect);
    for (const char* name :
         {"ScanDateTime", "UserName", "LastChangeDateTime", "Changer", "Changes"}) {
        // Two of the names contain "Date", ScanDateTime and LastChangeDateTime, and become dates.
        // UserName, Changer and Changes become text.
        search.AppendField(search.CreateField(
            name,
            std::string(name).find("Date") != std::string::npos ? DataType::Date : DataType::Text));
    }
    db.AppendTableDef(search);
    // Written under the old layout, so that the columns added below have a row without values for
    // them.
    db.Execute("INSERT INTO Search (Field1, Pages) VALUES ('alt', 1)");
    // Found in spite of the lower case. The 12 fields are five texts, Pages, Connect and the five
    // of the last loop.
    EXPECT_EQ(db.TableDefs("search").Fields().size(), 12u);

    // Level 1 of the archive's upgrade.
    TableDef t = db.TableDefs("Search");
    FieldDef note = t.CreateField("Note", DataType::Text, 4);
    note.allowZeroLength = true;
    // This definition comes from a table that exists, so appending alters the table itself; the
    // fresh definition above took effect through AppendTableDef.
    t.AppendField(note);
    FieldDef memo = t.CreateField("Memo", DataType::Memo);
    memo.allowZeroLength = true;
    t.AppendField(memo);
    // Names that differ in case alone count as the same field.
    EXPECT_EQ(errorOf([&] { t.AppendField(t.CreateField("memo", DataType::Memo)); }),
              JetError::NameExists);

    TableDef again = db.TableDefs("Search");
    ASSERT_EQ(again.Fields().size(), 14u);
    // Indexes count from 0, so 12 is the first place after the twelve old fields.
    EXPECT_EQ(again.Fields()[12].name, "Note");
    EXPECT_EQ(again.Fields()[12].size, 4);
    EXPECT_TRUE(again.Fields()[12].allowZeroLength);
    EXPECT_EQ(again.Fields()[13].type, DataType::Memo);
    Recordset rs = db.OpenRecordset("SELECT * FROM Search");
    EXPECT_EQ(rs.Fields(13).Name(), "Memo");
    EXPECT_TRUE(rs.Value("Note").isNull());
    // The old row has Null in Note. In plain SQL a comparison with NULL is not true, yet this
    // condition must let the row through; its Connect is 1, the first AutoNumber of the table.
    EXPECT_EQ(connectsOf(db, "SELECT * FROM Search WHERE (LEFT(Note,1)<>'X' OR Note=NULL)"),
              std::vector<int>{1});

    std::vector<std::string> names;
    for (const TableDef& def : db.TableDefs()) {
        names.push_back(def.Name());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Search"}); // the layer's own table stays hidden
    // This database was made with Create and not with makeArchive, so the full-text tables do not
    // exist in it.
    EXPECT_EQ(errorOf([&] { db.TableDefs("OCRSearch"); }), JetError::ItemNotFound);
}

TEST(DatabaseTest, DatabasePropertiesOfALibrary) {
    tvx::test::TempDir dir("tvx-dao");
    Database db = makeArchive(dir / "QBXGDATA.mdb");
    EXPECT_FALSE(db.HasProperty("CELLSUSED"));
    EXPECT_EQ(errorOf([&] { db.Property("CELLSUSED"); }), JetError::PropertyNotFound);
    // Stored as CellsUsed and asked for as CELLSUSED below: property names ignore case.
    db.SetProperty("CellsUsed", DataType::Boolean, Variant::boolean(true));
    db.SetProperty("RANGE", DataType::Text, "1");
    db.Close();
    // Opened anew so that the answers must come from the file and not from anything the first
    // handle remembered.
    db = Database::Open(dir / "QBXGDATA.mdb");
    EXPECT_TRUE(db.Property("CELLSUSED").toBool());
    // The type is kept as well: a Boolean must not come back as a plain number.
    EXPECT_EQ(db.Property("CELLSUSED").type(), VarType::Boolean);
    EXPECT_TRUE(db.HasProperty("range"));
    db.DeleteProperty("RANGE");
    EXPECT_FALSE(db.HasProperty("RANGE"));
}

TEST(DatabaseTest, SchemaRunsNoCodeOfItsOwn) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "foreign.mdb";
    makeArchive(file).Close();
    // Another program adds a view and a trigger that call a function.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        // SQLite looks up the functions of a view when the view is used, not when it is created,
        // so this works without side_effect being known. Tap leaves a row in Log whenever it
        // fires, which is the trace looked for below.
        ASSERT_EQ(
            sqlite3_exec(
                raw,
                "CREATE TABLE Log (x); "
                "CREATE VIEW Spy AS SELECT side_effect() AS x; "
                "CREATE TRIGGER Tap AFTER INSERT ON Images BEGIN INSERT INTO Log VALUES (1); END;",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    Database db = Database::Open(file);
    // Static because the callback is a plain C function pointer: its lambda cannot capture a local
    // variable.
    static int calls = 0;
    // A function with an effect, as an application might register one.
    sqlite3_create_function(
        db.NativeHandle(), "side_effect", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            ++calls;
            sqlite3_result_int(ctx, 1);
        },
        nullptr, nullptr);
    // Which error comes does not matter. The counter on the next line shows that the function did
    // not run before the statement failed.
    EXPECT_NE(errorOf([&] { db.OpenRecordset("SELECT * FROM Spy"); }), 0);
    EXPECT_EQ(calls, 0);
    // The insert itself succeeds; the empty Log afterwards shows that the trigger did not fire.
    db.Execute("INSERT INTO Images (Connect, Number, ImageFile) VALUES (1, 1, 1)");
    EXPECT_EQ(db.OpenRecordset("SELECT COUNT(*) AS N FROM Log").Value("N").toLong(), 0);
    // The defensive flag keeps the schema table out of reach.
    EXPECT_EQ(
        sqlite3_exec(
            db.NativeHandle(),
            "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'x' WHERE name = 'Log'",
            nullptr, nullptr, nullptr),
        SQLITE_ERROR);
    // The journal stays a rollback journal.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.NativeHandle(), "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "delete");
    sqlite3_finalize(stmt);
}

TEST(DatabaseTest, RecordsetsOpenedAfterALayoutChangeShowItsColumns) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "QBXDATA.mdb";
    Database db = makeArchive(file);
    addRecords(db, {RecordSpec("a"), RecordSpec("b")});
    // The same statements once before the change, so they are cached.
    const int before = db.OpenRecordset("Images", RecordsetType::Table).FieldCount();
    EXPECT_EQ(db.OpenRecordset("SELECT * FROM Images").FieldCount(), before);
    TableDef images = db.TableDefs("Images");
    images.AppendField(images.CreateField("Side", DataType::Integer));
    // On this connection, and on another one whose workstation made the
    // change, the table and "*" have the new column; its properties hold.
    Database other = Database::Open(file);
    Database* both[] = {&db, &other};
    for (Database* d : both) {
        EXPECT_EQ(d->OpenRecordset("Images", RecordsetType::Table).FieldCount(), before + 1);
        Recordset all = d->OpenRecordset("SELECT * FROM Images");
        EXPECT_EQ(all.FieldCount(), before + 1);
        // Rows written before the change have no value for the new column.
        EXPECT_TRUE(all.Fields("Side").Value().isNull());
    }
    // Now the other way round: the change is made through `other` and must show on `db`, including
    // the property that forbids empty text.
    TableDef search = other.TableDefs("Search");
    FieldDef memo = search.CreateField("Remark", DataType::Text, 20);
    memo.allowZeroLength = false;
    search.AppendField(memo);
    const std::vector<FieldDef> fields = db.TableDefs("Search").Fields();
    for (const FieldDef& f : fields) {
        if (f.name == "Remark") {
            EXPECT_FALSE(f.allowZeroLength);
        }
    }
    // The loop above checks the field if it finds it; this line fails if the column is missing
    // altogether.
    EXPECT_EQ(db.OpenRecordset("SELECT * FROM Search").Fields("Remark").Value().isNull(), true);
}

// Another workstation saving over and over while this one opens the
// database: the journals it sees beside the file are that workstation's,
// in use, and none may be told as one the engine used up (nor copied).
TEST(DatabaseTest, AnotherWorkstationsJournalInUseIsNeverToldAsUsedUp) {
    tvx::test::TempDir dir("tvx-dao");
    std::filesystem::path file = dir / "QBXDATA.mdb";
    makeArchive(file).Close();
    // The pipe carries no data. Closing its write end is the signal for the saver to stop.
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        // The child has to drop its copy of the write end: as long as one is open, the parent's
        // close would not bring the end of file.
        close(stop[1]);
        // Non-blocking, read gives -1 while the pipe is open and empty, which keeps the loop below
        // going, and 0 once the parent has closed it.
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        // The connection is opened after the fork, as SQLite connections must not be carried over
        // into a child process.
        sqlite3* raw = nullptr;
        if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) {
            _exit(1);
        }
        sqlite3_busy_timeout(raw, 5000);
        char byte = 0;
        // Saves, one after another, until the pipe is closed.
        for (int n = 0; read(stop[0], &byte, 1) < 0; ++n) {
            // IMMEDIATE takes the write lock at the start, so the wait for other users falls on
            // BEGIN instead of on the first write.
            const std::string save = "BEGIN IMMEDIATE; INSERT INTO Images (Connect, Number, "
                                     "ImageFile) VALUES (" +
                                     std::to_string(n) + ", 1, 1); COMMIT;";
            if (sqlite3_exec(raw, save.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                // A failed COMMIT can leave the transaction open, and the next BEGIN would then
                // fail.
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            // A moment between saves, in which the other's opening can read.
            usleep(300);
        }
        sqlite3_close(raw);
        _exit(0);
    }
    close(stop[0]);
    int told = 0;
    std::string failed;
    OpenOptions patient;
    // Far more patience than the saver's 5000 ms, because each open competes with a stream of
    // writes.
    patient.busyTimeoutMs = 20000;
    try {
        for (int i = 0; i < 150; ++i) {
            Database db = Database::Open(file, patient);
            // Sums what each open reports as set aside; as the journals here belong to the saver,
            // every list has to be empty.
            told += static_cast<int>(db.KeptAside().size());
        }
    } catch (const std::exception& e) {
        failed = e.what(); // the saver is stopped all the same
    }
    // Has to come before waitpid: the saver ends when it sees the pipe closed, and the two would
    // otherwise wait for each other.
    close(stop[1]);
    int status = 0;
    waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(told, 0);
    // The folder is searched too, so a copy that was made without being reported is also found.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".kept"), std::string::npos) << entry.path();
    }
}
