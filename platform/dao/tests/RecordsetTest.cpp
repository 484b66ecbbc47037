// Recordsets: moving, Seek, Find, bookmarks, clones and writing rows.

#include "platform/dao/tests/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include <sqlite3.h>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

// Gives each test a fresh archive of 300 records whose names repeat or are Null, so that reading
// in batches, seeking and finding meet ties. The record made from i has Connect i + 1 and 1 + i %
// 3 page rows, and the image numbers expected below follow Connect * 100 + Number. The tests take
// their expected values from these formulas or from a second reading of the same rows. The last
// test, on values by index, builds a table of its own with one column for each field type.
class RecordsetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = makeArchive(dir_ / "QBXDATA.mdb");
        // 300 records over few names, some without a name: many batches
        // with ties and Nulls in the sort key.
        std::vector<RecordSpec> records;
        for (int i = 0; i < 300; ++i) {
            // For example i = 1 gives Name1 with 2 pages and i = 14 gives "x" with 3. "x" falls on
            // the 43 multiples of 7; each page count falls on 100 records, which makes 600 page
            // rows.
            records.emplace_back(i % 7 == 0 ? "x" : "Name" + std::to_string(i % 13), "", 1 + i % 3);
        }
        addRecords(db_, records);
        // RecordSpec holds plain strings and cannot carry a Null, so "x" marks the rows that get
        // one here.
        db_.Execute("UPDATE Search SET Field1 = Null WHERE Field1 = 'x'");
    }
    // Starts from the first row wherever the recordset stands. It needs at least one row, as
    // MoveFirst on an empty recordset throws.
    std::vector<int> allForward(Recordset& rs) {
        std::vector<int> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            out.push_back(rs.Value("Connect").toLong());
        }
        return out;
    }
    // Declared before db_, so it is destroyed after it: the database handle is gone before the
    // directory is.
    tvx::test::TempDir dir_{"tvx-dao"};
    Database db_;
};

} // namespace

TEST_F(RecordsetTest, BatchesFollowTheStatementOrderBothWays) {
    // Sort terms among the fields, terms that are not (an expression, a
    // column left out), and the row id that breaks ties. Where the order
    // leaves ties, the statement read whole may give them in any order.
    struct OrderCase {
        std::string items;
        std::string order;
        bool total;
    };
    const std::vector<OrderCase> cases = {
        {"*", "Field1, Connect", true},
        {"*", "Field1 DESC, Connect", true},
        {"*", "Pages DESC, Field1", true},
        {"*", "Field1", false},
        {"*", "LEFT(Field1, 5) DESC, Pages, Connect", true},
        {"Connect, Pages", "Field1 DESC, Pages", false},
        {"Pages, Connect, Field1", "field1, Pages DESC", false},
    };
    for (const auto& [items, order, total] : cases) {
        SCOPED_TRACE(items + " / " + order);
        std::string sql = "SELECT " + items + " FROM Search ORDER BY " + order;
        // The whole order as SQLite gives it in one statement.
        std::vector<int> expected;
        {
            // DISTINCT drops no row, since Connect differs in each one; it has the result read
            // whole, as a yardstick for the reading in batches.
            Recordset whole = db_.OpenRecordset("SELECT DISTINCT * FROM Search ORDER BY " + order);
            for (; !whole.Eof(); whole.MoveNext()) {
                expected.push_back(whole.Value("Connect").toLong());
            }
        }
        Recordset rs = db_.OpenRecordset(sql);
        std::vector<int> forward = allForward(rs);
        ASSERT_EQ(forward.size(), 300u);
        // For the other cases the number of rows and the agreement of the two directions are what
        // is checked.
        if (total) {
            EXPECT_EQ(forward, expected);
        }
        std::vector<int> backward;
        // Goes from the last row until it has stepped off the front. The result is turned round
        // afterwards for the comparison, and tied rows must come out in the same sequence both
        // ways.
        for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) {
            backward.push_back(rs.Value("Connect").toLong());
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward);
        EXPECT_EQ(rs.RecordCount(), 300);
    }
}

