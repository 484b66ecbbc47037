// The hit list out of the program and added up: every row of the result in
// hit-list order (not only the rows a grid has read), cells as the grid
// shows them, the file in quotes and commas with CR LF, the clipboard text
// trimmed and tab-separated within its limit, failures reported with the
// path and an existing file left as it was; sums in the user's number
// format that tell the values they left out. (The sqlite3 client that
// counts by hand compares texts with its own NOCASE.)

#include "search/HitListExport.h"
#include "search/ColumnSum.h"
#include "search/HitListData.h"
#include "search/HitListModel.h"

#include "platform/codepage/QtCodePage.h"
#include "testsupport/StoreTest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tvx::search {
namespace {

class HitListExportTest : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.records = 260;
        o.maxPages = 1;
        o.colourEvery = 0;
        archive_ = makeArchive(o);
        ASSERT_EQ(open(archive_.archivePath), 1);
        data_.SetDatabase(store_->ArchiveDatabase);
        run(QStringLiteral("SELECT * FROM Search ORDER BY Field3, Connect"));
    }
    void run(const QString& sql) {
        data_.SetRecordSource(sql);
        data_.Refresh();
    }
    // Row numbers, Field1, Field3 and the pages: what a grid shows.
    std::vector<ColumnSpec> columns() const {
        const std::vector<ColumnSpec> all = hitlistColumns(false);
        return {all[RowNumberColumn], all[Field1Column], all[3], all[PagesColumn]};
    }
    QString sql(const QString& query) const {
        return sqlite(archive_.folder + QStringLiteral("/QBXDATA.mdb"), query);
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    demo::DemoResult archive_;
    HitListData data_;
};

TEST_F(HitListExportTest, TheFileHoldsEveryRowAsTheGridShowsIt) {
    // A grid that has read only its first batch.
    HitListModel model(data_, false);
    model.fetchMore({});
    ASSERT_LT(model.rowCount(), 260);
    const QString path = folder() + QStringLiteral("/hits.txt");
    const HitListFileExport out = exportHitListToFile({data_.Clone(), columns(), 1252, {}}, path);
    ASSERT_TRUE(out.written) << out.error.toStdString();
    EXPECT_EQ(out.rows, 260);
    const QList<QByteArray> lines = read(path).split('\n');
    ASSERT_EQ(lines.size(), 261); // and nothing after the last CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    const QStringList expected =
        sql(QStringLiteral("SELECT Field1, Field3, Pages FROM Search ORDER BY Field3 COLLATE "
                           "NOCASE, Connect"))
            .split(u'\n');
    for (int r = 0; r < 260; ++r) {
        const QStringList cells = expected[r].split(u'|');
        EXPECT_EQ(lines[r], (QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\"\r")
                                 .arg(r + 1)
                                 .arg(cells[0], cells[1], cells[2]))
                                .toLatin1())
            << r;
    }
    // The grid's own row stays where it was.
    EXPECT_EQ(data_.Field("Connect").toLong(),
              sql(QStringLiteral("SELECT Connect FROM Search ORDER BY Field3 COLLATE NOCASE, "
                                 "Connect LIMIT 1"))
                  .toInt());
}

TEST_F(HitListExportTest, CellsAreWrittenAsTheyStandInTheArchivesCodePage) {
    dao::Recordset rs = store_->ArchiveDatabase.OpenRecordset("Search");
    rs.AddNew();
    rs.SetValue("Field1", codepage::fromQString(QStringLiteral("  Müller, \"Sohn\" "), 1252));
    rs.SetValue("Field3", "A-0");
    rs.SetValue("Pages", dao::Variant::integer(2));
    rs.Update();
    run(QStringLiteral("SELECT * FROM Search WHERE Field3 = 'A-0'"));
    const QString path = folder() + QStringLiteral("/one.txt");
    ASSERT_TRUE(exportHitListToFile({data_.Clone(), columns(), 1252, {}}, path).written);
    EXPECT_EQ(read(path), QByteArray("\"1\",\"  M\xFCller, \"Sohn\" \",\"A-0\",\"2\"\r\n"));
    // The clipboard trims the blanks around each cell and separates by TAB.
    const HitListClipboardText copy = hitListClipboardText({data_.Clone(), columns(), 1252, {}});
    EXPECT_EQ(copy.text, QStringLiteral("1\tMüller, \"Sohn\"\tA-0\t2\r\n"));
}

