// Text in the archive: case-blind comparison and order with the accented
// letters of code page 1252, and byte-exact round trips of 1252 text.

#include "platform/codepage/CodePage.h"
#include "platform/dao/internal/Collation.h"
#include "platform/dao/tests/ArchiveFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {
// The literals in these tests are UTF-8 while the database calls take 1252 bytes, so "ä" goes in
// as the single byte E4.
std::string utf8To1252(const std::string& utf8) {
    return tvx::codepage::fromUtf8(utf8, 1252).value();
}
std::string utf8From1252(const std::string& bytes) {
    return tvx::codepage::toUtf8(bytes, 1252).value();
}
} // namespace

TEST(TextOrderTest, CaseIsIgnoredAndAccentsSortBesideTheirLetter) {
    using tvx::dao::internal::compareText;
    // compareText takes UTF-8 directly, so these literals need no conversion.
    EXPECT_EQ(compareText("müller", "MÜLLER"), 0);
    EXPECT_EQ(compareText("straße", "STRASSE") == 0, false); // ß is not ss, but sorts beside it
    // An accent decides only between texts whose letters are otherwise equal: "Arger" comes before
    // "ärger", yet "ärger" comes before "Argument" because e against u settles it first.
    EXPECT_LT(compareText("Arger", "ärger"), 0);
    EXPECT_LT(compareText("ärger", "Argument"), 0);
    // ß ranks as ss until the rest ties, so "Straße" falls between "Strasse" and the longer
    // "Strassen".
    EXPECT_LT(compareText("Strasse", "Straße"), 0);
    EXPECT_LT(compareText("Straße", "Strassen"), 0);
    // Punctuation sorts before digits and digits before letters, with Þ after Z.
    EXPECT_LT(compareText("1", "A"), 0);
    EXPECT_LT(compareText("-", "1"), 0);
    EXPECT_LT(compareText("Zylinder", "Þorn"), 0);
    EXPECT_LT(compareText("abc", "abcd"), 0);
    EXPECT_EQ(compareText("ŠKODA", "škoda"), 0);
}

TEST(TextOrderTest, PrefixBoundsEncloseEveryTextWithThePrefix) {
    using namespace tvx::dao::internal;
    for (const char* prefix : {"mü", "abc", "z", "Þ", "9", "a-", "ß"}) {
        SCOPED_TRACE(prefix);
        auto range = prefixRange(prefix);
        ASSERT_TRUE(range.has_value());
        ASSERT_TRUE(range->upper.has_value());
        for (const char* tail : {"", "a", "zzz", "ÿ", "Ω"}) {
            // The prefix is upper-cased here but passed to prefixRange as written, so the bounds
            // must hold whatever the case. The lower bound may equal the text, as with the empty
            // tail; the upper one must lie strictly above it.
            std::string t = upperText(prefix) + tail;
            EXPECT_LE(compareText(range->lower, t), 0) << t;
            EXPECT_LT(compareText(t, *range->upper), 0) << t;
        }
    }
}

TEST(TextOrderTest, DatabaseOrdersAndComparesWithoutCase) {
    tvx::test::TempDir dir("tvx-dao");
    Database db = makeArchive(dir / "a.mdb");
    std::vector<RecordSpec> records;
    for (const char* name :
         {"Zorn", "ärger", "Argument", "Arger", "ÄRGER", "zebra", "Öl", "Ofen"}) {
        records.emplace_back(utf8To1252(name));
    }
    addRecords(db, records);
    std::vector<std::string> sorted;
    // "ärger" and "ÄRGER" compare equal, so Connect breaks the tie: record 2 comes before record
    // 5.
    Recordset rs = db.OpenRecordset("SELECT * FROM Search ORDER BY Field1, Connect");
    for (; !rs.Eof(); rs.MoveNext()) {
        sorted.push_back(utf8From1252(rs.Value("Field1").toText()));
    }
    EXPECT_EQ(sorted, (std::vector<std::string>{"Arger", "ärger", "ÄRGER", "Argument", "Ofen", "Öl",
                                                "zebra", "Zorn"}));
    EXPECT_EQ(
        connectsOf(db, utf8To1252("SELECT * FROM Search WHERE Field1 = 'ÄRGER' ORDER BY Connect")),
        (std::vector<int>{2, 5}));
    // Seek on a text index finds the row whatever the case.
    Recordset table = db.OpenRecordset("Search", RecordsetType::Table);
    table.SetIndex("Field1");
    // The index must be chosen before Seek. The key is lower case, the stored "Öl" is the seventh
    // record added.
    table.Seek("=", {Variant::text(utf8To1252("öl"))});
    ASSERT_FALSE(table.NoMatch());
    EXPECT_EQ(table.Value("Connect").toLong(), 7);
}

TEST(TextOrderTest, EveryByteOf1252ComesBackUnchanged) {
    tvx::test::TempDir dir("tvx-dao");
    Database db = makeArchive(dir / "a.mdb");
    std::string all;
    // Starts at 1 to leave out the zero byte, so index i holds byte i + 1 and substr(0x80, 40)
    // covers bytes 81 to A8.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    Recordset rs = db.OpenRecordset("Search", RecordsetType::Table);
    rs.AddNew();
    rs.SetValue("Memo", Variant::memo(all));
    rs.SetValue("Field1", all.substr(0x80, 40)); // the range with the five undefined bytes
    rs.Update();
    // Reads the table again, so the checks below compare stored values.
    rs.Requery();
    EXPECT_EQ(rs.Value("Memo").rawText(), all);
    EXPECT_EQ(rs.Value("Memo").type(), VarType::Memo);
    EXPECT_EQ(rs.Value("Field1").rawText(), all.substr(0x80, 40));
    // Stored as UTF-8, so other SQLite tools read the text.
    sqlite3_stmt* stmt = nullptr;
    // SQLite's substr counts characters from 1, and byte 1 is the first character, so character
    // 196 is byte C4, "Ä".
    ASSERT_EQ(sqlite3_prepare_v2(db.NativeHandle(), "SELECT substr(Memo, 196, 1) FROM Search", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement, so it is copied into a string before the finalize.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))), "Ä");
    sqlite3_finalize(stmt);
}