// A hit list: a prefix search on a text column shown in record order. The
// rows come from the record order, with the pattern as a filter, rather than
// from a range of the text column's index that would then have to be sorted;
// and the first 50 rows, with the step past the last of them, cost one
// statement.
TEST_F(RecordsetTest, HitListInRecordOrderRunsOnceWithoutSortingTheTextIndex) {
    const std::string sql = "SELECT * FROM Search WHERE Field1 LIKE 'name1*' ORDER BY Connect";
    std::vector<int> expected;
    for (int i = 0; i < 300; ++i) {
        const int name = i % 13;
        // The pattern ignores case and fits Name1, Name10, Name11 and Name12, hence the remainders
        // 1 and 10 to 12. Multiples of 7 are left out because their name is Null. So i = 1 and i =
        // 10 give Connect 2 and 11, while i = 14 drops out.
        if (i % 7 != 0 && (name == 1 || name >= 10)) {
            expected.push_back(i + 1);
        }
    }
    // The first loop below reads 50 rows and steps to the next one, which has to exist for the
    // check that Eof is not reached.
    ASSERT_GT(expected.size(), 51u);

    int runs = 0;
    sqlite3* handle = db_.NativeHandle();
    // Set before the recordset is opened, so that what the opening runs is counted as well. The
    // LIKE of the query reaches SQLite as tvx_like, which sets this statement apart from others on
    // the connection.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void* text) {
            if (std::string_view(static_cast<const char*>(text)).find("tvx_like") !=
                std::string_view::npos) {
                ++*static_cast<int*>(count);
            }
            return 0;
        },
        &runs);
    Recordset rs = db_.OpenRecordset(sql);
    std::vector<int> first;
    // The fiftieth MoveNext already stands on row 51, so the count below covers the step past the
    // last row shown.
    for (int row = 0; row < 50 && !rs.Eof(); ++row) {
        first.push_back(rs.Value("Connect").toLong());
        rs.MoveNext();
    }
    EXPECT_FALSE(rs.Eof());
    // Checked before the rest is read, as reading on may run further statements.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(first, std::vector<int>(expected.begin(), expected.begin() + 50));
    // The rest follows in order.
    for (; !rs.Eof(); rs.MoveNext()) {
        first.push_back(rs.Value("Connect").toLong());
    }
    EXPECT_EQ(first, expected);

    // What SQLite was asked: no walk along the Field1 index with a sort.
    std::string plan;
    // A connection has one trace callback, so this replaces the counter above. It keeps the
    // statement's SQL text, which can be prepared again below.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* out, void* stmt, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (std::string_view(sql).find("tvx_like") != std::string_view::npos) {
                *static_cast<std::string*>(out) = sql;
            }
            return 0;
        },
        &plan);
    // Opened just to have its SQL caught; the recordset itself is dropped at once.
    db_.OpenRecordset(sql);
    // The callback writes into the local `plan`, so it must be off before that text is used and
    // before the variable goes out of scope.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    // Empty text would mean that no statement with tvx_like ran and there is no plan to look at.
    ASSERT_FALSE(plan.empty());
    sqlite3_stmt* explain = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(handle, ("EXPLAIN QUERY PLAN " + plan).c_str(), -1, &explain, nullptr),
        SQLITE_OK);
    std::string detail;
    while (sqlite3_step(explain) == SQLITE_ROW) {
        // Column 3 of EXPLAIN QUERY PLAN is the readable description of the step.
        detail += reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
        detail += "\n";
    }
    sqlite3_finalize(explain);
    // A range taken from the text column's index would name Field1 in its step, and TEMP B-TREE is
    // how SQLite reports a separate sort. The whole plan is printed if either turns up.
    EXPECT_EQ(detail.find("Field1"), std::string::npos) << detail;
    EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << detail;
}

