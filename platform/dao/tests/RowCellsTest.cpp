// A row read into cells gives, field by field, the value read straight from
// the statement: every field type against Null, texts, numbers stored as
// text, blobs, values of expressions without a type, texts longer than the
// row's first buffer; and the sort key in front of the fields comes back as
// it was stored.

#include "platform/dao/internal/RowCells.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/SqlValue.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

using namespace tvx::dao;
using namespace tvx::dao::internal;

namespace {

struct FieldCase {
    std::string sql; // the result column
    DataType type;
    bool typeKnown;
};

std::vector<FieldCase> fieldCases() {
    const std::string longText = "'" + std::string(700, 'x') + "'";
    return {
        {"'Meier'", DataType::Text, true},
        {"NULL", DataType::Text, true},
        {"''", DataType::Text, true},
        {"'Gr\xC3\xBC\xC3\x9F"
         "e'",
         DataType::Text, true},        // leaves ASCII
        {"123", DataType::Text, true}, // a number in a text field
        {"1.5", DataType::Memo, true},
        {longText, DataType::Memo, true},
        {"7", DataType::Integer, true},
        {"70000", DataType::Integer, true}, // wider than the field
        {"'12'", DataType::Integer, true},  // a number stored as text
        {"NULL", DataType::Integer, true},
        {"2147483647", DataType::Long, true},
        {"x'0102'", DataType::Long, true},
        {"0", DataType::Boolean, true},
        {"5", DataType::Boolean, true},
        {"12.3456", DataType::Currency, true},
        {"1.1", DataType::Single, true},
        {"2.5", DataType::Double, true},
        {"3", DataType::Double, true},
        {"43440.5", DataType::Date, true},
        {"'2001-01-01'", DataType::Date, true},
        {"x'00ff10'", DataType::Binary, true},
        {"'abc'", DataType::LongBinary, true},
        {"zeroblob(0)", DataType::LongBinary, true},
        {"NULL", DataType::Binary, true},
        {"5", DataType::Text, false},
        {"5000000000", DataType::Text, false},
        {"2.5", DataType::Text, false},
        {"'txt'", DataType::Text, false},
        {"x'01'", DataType::Text, false},
        {"NULL", DataType::Text, false},
        {longText, DataType::Text, false},
    };
}

class RowCellsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    void TearDown() override {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    // Runs `sql` and stands on its first row; again from the start when
    // called again (a value read once may have been converted in place).
    sqlite3_stmt* row(const std::string& sql) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        EXPECT_EQ(sqlite3_step(stmt_), SQLITE_ROW);
        return stmt_;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

TEST_F(RowCellsTest, EveryFieldReadsAsTheStatementGivesIt) {
    const std::vector<FieldCase> cases = fieldCases();
    // Two sort-key columns first, then every case as a field of one row.
    std::string sql = "SELECT 'Key', 42";
    for (const FieldCase& c : cases) {
        sql += ", " + c.sql;
    }
    for (int codePage : {1252, 1250}) {
        SCOPED_TRACE(codePage);
        const TextCodec codec(codePage);
        RowCells cells;
        sqlite3_stmt* s = row(sql);
        cells.appendKey(s, 0);
        cells.appendKey(s, 1);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            cells.append(s, 2 + static_cast<int>(i), cases[i].type, cases[i].typeKnown);
        }
        ASSERT_EQ(cells.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].sql.substr(0, 40));
            sqlite3_stmt* again = row(sql);
            const Variant eager = variantFromColumn(again, 2 + static_cast<int>(i), cases[i].type,
                                                    cases[i].typeKnown, codec);
            const Variant lazy = cells.variant(i, codec);
            EXPECT_EQ(lazy.type(), eager.type());
            EXPECT_TRUE(lazy == eager) << lazy.toText() << " / " << eager.toText();
            EXPECT_EQ(cells.isNull(i), eager.isNull());
        }
    }
}

