// The query language as the program writes it, checked by the rows it gives.

#include "platform/dao/internal/Translator.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/internal/Connection.h"
#include "platform/dao/internal/LikePattern.h"
#include "platform/dao/internal/Schema.h"
#include "platform/dao/tests/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace tvx::dao;
using namespace tvx::dao::test;

namespace {

// The interface speaks code page 1252; the sources are UTF-8.
std::string cp(const std::string& utf8) {
    return tvx::codepage::fromUtf8(utf8, 1252).value();
}

class TranslatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = makeArchive(dir_ / "QBXDATA.mdb");
        addRecords(db_, {
                            {"Meier", "A", 2, "    ", "@12@7@", 36951.25},  // 1
                            {cp("müller"), "B", 1, "X   ", "", 36952.0},    // 2 hidden
                            {cp("MÜLLER"), "a", 3, "    ", "@7@", 36950.0}, // 3
                            {"Muller", "b", 1, "    ", "@112@", 36951.9},   // 4
                            {"Abel", "A-12", 1, "", "", 37000.0},           // 5
                            {"[x]", "A?12", 1, "    ", "", 36000.0},        // 6
                            {"O'Brien", "9", 2, "    ", "", 36951.0},       // 7
                        });
        // A record whose Note was never written (an upgraded layout).
        db_.Execute("UPDATE Search SET Note = Null WHERE Connect = 5");
        // Full-text rows: word 1 on record 1 pages 1 (2 hits) and 2 (5 hits),
        // on record 3 page 2 (5 hits).
        db_.Execute("INSERT INTO OCRSearch (Connect, [Text]) VALUES (1, 'Haus')");
        db_.Execute("INSERT INTO OCRImages VALUES (1, 1, 1, 2)");
        db_.Execute("INSERT INTO OCRImages VALUES (1, 1, 2, 5)");
        db_.Execute("INSERT INTO OCRImages VALUES (1, 3, 2, 5)");
    }
    tvx::test::TempDir dir_{"tvx-dao"};
    Database db_;
};

struct QueryCase {
    std::string sql;
    std::vector<int> connects;
};

} // namespace