TEST_F(RecordsetTest, EofBofAndNoCurrentRecord) {
    Recordset none = db_.OpenRecordset("SELECT * FROM Images WHERE Connect = 0");
    // With no rows both ends are reached at once, and a move to the first row is an error rather
    // than a move that does nothing.
    EXPECT_TRUE(none.Eof());
    EXPECT_TRUE(none.Bof());
    EXPECT_EQ(none.RecordCount(), 0);
    try {
        none.MoveFirst();
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::NoCurrentRecord);
    }
    // Connect 2 comes from i = 1 and so has two pages; the second MoveNext leaves the last row and
    // reaches Eof.
    Recordset two = db_.OpenRecordset("SELECT * FROM Images WHERE Connect = 2 ORDER BY Number");
    EXPECT_FALSE(two.Bof());
    two.MoveNext();
    two.MoveNext();
    EXPECT_TRUE(two.Eof());
    EXPECT_THROW(two.Value("Number"), DaoError);
    // Reaching Eof is allowed, a further step beyond it is not.
    EXPECT_THROW(two.MoveNext(), DaoError);
    // From Eof the step back lands on the last row, so the position after the end counts as a
    // place of its own. The same holds at the front: from row 2 two steps back pass row 1 and
    // reach Bof.
    two.MovePrevious();
    EXPECT_EQ(two.Value("Number").toLong(), 2);
    two.MovePrevious();
    two.MovePrevious();
    EXPECT_TRUE(two.Bof());
}

TEST_F(RecordsetTest, SeekOnNamedIndexes) {
    Recordset images = db_.OpenRecordset("Images", RecordsetType::Table);
    EXPECT_THROW(images.Seek("=", {5, 1}), DaoError); // no index yet (3019)
    images.SetIndex("ConnectNummer");
    // The values follow the order of the index fields, Connect and then Number.
    images.Seek("=", {Variant(3), Variant(2)});
    ASSERT_FALSE(images.NoMatch());
    EXPECT_EQ(images.Value("ImageFile").toLong(), 302);
    images.MoveNext(); // on in index order
    // Connect 3 comes from i = 2 and has three pages, so the entry after (3, 2) is (3, 3).
    EXPECT_EQ(images.Value("Connect").toLong(), 3);
    EXPECT_EQ(images.Value("Number").toLong(), 3);

    images.Seek("=", {Variant(3), Variant(9)});
    EXPECT_TRUE(images.NoMatch());
    // A Seek without a match leaves no current row, unlike a failed Find, which stays where it
    // was.
    EXPECT_THROW(images.Value("Number"), DaoError);

    // The key need not exist: the first entry at or after (3, 9) is (4, 1), because the pages of
    // record 3 end at 3.
    images.Seek(">=", {Variant(3), Variant(9)});
    ASSERT_FALSE(images.NoMatch());
    EXPECT_EQ(images.Value("Connect").toLong(), 4);
    // With the leading field alone, "<" passes over every entry of record 3 and takes the last one
    // before them, (2, 2).
    images.Seek("<", {Variant(3)});
    EXPECT_EQ(images.Value("Connect").toLong(), 2);
    EXPECT_EQ(images.Value("Number").toLong(), 2);
    // An exact entry counts for "<=", so (3, 1) finds itself.
    images.Seek("<=", {Variant(3), Variant(1)});
    EXPECT_EQ(images.Value("ImageFile").toLong(), 301);
    // Record 7 comes from i = 6 and has a single page, so its first entry is also its last.
    images.Seek("=", {Variant(7)}); // the leading field alone
    EXPECT_EQ(images.Value("Number").toLong(), 1);

    try {
        images.SetIndex("NoSuchIndex");
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::NotAnIndex);
    }
    Recordset dynaset = db_.OpenRecordset("SELECT * FROM Images");
    // Named indexes belong to recordsets of the Table type; one opened from a statement refuses
    // them.
    EXPECT_THROW(dynaset.SetIndex("ConnectNummer"), DaoError);
    // The count is that of the whole table, whatever the Seek calls before it found: 100 * (1 + 2
    // + 3).
    EXPECT_EQ(images.RecordCount(), 600);
}

