// Combining records: runs of equal keys become their first record, which
// takes the others' pages in order; the database changes in one step, the
// page files' index records and the word hits follow the pages, capture
// rows of absorbed records go, rows without a key join nothing, and a page
// file whose index record cannot be read stops the command before anything
// changed.

#include "archive/records/CombineRecords.h"
#include "testsupport/StoreTest.h"

#include "archive/location/PagePaths.h"
#include "pages/PageIndexRecord.h"

#include <QDir>
#include <QFile>

namespace tvx::test {
namespace {

class CombineRecordsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.records = 9;
        o.maxPages = 4;
        archive_ = makeArchive(o);
        db_ = archive_.folder + QStringLiteral("/QBXDATA.mdb");
        ASSERT_EQ(open(archive_.archivePath), 1);
        for (const QString& c : sqlite(db_, QStringLiteral("SELECT Connect FROM Search ORDER BY "
                                                           "Connect"))
                                    .split(u'\n')) {
            connects_.push_back(c.toInt());
        }
        ASSERT_EQ(connects_.size(), 9u);
    }
    QStringList files(std::int32_t connect) const {
        const QString list = sqlite(
            db_, QStringLiteral("SELECT group_concat(ImageFile) FROM (SELECT ImageFile FROM Images "
                                "WHERE Connect = %1 ORDER BY Number)")
                     .arg(connect));
        return list.isEmpty() ? QStringList() : list.split(u',');
    }
    int pages(std::int32_t connect) const {
        return sqlite(db_,
                      QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(connect))
            .toInt();
    }
    QString table(const QString& sql) const { return sqlite(db_, sql); }
    std::pair<std::int32_t, std::int16_t> indexOf(const QString& imageFile) const {
        pages::ImageIndexData r;
        EXPECT_EQ(
            pages::readPageIndex(archive::Get_ImagePath(archive_.folder, imageFile.toInt()), r), 1);
        return {r.Connect, r.Number};
    }
    archive::CombineRow row(std::size_t i, const char* key) const {
        return {connects_.at(i),
                key != nullptr ? std::optional<QString>(QString::fromLatin1(key)) : std::nullopt};
    }

    demo::DemoResult archive_;
    QString db_;
    std::vector<std::int32_t> connects_;
};

TEST_F(CombineRecordsTest, RunsBecomeTheirFirstRecordWithEveryPageInOrder) {
    // Keys as the hit list sorted them: A A (none) B C C C, then D alone.
    const std::vector<archive::CombineRow> rows = {row(0, "A"), row(1, "A"), row(2, nullptr),
                                                   row(3, "B"), row(4, "C"), row(5, "C"),
                                                   row(6, "C"), row(7, "D")};
    QStringList a = files(connects_[0]) + files(connects_[1]);
    QStringList c = files(connects_[4]) + files(connects_[5]) + files(connects_[6]);
    const int aPages = pages(connects_[0]) + pages(connects_[1]);
    const int cPages = pages(connects_[4]) + pages(connects_[5]) + pages(connects_[6]);
    const QString hitsOfC5 = table(QStringLiteral("SELECT count(*) FROM OCRImages WHERE [Unique] "
                                                  "= %1")
                                       .arg(connects_[5]));
    const QString keptFields =
        table(QStringLiteral("SELECT Field1, Field2, Note FROM Search WHERE Connect = %1")
                  .arg(connects_[0]));
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");

    const archive::CombineOutcome out = archive::Combine_Records(*store_, {rows, nullptr});
    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(out.notices.empty()) << textsOf(out.notices).join("|").toStdString();
    EXPECT_EQ(out.recordsKept, 2);
    EXPECT_EQ(out.recordsRemoved, 3);

    // The database.
    EXPECT_EQ(files(connects_[0]), a);
    EXPECT_EQ(pages(connects_[0]), aPages);
    EXPECT_EQ(files(connects_[4]), c);
    EXPECT_EQ(pages(connects_[4]), cPages);
    for (std::size_t gone : {1u, 5u, 6u}) {
        EXPECT_EQ(table(QStringLiteral("SELECT count(*) FROM Search WHERE Connect = %1")
                            .arg(connects_[gone])),
                  "0");
        EXPECT_TRUE(files(connects_[gone]).isEmpty());
        EXPECT_EQ(table(QStringLiteral("SELECT count(*) FROM Ascent WHERE Connect = %1")
                            .arg(connects_[gone])),
                  "0");
    }
    for (std::size_t kept : {2u, 3u, 7u, 8u}) {
        EXPECT_EQ(table(QStringLiteral("SELECT count(*) FROM Search WHERE Connect = %1")
                            .arg(connects_[kept])),
                  "1");
    }
    // The first record keeps its own fields and its capture row.
    EXPECT_EQ(table(QStringLiteral("SELECT Field1, Field2, Note FROM Search WHERE Connect = %1")
                        .arg(connects_[0])),
              keptFields);
    EXPECT_EQ(
        table(QStringLiteral("SELECT count(*) FROM Ascent WHERE Connect = %1").arg(connects_[0])),
        "1");
    // The words of the moved pages are found in the record that holds them.
    EXPECT_EQ(
        table(
            QStringLiteral("SELECT count(*) FROM OCRImages WHERE [Unique] = %1").arg(connects_[5])),
        "0");
    EXPECT_NE(hitsOfC5, "0");
    EXPECT_EQ(table(QStringLiteral("SELECT max(ImageNumber) FROM OCRImages WHERE [Unique] = %1")
                        .arg(connects_[4]))
                  .toInt(),
              cPages);
    // Every page file's index record names the record and the page.
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(indexOf(a[i]), std::make_pair(connects_[0], static_cast<std::int16_t>(i + 1)));
    }
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_EQ(indexOf(c[i]), std::make_pair(connects_[4], static_cast<std::int16_t>(i + 1)));
    }
    EXPECT_NE(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
}

