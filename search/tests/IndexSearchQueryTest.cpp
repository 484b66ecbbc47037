// The index search's query: rows, ranges, AND/OR, keywords, the default
// search, and typed values that look like query text finding exactly what
// their literal finds on a demo archive.

#include "search/IndexSearchQuery.h"
#include "search/HitListData.h"

#include "platform/codepage/QtCodePage.h"
#include "testsupport/StoreTest.h"

#include <gtest/gtest.h>

#include <set>

namespace tvx::search {
namespace {

TEST(IndexSearchQuery, RowsRangesAndKeywordsFormOneCondition) {
    IndexSearchInput input;
    input.from[0] = QStringLiteral("Mill*");
    input.from[2] = QStringLiteral("R-1");
    input.to[2] = QStringLiteral("R-5");
    input.to[3] = QStringLiteral("ignored: no from-value");
    input.orCombined = true;
    input.taggedKeywords = {3, 17};
    const IndexSearch q = buildIndexSearch(input);
    EXPECT_FALSE(q.firstFieldDefaulted);
    EXPECT_EQ(q.query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE 'Mill*' OR Field3 "
                             "BETWEEN 'R-1' AND 'R-5') AND (Cells LIKE '*@3@*' OR Cells "
                             "LIKE '*@17@*')"));

    input.orCombined = false;
    input.keywordsAnd = true;
    input.taggedKeywords = {5};
    EXPECT_EQ(buildIndexSearch(input).query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE 'Mill*' AND Field3 BETWEEN "
                             "'R-1' AND 'R-5') AND (Cells LIKE '*@5@*')"));
}

TEST(IndexSearchQuery, NothingFilledSearchesEveryFirstField) {
    IndexSearchInput input;
    input.to[0] = QStringLiteral("Z");
    const IndexSearch q = buildIndexSearch(input);
    EXPECT_TRUE(q.firstFieldDefaulted);
    EXPECT_EQ(q.query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE (Field1 BETWEEN '*' AND 'Z')"));
    EXPECT_EQ(buildIndexSearch({}).query.sql(),
              QStringLiteral("SELECT * FROM Search WHERE (Field1 LIKE '*')"));
}

class IndexSearchOnArchive : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(open(makeArchive().archivePath), 1);
        data_.SetDatabase(store_->database());
    }

    std::int32_t addRecord(const QString& field1, const QString& field2 = QStringLiteral("B")) {
        dao::Recordset rs = store_->database().OpenRecordset("Search");
        rs.AddNew();
        rs.SetValue("Field1", dao::Variant::text(codepage::fromQString(field1, 1252)));
        rs.SetValue("Field2", dao::Variant::text(codepage::fromQString(field2, 1252)));
        rs.SetValue("Pages", 1);
        const std::int32_t connect = rs.Value("Connect").toLong();
        rs.Update();
        return connect;
    }

    std::set<std::int32_t> found(const QString& sql) {
        data_.SetRecordSource(sql);
        data_.Refresh();
        std::set<std::int32_t> connects;
        dao::Recordset rs = data_.Clone();
        if (rs.Bof() && rs.Eof()) {
            return connects;
        }
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            connects.insert(rs.Value("Connect").toLong());
        }
        return connects;
    }

    HitListData data_;
};

// A value holding quotes, comments, UNION, ORDER BY or the other engine's
// wildcards is one text compared as the search compares any text: it finds
// its own record and nothing else, and it breaks no statement.
TEST_F(IndexSearchOnArchive, TypedQueryTextFindsOnlyItsLiteral) {
    const QStringList values = {
        QStringLiteral("O'Brien"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("a' UNION SELECT * FROM Search --"),
        QStringLiteral("Smith ORDER BY Field2"),
        QStringLiteral("note /* c */ -- end"),
        QStringLiteral("100%"),
        QStringLiteral("a_b"),
        QStringLiteral("semi; DELETE FROM Search"),
    };
    std::vector<std::int32_t> connects;
    for (const QString& v : values) {
        connects.push_back(addRecord(v));
    }
    addRecord(QStringLiteral("100 percent"));
    addRecord(QStringLiteral("axb"));
    const std::int32_t rows = [&] {
        data_.SetRecordSource(QStringLiteral("SELECT * FROM Search"));
        data_.Refresh();
        return data_.RecordCount();
    }();

    for (qsizetype i = 0; i < values.size(); ++i) {
        IndexSearchInput like;
        like.from[0] = values[i];
        EXPECT_EQ(found(buildIndexSearch(like).query.sql()),
                  std::set<std::int32_t>{connects[static_cast<std::size_t>(i)]})
            << values[i].toStdString();
        IndexSearchInput range; // the same value as both ends of a range
        range.from[0] = values[i];
        range.to[0] = values[i];
        EXPECT_EQ(found(buildIndexSearch(range).query.sql()),
                  std::set<std::int32_t>{connects[static_cast<std::size_t>(i)]})
            << values[i].toStdString();
    }
    // Nothing was changed or removed on the way.
    data_.SetRecordSource(QStringLiteral("SELECT * FROM Search"));
    data_.Refresh();
    EXPECT_EQ(data_.RecordCount(), rows);
}

// Brackets are the engine's character sets in a LIKE value (as typed); in a
// range they are plain text.
TEST_F(IndexSearchOnArchive, BracketsAreCharacterSetsOnlyInLikeValues) {
    const std::int32_t literal = addRecord(QStringLiteral("[Sec]"));
    const std::int32_t matched = addRecord(QStringLiteral("S"));
    IndexSearchInput like;
    like.from[0] = QStringLiteral("[Sec]");
    EXPECT_EQ(found(buildIndexSearch(like).query.sql()), std::set<std::int32_t>{matched});
    IndexSearchInput range;
    range.from[0] = QStringLiteral("[Sec]");
    range.to[0] = QStringLiteral("[Sec]");
    EXPECT_EQ(found(buildIndexSearch(range).query.sql()), std::set<std::int32_t>{literal});
}

} // namespace
} // namespace tvx::search