TEST_F(RecordsetTest, FindBookmarkCloneAndPosition) {
    Recordset pages = db_.OpenRecordset("SELECT * FROM Images WHERE Connect = 3 ORDER BY Number");
    pages.FindFirst("Number = 2");
    ASSERT_FALSE(pages.NoMatch());
    EXPECT_EQ(pages.Value("ImageFile").toLong(), 302);
    // Kept until the end of the test, where it must still lead to page 2 after all the moves
    // between.
    std::string mark = pages.Bookmark();
    // The search begins after the current row: page 2 would fit as well but is passed over, and
    // page 3 is found.
    pages.FindNext("Number > 1");
    EXPECT_EQ(pages.Value("Number").toLong(), 3);
    pages.FindNext("Number > 1");
    EXPECT_TRUE(pages.NoMatch());
    EXPECT_EQ(pages.Value("Number").toLong(), 3); // stays where it was
    // Searches from the end, so of pages 1 and 2, which both fit, the later one is found.
    pages.FindLast("Number < 3");
    EXPECT_EQ(pages.Value("Number").toLong(), 2);
    pages.FindPrevious("ImageFile = 301");
    EXPECT_EQ(pages.Value("Number").toLong(), 1);
    // Positions count from 0.
    EXPECT_EQ(pages.AbsolutePosition(), 0);

    Recordset hits = db_.OpenRecordset(
        "SELECT * FROM Search WHERE Field1 LIKE 'name1*' ORDER BY Field1, Connect");
    // Field1 is compared without regard to case. The first row that fits comes from i = 38, with
    // 38 % 13 = 12 and 38 % 3 = 2, and so has Connect 39.
    hits.FindFirst("Field1 = 'NAME12' AND Pages = 3");
    ASSERT_FALSE(hits.NoMatch());
    Recordset clone = hits.Clone();
    // A bookmark of the original is valid in its clone. From there each moves by itself, so the
    // step below leaves `hits` where it is.
    clone.SetBookmark(hits.Bookmark());
    EXPECT_EQ(clone.Value("Connect").toLong(), hits.Value("Connect").toLong());
    clone.MoveNext();
    EXPECT_NE(clone.Bookmark(), hits.Bookmark());
    std::string found = hits.Bookmark();
    long long position = hits.AbsolutePosition();
    // Name1, Name10 and Name11 sort before Name12, so the row found cannot be the first.
    EXPECT_GT(position, 0);
    hits.MoveFirst();
    // The position has to lead back to the very same row, which the bookmark proves, after a move
    // to another place in between.
    hits.SetAbsolutePosition(position);
    EXPECT_EQ(hits.Bookmark(), found);
    Recordset unplaced = hits.Clone(); // a fresh clone has no current row
    EXPECT_THROW(unplaced.Bookmark(), DaoError);
    pages.SetBookmark(mark);
    EXPECT_EQ(pages.Value("Number").toLong(), 2);
    EXPECT_THROW(pages.SetBookmark("not a bookmark"), DaoError);
    // A criterion that cannot be parsed is an error, not a search without a match.
    EXPECT_THROW(pages.FindFirst("Number = = 2"), DaoError);
}

TEST_F(RecordsetTest, AddNewGivesTheAutoNumberBeforeUpdate) {
    Recordset search = db_.OpenRecordset("Search", RecordsetType::Table);
    search.SetIndex("Connect");
    search.AddNew();
    int connect = search.Value("Connect").toLong();
    // The 300 records of SetUp used 1 to 300. The number is there as soon as AddNew has run, so it
    // can be written into other rows before the record itself is saved.
    EXPECT_EQ(connect, 301);
    search.SetValue("Field1", "Neu");
    search.SetValue("Note", "    ");
    search.SetValue("Changes", 0);
    search.Update();
    EXPECT_EQ(search.EditMode(), EditMode::None);
    // LastModified leads to the row just written; the test does not count on Update to make the
    // new row current.
    search.SetBookmark(search.LastModified());
    EXPECT_EQ(search.Value("Connect").toLong(), connect);
    EXPECT_EQ(search.Value("Field1").toText(), "Neu");

    // A number read and then dropped is not given again.
    search.AddNew();
    int dropped = search.Value("Connect").toLong();
    // Drops the pending row but not the use of its number: the row added next must get a higher
    // one.
    search.CancelUpdate();
    search.AddNew();
    search.SetValue("Field1", "Next");
    search.Update();
    search.SetBookmark(search.LastModified());
    EXPECT_GT(search.Value("Connect").toLong(), dropped);

    // Edit writes through; Delete leaves a deleted current row.
    search.Seek("=", {connect});
    search.Edit();
    // Reading during an edit gives the value of the row being edited, here the 0 stored above, so
    // 1 is written.
    search.SetValue("Changes", search.Value("Changes").toLong() + 1);
    search.Update();
    // After an Edit the same row stays current and shows what was saved; no bookmark is needed,
    // unlike after AddNew.
    EXPECT_EQ(search.Value("Changes").toLong(), 1);
    search.Delete();
    try {
        search.Value("Field1");
        ADD_FAILURE();
    } catch (const DaoError& e) {
        // The deleted row has an error of its own, different from having no current record, until
        // a move or Seek leaves it.
        EXPECT_EQ(e.number(), JetError::RecordDeleted);
    }
    search.Seek("=", {connect});
    EXPECT_TRUE(search.NoMatch());
    EXPECT_THROW(search.Update(), DaoError); // 3020 without AddNew/Edit
}