TEST_F(RowCellsTest, SortKeyComesBackAsStored) {
    const std::string sql = "SELECT 'M\xC3\xBC"
                            "ller', 17, 2.25, x'00ff', NULL, '', 'after'";
    RowCells cells;
    sqlite3_stmt* s = row(sql);
    for (int c = 0; c < 6; ++c) {
        cells.appendKey(s, c);
    }
    cells.append(s, 6, DataType::Text, true);
    const std::vector<SqlValue> key = cells.sortKey();
    ASSERT_EQ(key.size(), 6u);
    sqlite3_stmt* again = row(sql);
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const SqlValue stored = copyValue(again, c);
        EXPECT_EQ(key[static_cast<std::size_t>(c)].type, stored.type);
        EXPECT_EQ(key[static_cast<std::size_t>(c)].integer, stored.integer);
        EXPECT_EQ(key[static_cast<std::size_t>(c)].real, stored.real);
        EXPECT_EQ(key[static_cast<std::size_t>(c)].bytes, stored.bytes);
    }
    // The fields count from after the key.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.variant(0, TextCodec()).rawText(), "after");
}

// A sort term that is one of the fields is read from the field's column:
// first as the key, then as the field. Each must come out as when it has a
// column of its own, whether the value is a table's (read from the page) or
// an expression's.
TEST_F(RowCellsTest, AKeyAndAFieldFromOneColumnEachReadAsAlone) {
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE t(c)", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.sql.substr(0, 40));
        ASSERT_EQ(sqlite3_exec(db_, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db_, ("INSERT INTO t VALUES (" + c.sql + ")").c_str(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        for (const std::string& sql : {std::string("SELECT c FROM t"), "SELECT " + c.sql}) {
            SCOPED_TRACE(sql.substr(0, 40));
            RowCells cells;
            sqlite3_stmt* s = row(sql);
            cells.appendKey(s, 0);
            cells.append(s, 0, c.type, c.typeKnown);
            const SqlValue stored = copyValue(row(sql), 0);
            const SqlValue key = cells.sortKey().at(0);
            EXPECT_EQ(key.type, stored.type);
            EXPECT_EQ(key.integer, stored.integer);
            EXPECT_EQ(key.real, stored.real);
            EXPECT_EQ(key.bytes, stored.bytes);
            const TextCodec codec;
            const Variant alone = variantFromColumn(row(sql), 0, c.type, c.typeKnown, codec);
            const Variant field = cells.variant(0, codec);
            EXPECT_EQ(field.type(), alone.type());
            EXPECT_TRUE(field == alone) << field.toText() << " / " << alone.toText();
        }
    }
}

// Rows read one after another share their buffers; each keeps its own
// values however the buffer moved while later rows were read, and a row
// whose cells outgrow its first room (texts already behind them) too.
TEST_F(RowCellsTest, RowsOfOneRunKeepTheirValues) {
    const std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 150) SELECT 'k' || i, i, printf('%.*c', i * 7 % 900, "
                            "'t'), i * 0.5, CASE WHEN i % 3 = 0 THEN NULL ELSE 'x' || i END, "
                            "x'0001', i FROM n";
    RowBuffers buffers(4, 150);
    std::vector<RowCells> rows;
    sqlite3_stmt* s = row(sql);
    do {
        RowCells cells;
        cells.startIn(buffers.next());
        if (rows.size() % 2 == 0) {
            cells.reserve(2); // too little: the fields move the texts along
        }
        cells.appendKey(s, 0);
        cells.appendKey(s, 1);
        for (int c = 2; c < 7; ++c) {
            cells.append(s, c, c == 5 ? DataType::LongBinary : DataType::Text, c != 3);
        }
        rows.push_back(cells);
    } while (sqlite3_step(s) == SQLITE_ROW);
    ASSERT_EQ(rows.size(), 150u);
    const TextCodec codec;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const int i = static_cast<int>(r) + 1;
        const std::vector<SqlValue> key = rows[r].sortKey();
        ASSERT_EQ(key.size(), 2u);
        EXPECT_EQ(key[0].bytes, "k" + std::to_string(i));
        EXPECT_EQ(key[1].integer, i);
        ASSERT_EQ(rows[r].size(), 5u);
        EXPECT_EQ(rows[r].variant(0, codec).rawText(),
                  std::string(static_cast<std::size_t>(i * 7 % 900), 't'));
        EXPECT_EQ(rows[r].variant(1, codec).rawDouble(), i * 0.5);
        EXPECT_EQ(rows[r].variant(2, codec).isNull(), i % 3 == 0);
        if (i % 3 != 0) {
            EXPECT_EQ(rows[r].variant(2, codec).rawText(), "x" + std::to_string(i));
        }
        EXPECT_EQ(rows[r].variant(3, codec).bytes(), (std::vector<std::uint8_t>{0, 1}));
        EXPECT_EQ(rows[r].variant(4, codec).rawText(), std::to_string(i));
    }
}

} // namespace
