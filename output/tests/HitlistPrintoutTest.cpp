// The hit-list printout: the cells of its text table, and whole printouts
// into PDF files (selected rows, page breaks with their headers, the turn
// to landscape for a wide header, a printout that fails half way).

#include "output/HitlistPrintout.h"
#include "output/tests/PrintFixture.h"
#include "testsupport/PdfFiles.h"

#include "platform/dao/Database.h"
#include "platform/vbrt/OleDate.h"

#include <QPrinter>
#include <QRegularExpression>

namespace tvx::test {
namespace {

using output::HitlistPrintColumn;
using output::HitlistPrintLayout;

dao::Variant text(const char* t) {
    return dao::Variant::text(t);
}

// Compares whole lines character by character, so a change to one column's width shifts all that
// follows it. The layout is changed half way: the checks after libraryList is set need the folder
// names added there.
TEST(HitlistPrintLayout, CellsAreCutOrPaddedToTheirColumns) {
    HitlistPrintLayout layout;
    layout.fieldLengths = {20, 8, 12, 0, 0};
    layout.columns = {{0, QStringLiteral("#"), ""},
                      {1, QStringLiteral("Customer"), "Field1"},
                      {2, QStringLiteral("Date"), "Field2"},
                      {6, QStringLiteral("Pages"), "Pages"},
                      {9, QStringLiteral("Media"), "DiskNumber"},
                      {10, QStringLiteral("Folder"), "Crypt"},
                      {13, QStringLiteral("Scanned on"), "ScanDateTime"},
                      {19, QStringLiteral("From folder"), "FromFolder"}};
    const QDate scanned(2023, 11, 4);
    const std::map<std::string, dao::Variant> row = {
        {"Field1", text("Miller & Sons Ltd.")},
        {"Field2", text("A value longer than thirteen")},
        {"Pages", dao::Variant::integer(3)},
        {"DiskNumber", dao::Variant::longValue(42)},
        {"Crypt", text("abc12345 ")},
        {"ScanDateTime", dao::Variant::date(vbrt::JoinOleDate(scanned, QTime(9, 0)))},
        {"FromFolder", text("Sent from a folder with a long name")}};
    // Looks a field up by name and gives a default Variant for a field the row lacks. The map is
    // held by reference, so it must outlive the function.
    const output::RowValue value = [&row](const std::string& field) {
        const auto it = row.find(field);
        return it == row.end() ? dao::Variant() : it->second;
    };
    // MaxLength 20 prints 21 wide, 8 prints 13 wide, each with one blank.
    const QString header = output::hitlistHeaderLine(layout, 2);
    // With their blanks the columns take 7 for the number, 22 for Customer, 14 for Date, 7 each
    // for Pages, Media and Folder, 11 for Scanned on and 12 for From folder: 87 characters. The
    // page number, here #2, comes after them.
    EXPECT_EQ(header.toStdString(),
              std::string("#      Customer              Date          Pages  Media  Folder "
                          "Scanned on From folder #2"));
    // The short date format depends on the locale of the machine, so the expected text is built
    // from the same locale and brought to the column's 10 characters.
    const QString date = output::cutOrPad(QLocale().toString(scanned, QLocale::ShortFormat), 10);
    // Outside a library the media id and the folder keep their place, blank.
    EXPECT_EQ(output::hitlistRowLine(layout, 7, value),
              QStringLiteral("    7  Miller & Sons Ltd.    A value longe 3") + QString(20, u' ') +
                  date + QStringLiteral(" Sent from a "))
        << output::hitlistRowLine(layout, 7, value).toStdString();

    layout.libraryList = true;
    // The row holds "abc12345 " in small letters with a blank at its end, yet the name stored
    // under "ABC12345" must be found: the lookup may depend neither on case nor on that blank.
    layout.folderNames.insert(QStringLiteral("ABC12345"), QStringLiteral("Invoices 2023"));
    const QString inLibrary = output::hitlistRowLine(layout, 7, value);
    // Media id 42 is filled with zeros to five digits, and the folder's name is cut to six
    // characters, "Invoic".
    EXPECT_TRUE(inLibrary.contains(QStringLiteral("00042  Invoic "))) << inLibrary.toStdString();

    // The zero date prints as a blank; a missing field as blanks.
    std::map<std::string, dao::Variant> empty = {{"ScanDateTime", dao::Variant::date(0)}};
    const output::RowValue none = [&empty](const std::string& field) {
        const auto it = empty.find(field);
        return it == empty.end() ? dao::Variant() : it->second;
    };
    // Empty cells keep their full width: the line has the header's 89 characters less the two of
    // "#2", which is 87. A column that shrank when empty would show here.
    EXPECT_EQ(output::hitlistRowLine(layout, 1, none).size(), header.size() - 2);
    EXPECT_EQ(output::cutOrPad(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(output::cutOrPad(QStringLiteral("abcdefg"), 5), QStringLiteral("abcde"));
}

class HitlistPrintoutTest : public PrintFixture {
  protected:
    // Takes every row of Search in a fixed order, so that bookmarks and row numbers can be
    // foretold. The selection is left empty, which prints all rows; a test that wants only some
    // fills it afterwards.
    output::HitlistPrintRequest request(std::vector<HitlistPrintColumn> columns) {
        output::HitlistPrintRequest r;
        r.rows = store_->database().OpenRecordset("SELECT * FROM Search ORDER BY Connect");
        r.layout.columns = std::move(columns);
        r.layout.fieldLengths = {20, 10, 10, 12, 10};
        return r;
    }
    // Few enough columns that the header fits an upright page at 12 points, given the field
    // lengths set in request. Tests of the wide layout start from this list and add to it or
    // lengthen a field.
    static std::vector<HitlistPrintColumn> narrow() {
        return {{0, QString(), ""},
                {1, QStringLiteral("Customer"), "Field1"},
                {3, QStringLiteral("Number"), "Field3"},
                {6, QStringLiteral("Pages"), "Pages"}};
    }
    // The printed lines that hold a record (a number, then its cells), with
    // their blanks shortened to one.
    static QStringList recordLines(const QString& text) {
        QStringList lines;
        // After simplified() a line such as "    7  Miller" reads "7 Miller", which matches:
        // digits, one blank, then a cell. Lines with a # are left out as headers, so a record
        // whose own text holds a # would not be counted either.
        const QRegularExpression record(QStringLiteral("^\\d+ \\S"));
        for (const QString& line : text.split(u'\n')) {
            const QString simple = line.simplified();
            if (record.match(simple).hasMatch() && !simple.contains(u'#')) {
                lines << simple;
            }
        }
        return lines;
    }
};

TEST_F(HitlistPrintoutTest, SelectedRowsPrintNumberedFromOneInTheGridsOrder) {
    output::HitlistPrintRequest r = request(narrow());
    // A reference, not a copy: the moves below shift the cursor of the very recordset that is
    // printed later. The printout has to find its rows by bookmark, wherever the cursor was left.
    dao::Recordset& rows = r.rows;
    rows.MoveFirst();
    // Move counts from the current row, so 7 steps from the first row reach the eighth. The
    // MoveFirst before the next Move is needed for the same reason.
    rows.Move(7);
    const std::string eighth = rows.Bookmark();
    const QString eighthName = QString::fromStdString(rows.Value("Field1").toText());
    rows.MoveFirst();
    rows.Move(2);
    const std::string third = rows.Bookmark();
    rows.MoveNext();
    const std::string fourth = rows.Bookmark();
    // The eighth row is put before the third on purpose. The order of this list decides the order
    // of the lines, and the numbers follow the list and not the place in the table.
    r.selected = {eighth, third, fourth};
    const QString file = pdf(QStringLiteral("selected"));
    const auto printer = pdfPrinter(file);
    const output::HitlistPrintOutcome out = output::printHitlist(*printer, r);
    EXPECT_TRUE(out.notices.empty());
    EXPECT_EQ(out.records, 3);
    EXPECT_FALSE(out.landscape);
    EXPECT_EQ(out.fontSize, 12);
    ASSERT_EQ(pdfPages(file), 1);
    const QStringList lines = recordLines(pdfText(file));
    ASSERT_EQ(lines.size(), 3) << pdfText(file).toStdString();
    // The row that is eighth in the table prints as number 1, since it is first in the selection.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1 ") + eighthName)) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("3 ")));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Customer")));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("#1")));
}

TEST_F(HitlistPrintoutTest, EveryRowPrintsAndEachPageStartsWithItsHeader) {
    // Enough records for three pages.
    for (int i = 0; i < 6; ++i) {
        // Each pass inserts the table into itself and so doubles it. Six passes multiply the rows
        // by 64: the 12 rows of the fixture become 768.
        store_->database().Execute(
            "INSERT INTO Search (Field1, Field2, Field3, Field4, Field5, Pages) "
            "SELECT Field1, Field2, Field3, Field4, Field5, Pages FROM Search");
    }
    output::HitlistPrintRequest r = request(narrow());
    const int total = static_cast<int>(r.rows.RecordCount());
    const QString file = pdf(QStringLiteral("all"));
    const auto printer = pdfPrinter(file);
    const output::HitlistPrintOutcome out = output::printHitlist(*printer, r);
    EXPECT_EQ(out.records, total);
    // Stops the test if there are too few pages, as page breaks would then hardly be tested.
    ASSERT_GE(out.pages, 3);
    EXPECT_EQ(pdfPages(file), out.pages);
    for (int page = 1; page <= out.pages; ++page) {
        EXPECT_TRUE(pdfText(file, page).contains(QStringLiteral("#%1").arg(page))) << page;
    }
    // The last line of the last page must carry the total, which shows that the numbers run on
    // over the page breaks and that no record is lost at the end.
    const QStringList last = recordLines(pdfText(file, out.pages));
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(last.last().startsWith(QString::number(total) + u' '));
}

TEST_F(HitlistPrintoutTest, AWideHeaderTurnsThePrintoutAndShrinksTheFont) {
    std::vector<HitlistPrintColumn> wide = narrow();
    // With the two fields of narrow() these make all five index fields, so each of the five
    // lengths set below counts towards the width.
    for (std::int16_t c : {2, 4, 5}) {
        wide.push_back({c, QStringLiteral("Field %1").arg(c), "Field" + std::to_string(c)});
    }
    wide.push_back({7, QStringLiteral("Note"), "Note"});
    {
        // 139 characters: 12 points is too wide even across the paper.
        output::HitlistPrintRequest r = request(wide);
        // A length of 20 takes 22 characters with its blank, so the five fields alone fill 110 of
        // the header's characters.
        r.layout.fieldLengths = {20, 20, 20, 20, 20};
        const QString file = pdf(QStringLiteral("wide"));
        const auto printer = pdfPrinter(file);
        const output::HitlistPrintOutcome out = output::printHitlist(*printer, r);
        EXPECT_TRUE(out.landscape);
        EXPECT_LT(out.fontSize, 12);
        EXPECT_GT(out.fontSize, output::kLeastFontSize);
        // Letter paper laid across, in points: 11 by 8.5 inches at 72 points to the inch. The size
        // is read from the file, so the turn is proved on the paper and not only in the outcome.
        EXPECT_TRUE(
            pdfInfo(file, QStringLiteral("Page size")).startsWith(QStringLiteral("792 x 612")));
        // The printer object is as it was.
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    }
    {
        // Too wide for any size: the least size, and it still prints.
        output::HitlistPrintRequest r = request(wide);
        r.layout.fieldLengths = {250, 250, 250, 250, 250};
        const QString file = pdf(QStringLiteral("widest"));
        const auto printer = pdfPrinter(file);
        const output::HitlistPrintOutcome out = output::printHitlist(*printer, r);
        EXPECT_EQ(out.fontSize, output::kLeastFontSize);
        // All 12 rows still count as printed, although their lines cannot fit the paper.
        EXPECT_EQ(out.records, 12);
        EXPECT_GE(pdfPages(file), 1);
    }
}

// A printout that fails half way ends its document (the lines so far are
// printed), puts the orientation back and tells what happened.
TEST_F(HitlistPrintoutTest, AFailureEndsTheDocumentAndRestoresTheOrientation) {
    std::vector<HitlistPrintColumn> wide = narrow();
    output::HitlistPrintRequest r = request(wide);
    // The long first field forces the turn to landscape. Without it the orientation would not
    // change, and the check that it is put back would prove nothing.
    r.layout.fieldLengths = {200, 10, 10, 12, 10}; // landscape
    r.rows.MoveFirst();
    const std::string first = r.rows.Bookmark();
    // The valid bookmark comes first, so one record is already on the page when the second one
    // fails. The other order would leave no line to find in the file.
    r.selected = {first, std::string("no such row")};
    const QString file = pdf(QStringLiteral("failed"));
    const auto printer = pdfPrinter(file);
    const output::HitlistPrintOutcome out = output::printHitlist(*printer, r);
    EXPECT_EQ(out.records, 1);
    ASSERT_EQ(out.notices.size(), 1u);
    // The engine's error that stopped it: the bookmark of no row.
    EXPECT_TRUE(out.notices[0].text.startsWith(QStringLiteral("Error (3159): ")))
        << out.notices[0].text.toStdString();
    // The printout must have closed its painter even on the failing path. The file is then
    // complete, and the checks below can read its page and its one record line.
    EXPECT_FALSE(printer->paintingActive());
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(pdfPages(file), 1);
    EXPECT_EQ(recordLines(pdfText(file)).size(), 1);
}

} // namespace
} // namespace tvx::test