TEST_F(TranslatorTest, StatementsOfTheProgramGiveTheirRows) {
    const char* hidden = " AND (LEFT(Note,1)<>'X' OR Note=NULL)";
    const std::vector<QueryCase> cases = {
        // Index search: a prefix, any case, hidden records left out, sorted.
        {"SELECT * FROM Search WHERE ((Field1 LIKE 'm*')) AND (LEFT(Note,1)<>'X' OR Note=NULL) "
         "ORDER BY Field1, Connect",
         {1, 4, 3}},
        {cp("SELECT * FROM Search WHERE ((Field1 LIKE 'mü*'))  ORDER BY Field1, Connect"), {2, 3}},
        // A value without wildcards matches the whole field, case ignored.
        {"SELECT * FROM Search WHERE (Field1 LIKE 'MEIER') ORDER BY Connect", {1}},
        {"SELECT * FROM Search WHERE (Field1 LIKE \"*\") ORDER BY Connect", {1, 2, 3, 4, 5, 6, 7}},
        // Typed wildcards: "?" one character, "#" a digit, sets.
        {"SELECT * FROM Search WHERE Field2 LIKE 'A?12' ORDER BY Connect", {5, 6}},
        {"SELECT * FROM Search WHERE Field2 LIKE 'A[?]12' ORDER BY Connect", {6}},
        {"SELECT * FROM Search WHERE Field2 LIKE '#' ORDER BY Connect", {7}},
        {"SELECT * FROM Search WHERE Field1 LIKE '[[]x]' ORDER BY Connect", {6}},
        {"SELECT * FROM Search WHERE Field1 LIKE '[!a-m]*' ORDER BY Connect", {6, 7}},
        // Quotes doubled inside a literal.
        {"SELECT * FROM Search WHERE Field1 = 'O''Brien'", {7}},
        // Keyword cells.
        {"SELECT * FROM Search WHERE (Cells LIKE '*@7@*') ORDER BY Connect", {1, 3}},
        {"SELECT * FROM Search WHERE (Cells LIKE '*@12@*' OR Cells LIKE '*@112@*') ORDER BY "
         "Connect",
         {1, 4}},
        // Dates as day numbers.
        {"SELECT * FROM Search WHERE ScanDateTime BETWEEN 36951 AND 36951.9999884259 ORDER BY "
         "Connect",
         {1, 4, 7}},
        {"SELECT * FROM Search WHERE ScanDateTime < #3/1/2001# ORDER BY Connect", {3, 6}},
        {"SELECT * FROM Search WHERE ScanDateTime >= #2001-03-02# ORDER BY Connect", {2, 5}},
        // Date functions take the day numbers apart to the second.
        {"SELECT * FROM Search WHERE Year(ScanDateTime) = 2001 AND Month(ScanDateTime) = 3 AND "
         "Day(ScanDateTime) = 1 ORDER BY Connect",
         {1, 4, 7}},
        {"SELECT * FROM Search WHERE Hour(ScanDateTime) = 21 AND Minute(ScanDateTime) = 36 AND "
         "Second(ScanDateTime) = 0",
         {4}},
        {"SELECT * FROM Search WHERE Weekday(ScanDateTime) = 6 ORDER BY Connect", {2, 6}},
        {"SELECT * FROM Search WHERE ScanDateTime = DateSerial(2000, 15, 1)", {7}},
        // A day number outside the years 100 to 9999 has no parts.
        {"SELECT * FROM Search WHERE IsNull(Year(ScanDateTime * 1000)) ORDER BY Connect",
         {1, 2, 3, 4, 5, 6, 7}},
        // BETWEEN on text, case ignored.
        {"SELECT * FROM Search WHERE Field1 BETWEEN 'a' AND 'MEIER' ORDER BY Connect", {1, 5}},
        // "&", IIF, True, Val, UCase, Mid.
        {"SELECT * FROM Search WHERE [Field2] & '/' & Pages = 'a/3'", {3}},
        {"SELECT * FROM Search WHERE IIF(Pages > 1, True, False) = True ORDER BY Connect",
         {1, 3, 7}},
        {"SELECT * FROM Search WHERE Val(Field2) = 9", {7}},
        {cp("SELECT * FROM Search WHERE UCase(Mid(Field1, 2, 1)) = 'Ü' ORDER BY Connect"), {2, 3}},
        // Jet's extras in the select list.
        {"SELECT DISTINCTROW * FROM Search WHERE Pages = 1 ORDER BY Connect", {2, 4, 5, 6}},
        {"SELECT TOP 2 * FROM Search ORDER BY Field1 DESC, Connect", {7, 2}},
        // The hidden-record condition keeps records without a Note.
        {std::string("SELECT * FROM Search WHERE (Field1 LIKE 'a*')") + hidden, {5}},
        // Sort commands of the hit list.
        {"SELECT * FROM Search WHERE Pages >= 2 ORDER BY Pages DESC, Connect", {3, 1, 7}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(connectsOf(db_, c.sql), c.connects);
    }
}

TEST_F(TranslatorTest, FullTextQueriesJoinGroupAndSum) {
    // Per page: one row per page that holds the word, most hits first.
    Recordset perPage = db_.OpenRecordset(
        "SELECT Field1, Search.Connect, Note, OCRImages.Hits & ' / ' & OCRImages.ImageNumber AS "
        "Hits FROM Search "
        "INNER JOIN OCRImages ON Search.Connect = OCRImages.Unique WHERE (OCRImages.Connect = 1) "
        "AND "
        "(LEFT(Note,1)<>'X' OR Note=NULL) ORDER BY OCRImages.Hits DESC, OCRImages.ImageNumber");
    std::vector<std::string> hits;
    for (; !perPage.Eof(); perPage.MoveNext()) {
        hits.push_back(perPage.Value("Hits").toText());
    }
    EXPECT_EQ(hits, (std::vector<std::string>{"5 / 2", "5 / 2", "2 / 1"}));
    EXPECT_FALSE(perPage.Updatable());

    // Per document: summed hits, one row per record.
    Recordset perDoc =
        db_.OpenRecordset("SELECT Field1, Pages, Search.Connect, Note, SUM(OCRImages.Hits) AS Hits "
                          "FROM Search INNER JOIN OCRImages "
                          "ON Search.Connect = OCRImages.Unique WHERE OCRImages.Connect = 1 GROUP "
                          "BY Search.Connect, Field1, Pages, "
                          "Note ORDER BY SUM(OCRImages.Hits) DESC");
    std::vector<std::pair<int, int>> docs;
    for (; !perDoc.Eof(); perDoc.MoveNext()) {
        docs.emplace_back(perDoc.Value("Connect").toLong(), perDoc.Value("Hits").toLong());
    }
    EXPECT_EQ(docs, (std::vector<std::pair<int, int>>{{1, 7}, {3, 5}}));
}

TEST_F(TranslatorTest, ActionStatementsChangeRows) {
    // The split record's statements on OCRImages.
    db_.Execute("UPDATE OCRImages SET [Unique] = 9 WHERE [Unique] = 1 AND ImageNumber >= 2");
    EXPECT_EQ(db_.RecordsAffected(), 1);
    db_.Execute("UPDATE OCRImages SET ImageNumber = ImageNumber - 1 WHERE [Unique] = 9");
    Recordset rs = db_.OpenRecordset("SELECT * FROM OCRImages WHERE [Unique] = 9");
    EXPECT_EQ(rs.Value("ImageNumber").toLong(), 1);
    db_.Execute("UPDATE Search SET [Changes] = -1  WHERE Connect = 4");
    EXPECT_EQ(connectsOf(db_, "SELECT * FROM Search WHERE Changes = True"), std::vector<int>{4});
    db_.Execute("DELETE * FROM Images WHERE Connect = 1");
    EXPECT_EQ(db_.RecordsAffected(), 2);
    EXPECT_THROW(db_.Execute("SELECT * FROM Search"), DaoError);
    try {
        db_.Execute("FETCH everything");
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), JetError::InvalidSqlStatement);
    }
}

