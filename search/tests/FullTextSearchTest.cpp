// The full-text search on a word table of its own: the word found without
// regard to case and with the words that sound like it, one row per page in the order of
// the hits and then the page, one row per record with the hits summed,
// hidden records never listed, and a look-up that fails raising instead
// of answering.

#include "search/FullTextSearch.h"
#include "search/PhoneticKey.h"
#include "tools/demo-archive/ArchiveSchema.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/Recordset.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace tvx::search {
namespace {

class FullTextSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        demo::SchemaOptions schema;
        schema.ascent = false;
        db_ = demo::createArchiveDatabase(dir_.path() / "QBXDATA.mdb", schema);
        first_ = addRecord("Lindqvist", "    ", "@3@");
        second_ = addRecord("Bauer", "    ", "@5@");
        hidden_ = addRecord("Hidden", "X   ", "");
        addWord(1, "Haus");
        addWord(2, "Meyer");
        addWord(3, "Maria"); // sounds as Meyer does
        // Haus: twice on page 3 and five times on page 7 of the first
        // record, five times on page 2 of the second, once in the hidden.
        addHits(1, first_, 3, 2);
        addHits(1, first_, 7, 5);
        addHits(1, second_, 2, 5);
        addHits(1, hidden_, 1, 9);
        addHits(2, second_, 1, 1);
    }

    std::int32_t addRecord(const char* name, const char* note, const char* cells) {
        dao::Recordset rs = db_.OpenRecordset("Search", dao::RecordsetType::Table);
        rs.AddNew();
        rs.SetValue("Field1", name);
        rs.SetValue("Pages", dao::Variant::integer(7));
        rs.SetValue("Note", note);
        rs.SetValue("Cells", cells);
        const std::int32_t connect = rs.Value("Connect").toLong();
        rs.Update();
        return connect;
    }
    void addWord(std::int32_t id, const char* word) {
        dao::Recordset rs = db_.OpenRecordset("OCRSearch", dao::RecordsetType::Table);
        rs.AddNew();
        rs.SetValue("Connect", dao::Variant::longValue(id));
        rs.SetValue("Text", word);
        rs.SetValue("Phonetic", phoneticKey(QString::fromLatin1(word)).toStdString());
        rs.Update();
    }
    void addHits(std::int32_t word, std::int32_t record, std::int16_t page, std::int16_t hits) {
        dao::Recordset rs = db_.OpenRecordset("OCRImages", dao::RecordsetType::Table);
        rs.AddNew();
        rs.SetValue("Connect", dao::Variant::longValue(word));
        rs.SetValue("Unique", dao::Variant::longValue(record));
        rs.SetValue("ImageNumber", dao::Variant::integer(page));
        rs.SetValue("Hits", dao::Variant::integer(hits));
        rs.Update();
    }
    // (Connect, Hits) of the rows the query gives, in order.
    std::vector<std::pair<std::int32_t, std::string>> rows(const Query& q) {
        dao::Recordset rs = db_.OpenRecordset(codepage::fromQString(q.sql(), 1252));
        std::vector<std::pair<std::int32_t, std::string>> out;
        for (; !rs.Eof(); rs.MoveNext()) {
            out.emplace_back(rs.Value("Connect").toLong(), rs.Value("Hits").toText());
        }
        return out;
    }

    test::TempDir dir_{"tvx-fulltext"};
    dao::Database db_;
    std::int32_t first_ = 0;
    std::int32_t second_ = 0;
    std::int32_t hidden_ = 0;
};

// The word typed always comes first; its sound adds every word like it.
TEST_F(FullTextSearchTest, WordsAreFoundWithoutRegardToCaseOrByTheirSound) {
    using Ids = std::vector<std::int32_t>;
    EXPECT_EQ(findWordIds(db_, QStringLiteral("haus"), false), Ids{1});
    EXPECT_EQ(findWordIds(db_, QStringLiteral("HAUS"), true), Ids{1});
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Maier"), false), Ids{});
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Maier"), true), (Ids{2, 3}));
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Meyer"), false), Ids{2});
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Meyer"), true), (Ids{2, 3}));
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Maria"), true), (Ids{3, 2}));
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Haus'; DROP TABLE OCRSearch --"), false), Ids{});
    EXPECT_EQ(findWordIds(db_, QStringLiteral("Haus"), false), Ids{1}); // the table is still there
}

// Words that sound alike list every page that holds one of them once, with
// their hits summed.
TEST_F(FullTextSearchTest, WordsThatSoundAlikeSumTheirHitsPerPageAndRecord) {
    addHits(3, first_, 3, 4);
    addHits(3, second_, 1, 2);
    FullTextSearchInput input;
    input.wordIds = findWordIds(db_, QStringLiteral("Meyer"), true);
    input.hideHidden = true;
    using Rows = std::vector<std::pair<std::int32_t, std::string>>;
    EXPECT_EQ(rows(buildFullTextSearch(input)), (Rows{{first_, "4 / 3"}, {second_, "3 / 1"}}));
    input.perPage = false;
    EXPECT_EQ(rows(buildFullTextSearch(input)), (Rows{{first_, "4"}, {second_, "3"}}));
    // Without the sound only Meyer's own page.
    input.wordIds = findWordIds(db_, QStringLiteral("Meyer"), false);
    input.perPage = true;
    EXPECT_EQ(rows(buildFullTextSearch(input)), (Rows{{second_, "1 / 1"}}));
}

TEST_F(FullTextSearchTest, PagesByHitsThenPageAndRecordsBySummedHits) {
    FullTextSearchInput input;
    input.wordIds = {1};
    input.hideHidden = true;
    input.withCells = true;
    using Rows = std::vector<std::pair<std::int32_t, std::string>>;
    EXPECT_EQ(rows(buildFullTextSearch(input)),
              (Rows{{second_, "5 / 2"}, {first_, "5 / 7"}, {first_, "2 / 3"}}));
    input.perPage = false;
    const Query perRecord = buildFullTextSearch(input);
    EXPECT_EQ(perRecord.kind(), Query::Kind::FullText);
    EXPECT_EQ(rows(perRecord), (Rows{{first_, "7"}, {second_, "5"}}));
    // Users above level 60 see the hidden record too.
    input.hideHidden = false;
    EXPECT_EQ(rows(buildFullTextSearch(input)).front(),
              (std::pair<std::int32_t, std::string>{hidden_, "9"}));
}

TEST_F(FullTextSearchTest, AFailedLookUpRaisesInsteadOfAnswering) {
    db_.Close(); // the archive's share went away
    EXPECT_THROW(findWordIds(db_, QStringLiteral("Haus"), false), dao::DaoError);
}

} // namespace
} // namespace tvx::search