TEST_F(RecordsetTest, FieldsKeepTheirTypesAndLimits) {
    Recordset search = db_.OpenRecordset("Search", RecordsetType::Table);
    EXPECT_EQ(search.FieldCount(), 15);
    EXPECT_EQ(search.Fields(0).Name(), "Field1"); // by position, in creation order
    EXPECT_EQ(search.Fields(6).Name(), "Connect");
    // Masked, because other attribute bits may be set beside this one.
    EXPECT_EQ(search.Fields("connect").Attributes() & FieldAttribute::AutoIncrement,
              FieldAttribute::AutoIncrement);
    EXPECT_EQ(search.Fields("Note").Size(), 4);
    EXPECT_EQ(search.Fields("Memo").Type(), DataType::Memo);
    EXPECT_EQ(search.Fields("ScanDateTime").Type(), DataType::Date);
    EXPECT_EQ(search.Value("ScanDateTime").type(), VarType::Date);
    EXPECT_EQ(search.Fields("Pages").Type(), DataType::Integer);
    EXPECT_TRUE(search.Fields("Memo").AllowZeroLength());
    EXPECT_FALSE(search.Fields("Field1").AllowZeroLength());
    EXPECT_THROW(search.Fields("Nothing"), DaoError);

    search.AddNew();
    // The limits are enforced by SetValue itself. A refused value leaves the AddNew open, so
    // several can be tried one after another on the same pending row.
    auto expectError = [&](const char* field, const Variant& v, int number) {
        try {
            search.SetValue(field, v);
            ADD_FAILURE() << field;
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), number) << field;
        }
    };
    expectError("Note", "12345", JetError::FieldTooSmall);
    // Integer is a 16-bit type that ends at 32767.
    expectError("Pages", 70000, JetError::NumericOverflow);
    expectError("Pages", "many", JetError::DataTypeConversion);
    // Text that reads as a number is converted, and comes back with the field's type instead of as
    // text.
    search.SetValue("Pages", "12");
    EXPECT_EQ(search.Value("Pages").type(), VarType::Integer);
    // SetValue accepts the empty text even though Field1 does not allow it; the refusal comes at
    // Update, and its description names the field.
    search.SetValue("Field1", "");
    try {
        search.Update();
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::ZeroLengthNotAllowed);
        EXPECT_NE(e.description().find("Field1"), std::string::npos);
    }
}

TEST_F(RecordsetTest, SnapshotsAndGroupedStatementsAreReadOnly) {
    Recordset snapshot = db_.OpenRecordset("SELECT * FROM Search", RecordsetType::Snapshot);
    EXPECT_FALSE(snapshot.Updatable());
    EXPECT_THROW(snapshot.Edit(), DaoError);
    Recordset grouped =
        db_.OpenRecordset("SELECT Pages, COUNT(*) AS N FROM Search GROUP BY Pages ORDER BY Pages");
    // Pages has the values 1, 2 and 3, with 100 records for each.
    EXPECT_EQ(grouped.RecordCount(), 3);
    EXPECT_EQ(grouped.Value("N").toLong(), 100);
    try {
        // A grouped row stands for many records, so there is no single one to write to, and AddNew
        // is refused at once.
        grouped.AddNew();
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::ReadOnly);
    }
}