TEST_F(TranslatorTest, ErrorsCarryTheEngineNumbers) {
    struct ErrorCase {
        const char* sql;
        int number;
    };
    const std::vector<ErrorCase> cases = {
        {"SELECT * FROM Nowhere", JetError::TableNotFound},
        {"SELECT * FROM Search WHERE Nofield = 1", JetError::TooFewParameters},
        {"SELECT * FROM Search WHERE Field1 = 'open", JetError::SyntaxErrorInExpression},
        {"SELECT * FROM Search WHERE Field1 LIKE '[abc'", JetError::SyntaxErrorInExpression},
        {"SELECT * FROM Search WHERE Frobnicate(Field1) = 1", JetError::UndefinedFunction},
        {"SELECT * FROM Search ORDER BY Field7, Connect", JetError::TooFewParameters},
        // A row count past what any count can hold.
        {"SELECT TOP 9999999999999999999 * FROM Search", JetError::NumericOverflow},
        {"SELECT TOP 2.5 * FROM Search", JetError::SyntaxErrorInExpression},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db_.OpenRecordset(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), c.number) << e.what();
        }
    }
}

// A statement from another program may run for hours: under a budget it
// stops when the budget is spent, with the engine's number and a text that
// says why, and the caller's callback runs meanwhile.
TEST_F(TranslatorTest, AStatementOverItsBudgetStopsAndTheCallerRunsMeanwhile) {
    // Seven rows joined with themselves nine times: some 40 million rows.
    std::string from = "Search a0";
    for (int i = 1; i < 9; ++i) {
        from += ", Search a" + std::to_string(i);
    }
    const std::string slow = "SELECT * FROM Search WHERE (SELECT Count(*) FROM " + from +
                             " WHERE a0.Field1 & a1.Field1 "
                             "& a8.Field1 = 'zzz') = 0";
    int calls = 0;
    {
        StatementBudgetScope budget(db_, {std::chrono::milliseconds(300), [&] { ++calls; }});
        const auto started = std::chrono::steady_clock::now();
        try {
            Recordset rs = db_.OpenRecordset(slow, RecordsetType::Snapshot);
            rs.RecordCount();
            ADD_FAILURE() << "no error";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), JetError::OperationCanceled);
            EXPECT_NE(e.description().find("within 0.3 seconds"), std::string::npos)
                << e.description();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_GE(calls, 3);
        // A statement inside the budget runs as always.
        EXPECT_EQ(connectsOf(db_, "SELECT * FROM Search WHERE Pages = 3"), (std::vector<int>{3}));
    }
    // The budget ends with its scope.
    EXPECT_EQ(db_.GetStatementBudget().limit.count(), 0);
    EXPECT_FALSE(db_.GetStatementBudget().whileRunning);
}