TEST_F(HitListExportTest, NoRowsGiveAnEmptyFileAndAnEmptyText) {
    run(QStringLiteral("SELECT * FROM Search WHERE Pages > 99"));
    const QString path = folder() + QStringLiteral("/empty.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const HitListFileExport out = exportHitListToFile({data_.Clone(), columns(), 1252, {}}, path);
    EXPECT_TRUE(out.written);
    EXPECT_EQ(read(path), QByteArray());
    const HitListClipboardText copy = hitListClipboardText({data_.Clone(), columns(), 1252, {}});
    EXPECT_FALSE(copy.tooLong);
    EXPECT_EQ(copy.text, QString());
}

TEST_F(HitListExportTest, AFailedWriteNamesThePathAndKeepsTheOldFile) {
    const QString path = folder() + QStringLiteral("/kept.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("before");
    old.close();
    // The rows stop coming half-way (the archive's share went away): the
    // file is written in one piece or not at all.
    dao::Database other =
        dao::Database::Open((archive_.folder + QStringLiteral("/QBXDATA.mdb")).toStdString());
    dao::Recordset rows = other.OpenRecordset("SELECT * FROM Search ORDER BY Connect");
    other.Close();
    const HitListFileExport out = exportHitListToFile({rows, columns(), 1252, {}}, path);
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(out.error.contains(path)) << out.error.toStdString();
    EXPECT_EQ(read(path), QByteArray("before"));

    // A folder that is not there.
    const QString missing = folder() + QStringLiteral("/kept.txt/x.txt");
    const HitListFileExport nowhere =
        exportHitListToFile({data_.Clone(), columns(), 1252, {}}, missing);
    EXPECT_FALSE(nowhere.written);
    EXPECT_TRUE(nowhere.error.contains(missing));
}

TEST_F(HitListExportTest, TheClipboardTextStopsAtItsLimit) {
    const HitListClipboardText whole = hitListClipboardText({data_.Clone(), columns(), 1252, {}});
    ASSERT_FALSE(whole.tooLong);
    EXPECT_EQ(whole.rows, 260);
    EXPECT_EQ(whole.text.count(QStringLiteral("\r\n")), 260);
    // Passing the limit on the last row still refuses the whole text.
    const qsizetype lastRowStarts = whole.text.lastIndexOf(QStringLiteral("\r\n"), -3) + 2;
    const HitListClipboardText cut =
        hitListClipboardText({data_.Clone(), columns(), 1252, {}}, lastRowStarts + 2);
    EXPECT_TRUE(cut.tooLong);
    EXPECT_EQ(cut.rows, 260);
    EXPECT_TRUE(cut.text.isEmpty());
}

TEST(ColumnSum, NumbersFollowTheUsersFormat) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Cells are read in the form the archive stores numbers in, whatever
    // the user's locale: "," groups in threes, "." starts the decimals.
    struct Case {
        const char* text;
        std::optional<Currency> value;
    };
    const Case cases[] = {
        {"1,234.50", 12'345'000},
        {"5734.87", 57'348'700},
        {"1234.50", 12'345'000},
        {"1,234,567", 12'345'670'000},
        {"-3", -30'000},
        {"+3", 30'000},
        {" 7 ", 70'000},
        {"5.", 50'000},
        {".5", 5'000},
        {"0.00005", 0}, // half to even
        {"0.00015", 2}, // half to even
        {"0.000151", 2},
        {"1.234,50", std::nullopt}, // a German-written number is not the archive's form
        {"12,5", std::nullopt},
        {"1234,567", std::nullopt},
        {",123", std::nullopt},
        {"1,", std::nullopt},
        {"1 234", std::nullopt},
        {"13851.10 .", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"01.03.2001", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCurrency(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(formatCurrency(12'345'000, english), QStringLiteral("1,234.50"));
    EXPECT_EQ(formatCurrency(12'345'000, german), QStringLiteral("1.234,50"));
    EXPECT_EQ(formatCurrency(0, english), QStringLiteral("0.00"));
    EXPECT_EQ(formatCurrency(-12'345'678'900, english), QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(formatCurrency(50, english), QStringLiteral("0.01")); // half away from zero
}

TEST_F(HitListExportTest, TheSumAddsEveryRowAndTellsWhatItLeftOut) {
    const std::vector<ColumnSpec> all = hitlistColumns(false);
    // The amounts: every row's, in cents exactly as a hand-written sum.
    const ColumnSumOutcome amounts = sumHitListColumn(data_.Clone(), all[5], 1252);
    EXPECT_EQ(amounts.rows, 260);
    EXPECT_EQ(amounts.notNumbers, 0);
    EXPECT_EQ(amounts.total,
              sql(QStringLiteral("SELECT SUM(CAST(ROUND(Field5 * 100) AS INTEGER)) FROM Search"))
                      .toLongLong() *
                  100);
    const ColumnSumOutcome rows = sumHitListColumn(data_.Clone(), all[0], 1252);
    EXPECT_EQ(rows.total, 260LL * 261 / 2 * 10'000);
    // Names are no numbers: the sum is 0.00 and says how many it left out.
    const ColumnSumOutcome names = sumHitListColumn(data_.Clone(), all[1], 1252);
    EXPECT_EQ(names.total, 0);
    EXPECT_EQ(names.notNumbers, 260);
    EXPECT_FALSE(names.firstNotNumber.isEmpty());
}

} // namespace
} // namespace tvx::search