// A forward-only recordset steps through its statement once: the rows and
// values of a dynaset in its order, other statements free to run meanwhile,
// every move but forward refused.
TEST_F(RecordsetTest, ForwardOnlyGivesTheRowsOnceInOrder) {
    const std::string sql = "SELECT * FROM Search WHERE Pages >= 2 ORDER BY Field1, Connect";
    Recordset dynaset = db_.OpenRecordset(sql);
    Recordset once = db_.OpenRecordset(sql, RecordsetType::ForwardOnly);
    EXPECT_FALSE(once.Updatable());
    once.MoveFirst(); // where it stands: allowed
    int rows = 0;
    // Both recordsets advance together in the loop header, so each pass compares the same row of
    // the two.
    for (dynaset.MoveFirst(); !dynaset.Eof(); dynaset.MoveNext(), once.MoveNext(), ++rows) {
        ASSERT_FALSE(once.Eof()) << rows;
        for (int f = 0; f < dynaset.FieldCount(); ++f) {
            EXPECT_EQ(once.Fields(f).Value().toText(), dynaset.Fields(f).Value().toText())
                << rows << " " << f;
        }
        // Another statement meanwhile.
        Recordset other = db_.OpenRecordset("SELECT count(*) AS N FROM Images");
        EXPECT_GE(other.Value("N").toLong(), 0);
        // A forward-only recordset counts the rows it has come to so far: 1 on the first row, 200
        // on the last.
        EXPECT_EQ(once.RecordCount(), rows + 1);
    }
    EXPECT_TRUE(once.Eof());
    // Two of the three page counts are at least 2, which gives 200 of the 300 records.
    EXPECT_EQ(rows, 200);
    // True for error 3251 alone; another DaoError, or none, makes the check fail.
    const auto refused = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const DaoError& e) {
            return e.number() == 3251;
        }
        return false;
    };
    // Requery starts the used-up statement again. The MoveNext then leaves the first row, because
    // MoveFirst on it is allowed, as shown above, and would not be refused.
    once.Requery();
    once.MoveNext();
    EXPECT_TRUE(refused([&] { once.MoveFirst(); }));
    EXPECT_TRUE(refused([&] { once.MovePrevious(); }));
    EXPECT_TRUE(refused([&] { once.MoveLast(); }));
    EXPECT_TRUE(refused([&] { once.Clone(); }));
    EXPECT_TRUE(refused([&] { once.Bookmark(); }));
    EXPECT_TRUE(refused([&] { once.FindFirst("Pages = 2"); }));

    Recordset none =
        db_.OpenRecordset("SELECT * FROM Search WHERE Pages > 99", RecordsetType::ForwardOnly);
    EXPECT_TRUE(none.Bof() && none.Eof());
}