// Statements arrive from other programs: one nested deeper than any real
// query must be refused with the engine's answer, never take the process
// down, however deep it goes.
TEST_F(TranslatorTest, DeepStatementsAreTooComplexNotACrash) {
    auto repeat = [](const std::string& piece, int n) {
        std::string out;
        out.reserve(piece.size() * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            out += piece;
        }
        return out;
    };
    auto brackets = [&](int n) { return repeat("(", n) + "1" + repeat(")", n); };
    auto chain = [&](const std::string& op, int n) { return "Pages = 1" + repeat(op, n); };
    std::vector<std::string> criteria;
    for (int n : {500, 100000}) {
        criteria.push_back("Pages = " + brackets(n));
        criteria.push_back(repeat("NOT ", n) + "Pages = 1");
        criteria.push_back("Pages = " + repeat("-", n) + "1");
        criteria.push_back("Pages IN (" + repeat("ABS(", n) + "1" + repeat(")", n) + ")");
        criteria.push_back(chain(" OR Pages = 1", n));
        criteria.push_back(chain(" AND Pages = 1", n));
        criteria.push_back("Pages = 1" + repeat(" + 1", n));
    }
    // Inside the layer's bound but past the depth the engine itself parses.
    criteria.push_back(chain(" OR Pages = 1", 90));
    auto expectTooComplex = [](const std::string& what, const std::function<void()>& run) {
        SCOPED_TRACE(what.substr(0, 60));
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), JetError::QueryTooComplex) << e.what();
            EXPECT_EQ(e.description(), "Query is too complex.");
        }
    };
    Recordset rs =
        db_.OpenRecordset("SELECT * FROM Search ORDER BY Connect", RecordsetType::Dynaset);
    for (const std::string& c : criteria) {
        expectTooComplex("open " + c,
                         [&] { db_.OpenRecordset("SELECT * FROM Search WHERE " + c); });
        expectTooComplex("find " + c, [&] { rs.FindFirst(c); });
        expectTooComplex("execute " + c,
                         [&] { db_.Execute("UPDATE Search SET Pages = 2 WHERE " + c); });
    }
    for (int n : {500, 100000}) {
        expectTooComplex("sub-select", [&] {
            db_.OpenRecordset(repeat("SELECT * FROM (", n) + "SELECT * FROM Search" +
                              repeat(") AS t", n));
        });
        expectTooComplex("bracketed select", [&] {
            db_.OpenRecordset(repeat("(", n) + "SELECT * FROM Search" + repeat(")", n));
        });
        expectTooComplex("bracketed source", [&] {
            db_.OpenRecordset("SELECT * FROM " + repeat("(", n) + "Search" + repeat(")", n));
        });
    }
    // What the program and its peers write stays well inside the bound.
    EXPECT_EQ(connectsOf(db_, "SELECT * FROM Search WHERE " + brackets(20) + " = " +
                                  repeat("(", 20) + "Pages" + repeat(")", 20) +
                                  " ORDER BY Connect"),
              (std::vector<int>{2, 4, 5, 6}));
    EXPECT_EQ(connectsOf(db_, "SELECT * FROM Search WHERE Pages = 3" + repeat(" OR Pages = 3", 40) +
                                  " ORDER BY Connect"),
              (std::vector<int>{3}));
}