TEST_F(CombineRecordsTest, KeysWithoutValueOrOfTheirOwnCombineNothing) {
    const QString before = table(QStringLiteral("SELECT Connect, Pages FROM Search"));
    const QString imagesBefore = table(QStringLiteral("SELECT Connect, Number FROM Images"));
    const std::vector<archive::CombineRow> rows = {row(0, nullptr), row(1, nullptr), row(2, "A"),
                                                   row(3, nullptr), row(4, "A"),     row(5, "B")};
    const archive::CombineOutcome out = archive::Combine_Records(*store_, {rows, nullptr});
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.recordsRemoved, 0);
    EXPECT_EQ(table(QStringLiteral("SELECT Connect, Pages FROM Search")), before);
    EXPECT_EQ(table(QStringLiteral("SELECT Connect, Number FROM Images")), imagesBefore);
    // The key of a value: upper-cased, surrounding blanks gone.
    EXPECT_EQ(archive::combineKey(dao::Variant::text("abc ")),
              archive::combineKey(dao::Variant::text("ABC")));
    EXPECT_NE(archive::combineKey(dao::Variant::text("A B")),
              archive::combineKey(dao::Variant::text("AB")));
    EXPECT_EQ(archive::combineKey(dao::Variant()), std::nullopt);
}

TEST_F(CombineRecordsTest, AnUnreadablePageFileStopsItBeforeAnythingChanges) {
    const QString before = table(QStringLiteral("SELECT Connect, Pages FROM Search"));
    const QString imagesBefore =
        table(QStringLiteral("SELECT Connect, Number, ImageFile FROM Images"));
    const QStringList absorbed = files(connects_[2]);
    ASSERT_FALSE(absorbed.isEmpty());
    const QString broken = archive::Get_ImagePath(archive_.folder, absorbed.last().toInt());
    ASSERT_TRUE(QFile::remove(broken));
    const std::vector<archive::CombineRow> rows = {row(0, "A"), row(1, "A"), row(2, "A")};
    const archive::CombineOutcome out = archive::Combine_Records(*store_, {rows, nullptr});
    EXPECT_NE(out.error, 0);
    // "Error reading file" with the page file's path (the tests show text numbers).
    EXPECT_EQ(noticesWith(out.notices, 264), 1) << textsOf(out.notices).join("|").toStdString();
    EXPECT_EQ(table(QStringLiteral("SELECT Connect, Pages FROM Search")), before);
    EXPECT_EQ(table(QStringLiteral("SELECT Connect, Number, ImageFile FROM Images")), imagesBefore);
    // The pages of the record before it keep their own index records.
    for (const QString& f : files(connects_[1])) {
        EXPECT_EQ(indexOf(f).first, connects_[1]);
    }
}

} // namespace
} // namespace tvx::test