// Value(index) is Fields(index).Value(): every field type, Null and not,
// through every kind of recordset, while editing, and with the same errors
// where there is no value to give.
TEST(RecordsetValueTest, ValueByIndexIsTheFieldsValue) {
    tvx::test::TempDir dir{"tvx-dao"};
    Database db = Database::Create(dir / "kinds.mdb");
    TableDef t = db.CreateTableDef("Kinds");
    const std::vector<std::pair<const char*, DataType>> kinds = {
        {"B", DataType::Boolean}, {"Y", DataType::Byte},        {"I", DataType::Integer},
        {"L", DataType::Long},    {"C", DataType::Currency},    {"S", DataType::Single},
        {"D", DataType::Double},  {"T", DataType::Date},        {"Bin", DataType::Binary},
        {"Txt", DataType::Text},  {"Lb", DataType::LongBinary}, {"M", DataType::Memo},
    };
    for (const auto& [name, type] : kinds) {
        // The size 50 is also given to the Memo and LongBinary fields, and the longer values
        // written below show that it does not limit them.
        t.AppendField(t.CreateField(name, type, type == DataType::Binary ? 16 : 50));
    }
    db.AppendTableDef(t);
    {
        Recordset rows = db.OpenRecordset("Kinds", RecordsetType::Table);
        rows.AddNew();
        rows.SetValue("B", true);
        rows.SetValue("Y", 200);
        rows.SetValue("I", -3);
        rows.SetValue("L", 123456);
        rows.SetValue("C", Variant::currency(12345));
        rows.SetValue("S", 1.5);
        rows.SetValue("D", 2.25);
        rows.SetValue("T", Variant::date(36951.5));
        // The zero in the middle would cut the value short if it were treated as C text.
        rows.SetValue("Bin", Variant::binary({1, 0, 2}));
        rows.SetValue("Txt", "M\xFCller"); // code page 1252
        rows.SetValue("Lb", Variant::binary(std::vector<std::uint8_t>(300, 7)));
        rows.SetValue("M", std::string(400, 'm'));
        rows.Update();
        rows.AddNew(); // every field Null
        rows.Update();
    }
    // The type is compared apart from the value, so that a difference in type is reported by
    // itself.
    auto same = [](Recordset& rs, const std::string& where) {
        for (int f = 0; f < rs.FieldCount(); ++f) {
            const Variant byField = rs.Fields(f).Value();
            const Variant byIndex = rs.Value(f);
            EXPECT_EQ(byIndex.type(), byField.type()) << where << " field " << f;
            EXPECT_TRUE(byIndex == byField) << where << " field " << f;
        }
    };
    auto errorOf = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const DaoError& e) {
            return e.number();
        }
        return 0;
    };
    // Covers the ways a row can be read: a table, a statement in batches, a snapshot, a single
    // forward pass, a result read whole because of DISTINCT, and computed columns that shift the
    // table's own fields to higher indexes.
    const std::vector<std::pair<std::string, RecordsetType>> sources = {
        {"Kinds", RecordsetType::Table},
        {"SELECT * FROM Kinds ORDER BY L", RecordsetType::Dynaset},
        {"SELECT * FROM Kinds ORDER BY L DESC", RecordsetType::Snapshot},
        {"SELECT * FROM Kinds", RecordsetType::ForwardOnly},
        {"SELECT DISTINCT * FROM Kinds", RecordsetType::Dynaset},
        {"SELECT L + 1 AS N, Txt & 'x' AS J, * FROM Kinds", RecordsetType::Dynaset},
    };
    for (const auto& [source, type] : sources) {
        Recordset rs = db.OpenRecordset(source, type);
        int rows = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++rows) {
            same(rs, source + " row " + std::to_string(rows));
        }
        EXPECT_EQ(rows, 2) << source;
        // The loop has ended at Eof, so a valid index finds no row.
        EXPECT_EQ(errorOf([&] { rs.Value(0); }), JetError::NoCurrentRecord) << source;
        EXPECT_EQ(errorOf([&] { rs.Value(0); }), errorOf([&] { rs.Fields(0).Value(); }));
        // The index is checked before the row: even without a current record, an index below 0 or
        // equal to FieldCount gives ItemNotFound.
        EXPECT_EQ(errorOf([&] { rs.Value(-1); }), JetError::ItemNotFound) << source;
        EXPECT_EQ(errorOf([&] { rs.Value(rs.FieldCount()); }), JetError::ItemNotFound);
        rs.Close();
        EXPECT_EQ(errorOf([&] { rs.Value(0); }), errorOf([&] { rs.Fields(0).Value(); }));
        // Comparing the two ways of reading would also pass if neither threw, so an error is
        // demanded separately.
        EXPECT_NE(errorOf([&] { rs.Value(0); }), 0) << source;
    }
    // While a row is edited or added, the values being written.
    Recordset rs = db.OpenRecordset("SELECT * FROM Kinds ORDER BY L");
    // Nulls sort first in ascending order, so the row edited here is the one whose fields are all
    // Null.
    rs.Edit();
    rs.SetValue("Txt", "neu");
    rs.SetValue("L", 7);
    same(rs, "edit");
    // Txt is the tenth of the fields above and so has index 9; the value is the pending one, not
    // the Null in the table.
    EXPECT_EQ(rs.Value(9).rawText(), "neu");
    rs.CancelUpdate();
    rs.AddNew();
    rs.SetValue("D", 0.5);
    same(rs, "add");
    // A Recordset that was not opened has to behave alike through both calls, whichever error that
    // gives.
    EXPECT_EQ(errorOf([] { Recordset().Value(0); }), errorOf([] { Recordset().Fields(0); }));
}