TEST_F(TranslatorTest, TypedValuesStayOneLiteral) {
    // A value built into query text with QuoteLiteral cannot end the literal.
    std::string typed = "x' OR '1'='1";
    EXPECT_TRUE(
        connectsOf(db_, "SELECT * FROM Search WHERE Field1 = " + QuoteLiteral(typed)).empty());
    EXPECT_EQ(QuoteLiteral("O'Brien"), "'O''Brien'");
    EXPECT_EQ(DateLiteral(36951.5), "#3/1/2001 12:00:00#");
    EXPECT_EQ(DateLiteral(36951.99999999), "#3/2/2001#"); // a literal counts whole seconds
    EXPECT_EQ(DateLiteral(-1.25), "#12/29/1899 6:00:00#");
    EXPECT_THROW(DateLiteral(1e9), DaoError); // no literal names a date past 9999
}

TEST_F(TranslatorTest, PrefixPatternWalksTheIndex) {
    using namespace tvx::dao::internal;
    Connection::Options options;
    Connection conn((dir_ / "QBXDATA.mdb").string(), options);
    SchemaCache schema(conn);
    Translation t = translateStatement("SELECT * FROM Search WHERE ((Field1 LIKE 'mu*')) AND "
                                       "(LEFT(Note,1)<>'X' OR Note=NULL) ORDER BY Field1, "
                                       "Connect",
                                       schema);
    Statement plan = conn.prepare("EXPLAIN QUERY PLAN " + t.sql);
    std::string detail;
    while (plan.step()) {
        detail += reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
        detail += "\n";
    }
    EXPECT_NE(detail.find("SEARCH Search USING INDEX Search.Field1 (Field1>? AND Field1<?)"),
              std::string::npos)
        << detail;
    EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << detail;
}

TEST(LikePatternTest, WildcardTable) {
    struct LikeCase {
        const char* pattern;
        const char* value;
        bool matches;
    };
    const std::vector<LikeCase> cases = {
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"a*", "a", true},
        {"*c", "abc", true},
        {"a*c*e", "abXcYe", true},
        {"a*c*e", "abXcY", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"#", "7", true},
        {"#", "x", false},
        {"[a-c]x", "Bx", true},
        {"[!a-c]x", "bx", false},
        {"[!a-c]x", "dx", true},
        {"[*]", "*", true},
        {"[*]", "a", false},
        {"a[]b", "ab", true},
        {"Müller", "MÜLLER", true},
        {"Muller", "Müller", false},
        {"[a-z]", "ä", true},
        {"*@7@*", "@17@7@", true},
        {"*@7@*", "@17@", false},
        {"", "", true},
        {"*", "", true},
    };
    using tvx::dao::internal::LikePattern;
    for (const LikeCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.value);
        EXPECT_EQ(LikePattern(c.pattern).matches(c.value), c.matches);
    }
    EXPECT_THROW(LikePattern("[abc"), tvx::dao::internal::InvalidPattern);
}

namespace {

// The same pattern with every literal written as a one-character set: it
// means the same but is matched character by character, never by bytes.
std::string spelledAsSets(const std::string& pattern) {
    std::string out;
    for (char c : pattern) {
        out += c == '*' ? std::string("*") : "[" + std::string(1, c) + "]";
    }
    return out;
}

const std::vector<std::string>& plainPatterns() {
    static const std::vector<std::string> patterns = {
        "ber*", "BER", "ber", "b*", "Ber_*", "Ber%*", "ss*", "ae*", "9 *", "a**", "",
    };
    return patterns;
}

} // namespace

TEST(LikePatternTest, PlainPrefixAgreesWithTheFullMatch) {
    using tvx::dao::internal::LikePattern;
    const std::vector<std::string> values = {
        "Berg",
        "BERG",
        "berg",
        "bErG",
        "Ber",
        "ber",
        "Be",
        "Bes",
        "Bf",
        "Bdz",
        "B",
        "",
        "Ber_x",
        "Ber%",
        "Ber[",
        "Ber*",
        "Berx_",
        "BerX%",
        "9 a",
        "9",
        "ssa",
        "SS",
        "B\xC3\xA9rg", // Bérg: an accent inside the prefix
        "Ber\xC3\xA9", // Beré: after it
        "\xC3\x9F",    // ß
        "\xC3\xA6",    // æ
        "\xC3\x9C"
        "berg",       // Überg
        "Be\xC3\xBF", // Beÿ
        "\xC1\x82"
        "er",              // an overlong encoding of "B"
        "Be\xFF",          // a byte that is no UTF-8
        "Be\x80r",         // a stray continuation byte
        "BER\xE2\x82\xAC", // BER€
    };
    for (const std::string& p : plainPatterns()) {
        const LikePattern quick(p);
        const LikePattern full(spelledAsSets(p));
        for (const std::string& v : values) {
            SCOPED_TRACE(p + " ~ " + v);
            EXPECT_EQ(quick.matches(v), full.matches(v));
        }
    }
    // And what the two agree on is the pattern's meaning.
    EXPECT_TRUE(LikePattern("ber*").matches("BERG"));
    EXPECT_TRUE(LikePattern("ber*").matches("Ber"));
    EXPECT_FALSE(LikePattern("ber*").matches("B\xC3\xA9rg"));
    EXPECT_FALSE(LikePattern("ber").matches("Berg"));
    EXPECT_TRUE(LikePattern("Ber_*").matches("ber_x"));
    EXPECT_FALSE(LikePattern("Ber_*").matches("Berx_"));
    EXPECT_FALSE(LikePattern("ss*").matches("\xC3\x9F"));
    EXPECT_TRUE(LikePattern("ber*").matches("Ber\xC3\xA9"));
}

namespace {

// The meaning of a pattern over ASCII, written the plainest way: each
// wildcard tried at every length it may take.
bool meantBy(std::string_view p, std::string_view v) {
    if (p.empty()) {
        return v.empty();
    }
    if (p[0] == '*') {
        for (std::size_t k = 0; k <= v.size(); ++k) {
            if (meantBy(p.substr(1), v.substr(k))) {
                return true;
            }
        }
        return false;
    }
    if (v.empty()) {
        return false;
    }
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    std::size_t used = 1;
    bool one = false;
    if (p[0] == '?') {
        one = true;
    } else if (p[0] == '#') {
        one = v[0] >= '0' && v[0] <= '9';
    } else if (p[0] == '[') {
        const std::size_t close = p.find(']');
        const std::string_view set = p.substr(1, close - 1);
        used = close + 1;
        one = set.find(upper(v[0])) != std::string_view::npos ||
              set.find(char(v[0] | 0x20)) != std::string_view::npos;
    } else {
        one = upper(p[0]) == upper(v[0]);
    }
    return one && meantBy(p.substr(used), v.substr(1));
}

} // namespace

// Runs between stars are found in one pass over the value (KMP for plain
// letters, bit masks for "?", "#" and sets): they agree with the pattern's
// plain meaning over every shape of pattern, overlaps and repeats most of
// all.
TEST(LikePatternTest, FindingTheRunsAgreesWithThePlainMeaning) {
    using tvx::dao::internal::LikePattern;
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % n;
    };
    const char pieces[] = {'a', 'b', 'A', '*', '?', '#', '1', 'c'};
    const char letters[] = {'a', 'b', 'B', '1', 'c'};
    for (int round = 0; round < 20000; ++round) {
        std::string p;
        const std::uint32_t plen = next(9);
        for (std::uint32_t i = 0; i < plen; ++i) {
            if (next(10) == 0) {
                p += "[ab1]";
            } else {
                p += pieces[next(sizeof pieces)];
            }
        }
        std::string v;
        const std::uint32_t vlen = next(12);
        for (std::uint32_t i = 0; i < vlen; ++i) {
            v += letters[next(sizeof letters)];
        }
        SCOPED_TRACE(p + " ~ " + v);
        ASSERT_EQ(LikePattern(p).matches(v), meantBy(p, v));
    }
}

// A value and a pattern of many thousand characters that share long runs
// are matched in steps that grow with their lengths, not with their
// product: the caller's question comes a bounded number of times.
TEST(LikePatternTest, ALongBacktrackingPatternTakesLinearSteps) {
    using tvx::dao::internal::LikePattern;
    const std::size_t n = 400000;
    const std::string value(n, 'a');
    struct Case {
        std::string pattern;
        bool matches;
    };
    const Case cases[] = {
        {"*" + std::string(n, 'a') + "!", false},
        {"*" + std::string(n / 2, 'a') + "*" + std::string(n / 2 - 1, 'a'), true},
        {"*" + std::string(60, '?') + "!*", false},
        {std::string(n / 4, 'A') + "*" + std::string(n / 4, 'a') + "*", true},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const std::optional<bool> matched = LikePattern(c.pattern).matches(value, [&] {
            ++asked;
            return true;
        });
        ASSERT_TRUE(matched.has_value());
        EXPECT_EQ(*matched, c.matches) << c.pattern.substr(0, 8);
        EXPECT_LE(asked, 20) << c.pattern.substr(0, 8);
    }
    // Said no, a match stops.
    const std::string quadratic = "*a" + std::string(100, '?') + std::string(n / 4, 'a') + "#*";
    EXPECT_FALSE(LikePattern(quadratic).matches(value, [] { return false; }).has_value());
}

// Over a table, a plain prefix walks the index and checks each row; the
// rows must be those the full match gives on every row, Nulls included.
TEST(LikePatternTest, PrefixSearchGivesTheRowsOfTheFullMatch) {
    tvx::test::TempDir dir{"tvx-dao"};
    Database db = makeArchive(dir / "QBXDATA.mdb");
    std::vector<RecordSpec> records;
    for (const char* v : {"Berg",
                          "BERG",
                          "berg",
                          "Ber",
                          "Be",
                          "Bes",
                          "Bf",
                          "Ber_x",
                          "Ber%",
                          "Ber[",
                          "Ber*",
                          "Berx_",
                          "9 a",
                          "ssa",
                          "SS",
                          "B\xC3\xA9rg",
                          "Ber\xC3\xA9",
                          "\xC3\x9F",
                          "\xC3\x9F"
                          "a",
                          "\xC3\xA6",
                          "aE",
                          "\xC3\x9C"
                          "berg",
                          "x",
                          "x"}) {
        records.push_back(RecordSpec(cp(v)));
    }
    addRecords(db, records);
    db.Execute("UPDATE Search SET Field1 = Null WHERE Connect = 23");
    for (const std::string& p : plainPatterns()) {
        SCOPED_TRACE(p);
        const std::string where = "SELECT * FROM Search WHERE Field1 LIKE ";
        EXPECT_EQ(
            connectsOf(db, where + QuoteLiteral(p) + " ORDER BY Field1, Connect"),
            connectsOf(db, where + QuoteLiteral(spelledAsSets(p)) + " ORDER BY Field1, Connect"));
    }
    EXPECT_EQ(connectsOf(db, "SELECT * FROM Search WHERE Field1 LIKE 'ber*' ORDER BY Connect"),
              (std::vector<int>{1, 2, 3, 4, 8, 9, 10, 11, 12, 17}));
}
