// Page prints: the header band's text, the front/back alignment of duplex
// jobs, what a job that cannot run tells, and whole jobs into PDF files
// through a viewer's own print job.

#include "output/PagePrint.h"
#include "output/PrintErrors.h"
#include "output/ViewerPrintTarget.h"
#include "output/tests/PrintFixture.h"
#include "pages/PageLoad.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "testsupport/PdfFiles.h"

#include "imaging/include/KVPrintJob.h"
#include "imaging/include/KVView.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace tvx::test {
namespace {

using output::IndexItems;
using output::PagePrintRun;
using output::PrintOptions;
using output::PrintStamp;
using output::RecordValues;

// A fixed stamp in place of PrintStamp::now(), so that the expected header does not depend on the
// computer, the user or the clock.
const PrintStamp kStamp{QStringLiteral("Quillbox Retrieval"), QStringLiteral("v5.0"),
                        QStringLiteral("DESK7"), QStringLiteral("Guest"),
                        QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))};

// Two of the items are edge cases: the third has a value but no caption and must not print, the
// fourth has a caption but no value and must still print.
IndexItems items() {
    return {{{QStringLiteral("Customer"), QStringLiteral("Miller")},
             {QStringLiteral("Date"), QStringLiteral("05.03.2024")},
             {QString(), QStringLiteral("hidden")},
             {QStringLiteral("Dept"), QString()},
             {QStringLiteral("Amount"), QStringLiteral("12.50")}}};
}

TEST(PrintHeaderText, StampLineAndIndexValuesAsTheSettingsAsk) {
    // The expected text stops just before the date and time, so their format is not checked here.
    // The page part and the index values are looked for separately.
    const QString stamp = QStringLiteral("Quillbox Retrieval v5.0  -   13084: DESK7  -   12337: "
                                         "Guest  -   369/ 370: ");
    // The empty Dept shows five blanks: the one after its colon and the four that end each item.
    // The last item has its four blanks too.
    const QString values =
        QStringLiteral("\r\nCustomer: Miller    Date: 05.03.2024    Dept:     Amount: 12.50    ");
    // With this set, the captions appear as the numbers of their texts, such as 13084:, and the
    // expected strings do not depend on the interface language.
    services::programState().ShowTextNumbers = true;
    const QString full =
        output::PrintHeaderText(true, true, kStamp, items(), output::PageOf{3, 12});
    EXPECT_TRUE(full.startsWith(stamp)) << full.toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral("  -   67: 3/12\r\n"))) << full.toStdString();
    EXPECT_TRUE(full.endsWith(values)) << full.toStdString();
    // The column without a caption gives nothing, even with a value.
    EXPECT_FALSE(full.contains(QStringLiteral("hidden")));

    // Without a page the part numbered 67 is missing as a whole, and without index values there is
    // no line break.
    const QString shown = output::PrintHeaderText(true, false, kStamp, items(), std::nullopt);
    EXPECT_TRUE(shown.startsWith(stamp));
    EXPECT_FALSE(shown.contains(QStringLiteral(" 67:")));
    EXPECT_FALSE(shown.contains(u'\n'));

    // The line break that opens the index values stays even when no stamp line stands before it.
    // The page given has no effect, since it belongs to the stamp line.
    EXPECT_EQ(output::PrintHeaderText(false, true, kStamp, items(), output::PageOf{1, 1}), values);
    EXPECT_EQ(output::PrintHeaderText(false, false, kStamp, items(), output::PageOf{1, 1}),
              QString());
}

class PagePrintTest : public PrintFixture {};

// Front and back sides on a duplex printer: an empty page puts each front
// side on a new sheet and each back side on the back of one.
TEST_F(PagePrintTest, DuplexJobsKeepFrontAndBackSidesOnTheirSheets) {
    // One job of three pages: the side of each page, the printer's duplex value, the option, and
    // the calls the print target must receive in that order.
    struct Case {
        const char* what;
        std::vector<int> sides;
        std::int16_t duplex;
        bool ignoreFrontBack;
        QStringList expected;
    };
    const QString s = QStringLiteral("start"), p = QStringLiteral("page"),
                  e = QStringLiteral("empty"), end = QStringLiteral("end");
    // In the first case page 1 takes a front and page 2 needs a front too, so an empty page fills
    // the back between them; page 3 then falls on the back of page 2. With sides 2, 2, 1 an empty
    // page goes before each back side. When sides are ignored, the empty page comes only at the
    // end, after a last back side. Duplex values 1 and 0 add none.
    const Case cases[] = {
        {"front, front, back", {1, 1, 2}, 2, false, {s, p, e, p, p, end}},
        {"a run that starts on a back side", {2, 1, 2}, 2, false, {s, e, p, p, p, end}},
        {"back, back", {2, 2, 1}, 2, false, {s, e, p, e, p, p, end}},
        {"ignored, ending on a back side", {1, 2, 2}, 3, true, {s, p, p, p, e, end}},
        {"ignored, ending on a front side", {1, 2, 1}, 2, true, {s, p, p, p, end}},
        {"a simplex printer", {1, 1, 2}, 1, false, {s, p, p, p, end}},
        {"no job yet read", {2, 2, 2}, 0, false, {s, p, p, p, end}},
    };
    const std::int32_t connect = recordWith(3);
    ASSERT_NE(connect, 0);
    for (const Case& c : cases) {
        // The sides must be written before the page list is made, because RecordPages works from
        // the rows handed to it when it is built.
        setSides(connect, c.sides);
        output::RecordPages pages = pagesOf(connect);
        RecordingTarget job;
        job.duplex = c.duplex;
        PrintOptions options;
        // Keeps the print mode calls out of the recorded list, so that the expected lists hold
        // only pages and job steps.
        options.exactPrint = false;
        options.ignoreFrontBack = c.ignoreFrontBack;
        PagePrintRun run(job, options, kStamp);
        ASSERT_TRUE(run.start());
        for (std::int16_t page = 1; page <= 3; ++page) {
            run.printPage(pages, page, 3, {});
        }
        const output::PrintOutcome out = run.finish();
        EXPECT_EQ(job.calls, c.expected) << c.what << ": " << job.calls.join(u',').toStdString();
        // The empty pages are not counted: the first case sends four pages to the printer and
        // reports three.
        EXPECT_EQ(out.pagesPrinted, 3) << c.what;
        EXPECT_TRUE(out.notices.empty()) << c.what;
    }
}

TEST_F(PagePrintTest, AnArchiveWithoutSidesGetsNoAlignmentPages) {
    const std::int32_t connect = recordWith(3);
    // The false says that the archive has no Side column, so each page comes back without a side,
    // whatever its row holds.
    output::RecordPages pages(store_->pageRows(connect), archive_.folder, false);
    RecordingTarget job;
    job.duplex = 2;
    PagePrintRun run(job, PrintOptions{}, kStamp); // "Exact Print" on: true size
    ASSERT_TRUE(run.start());
    run.printPage(pages, 2, 3, {});
    run.printPage(pages, 2, 3, {});
    run.finish();
    // The print mode is set again before each page, not once for the job. The same page printed
    // twice on a duplex printer gets no empty page between or after.
    EXPECT_EQ(job.calls.join(u','), QStringLiteral("start,mode 1,page,mode 1,page,end"));
}

// A job that cannot start tells why and prints nothing; a page that cannot
// be loaded is skipped with its message and the others still print; a
// page the printer refuses is told at the end.
TEST_F(PagePrintTest, WhatCannotBePrintedIsTold) {
    const std::int32_t connect = recordWith(3);
    {
        output::RecordPages pages = pagesOf(connect);
        RecordingTarget job;
        job.startResult = -302;
        PagePrintRun run(job, PrintOptions{}, kStamp);
        EXPECT_FALSE(run.start());
        // A caller may go on after a failed start: the call must do nothing, and finish must not
        // end a job that was never begun. The recorded calls below hold only the start.
        run.printPage(pages, 1, 3, {});
        const output::PrintOutcome out = run.finish();
        EXPECT_EQ(job.calls, QStringList{QStringLiteral("start")});
        ASSERT_EQ(out.notices.size(), 1u);
        EXPECT_EQ(out.notices[0].text, services::Get_Text(174)); // printer not found
        EXPECT_FALSE(out.started);
    }
    {
        output::RecordPages pages = pagesOf(connect);
        // Loads page 2 only to learn the path of its file and frees the slot at once. The page
        // returned still carries the old slot number, so only its path may be used.
        const output::LoadedPage second = [&] {
            services::Notices ignored;
            output::LoadedPage p = pages.load(2, ignored);
            pages::unloadPageSlot(p.slot);
            return p;
        }();
        // The file must really be gone, or page 2 would print and the counts below would mean
        // nothing.
        ASSERT_TRUE(QFile::remove(second.path));
        RecordingTarget job;
        PrintOptions options;
        options.exactPrint = false;
        PagePrintRun run(job, options, kStamp);
        ASSERT_TRUE(run.start());
        for (std::int16_t page = 1; page <= 4; ++page) { // page 4 has no row
            run.printPage(pages, page, 3, {});
        }
        const output::PrintOutcome out = run.finish();
        // Pages 1 and 3 print. Page 2 has a row but no file, page 4 has no row, and neither leaves
        // a trace in the job, not even an empty page.
        EXPECT_EQ(job.calls.join(u','), QStringLiteral("start,page,page,end"));
        EXPECT_EQ(out.pagesPrinted, 2);
        ASSERT_EQ(out.notices.size(), 2u);
        EXPECT_EQ(noticesWith(out.notices, 89), 2);
        // The notices keep the order of the pages. The first ends with the path, known from the
        // row; the second can give only the number.
        EXPECT_TRUE(out.notices[0].text.endsWith(second.path));
        EXPECT_TRUE(out.notices[1].text.endsWith(QStringLiteral("#4")));
    }
    {
        output::RecordPages pages = pagesOf(connect);
        RecordingTarget job;
        // The job itself starts, and only the page is refused, so the failure reaches the outcome
        // through printPage and not through start.
        job.pageResult = -303;
        PagePrintRun run(job, PrintOptions{}, kStamp);
        ASSERT_TRUE(run.start());
        run.printPage(pages, 1, 3, {});
        const output::PrintOutcome out = run.finish();
        // A refused page does not count as printed, although it was sent to the target.
        EXPECT_EQ(out.pagesPrinted, 0);
        ASSERT_EQ(out.notices.size(), 1u);
        EXPECT_EQ(out.notices[0].text, services::Get_Text(175)); // the printer refused
    }
}

// Every print result is told in words of the text table, in the interface
// language; a job the user cancelled in the print dialog is not told.
TEST_F(PagePrintTest, PrintResultsAreToldFromTheTextTable) {
    // A print result and the number of the text that tells it; 0 means that nothing is told.
    struct Case {
        std::int16_t result;
        std::int16_t text;
    };
    // Result -301 has two causes. With a default printer present it can only mean a cancelled
    // dialog, which stays silent; without one it is told with text 173. The expected value thus
    // depends on the machine that runs the test.
    const bool printer = !QPrinterInfo::defaultPrinter().isNull();
    const Case cases[] = {{-1, 175},     {-3, 175},
                          {-11, 176},    {-100, 89},
                          {-101, 12859}, {-200, 177},
                          {-201, 177},   {-301, static_cast<std::int16_t>(printer ? 0 : 173)},
                          {-302, 174},   {-303, 175},
                          {-311, 175}};
    // The language is state shared by the whole program, so it is kept here and put back after the
    // loop for the tests that follow.
    const std::int16_t language = services::programState().CurrentLanguage;
    for (const std::int16_t shown : {std::int16_t{1}, std::int16_t{2}}) {
        services::programState().CurrentLanguage = shown; // German, English
        for (const Case& c : cases) {
            // Looked up after the language was switched, so both sides of the comparison are in
            // the same language.
            const QString expected = c.text == 0 ? QString() : services::Get_Text(c.text);
            EXPECT_EQ(output::printErrorText(c.result), expected) << c.result;
            EXPECT_FALSE(expected.contains(QStringLiteral("Error (")));
            services::Notices told;
            output::tellPrintResult(told, c.result, QStringLiteral("Laser 2"));
            EXPECT_EQ(told.size(), c.text == 0 ? 0u : 1u) << c.result;
            if (!told.empty()) {
                // The name passed in goes on a line of its own below the text.
                EXPECT_EQ(told[0].text, expected + QStringLiteral("\r\nLaser 2"));
            }
        }
    }
    services::programState().CurrentLanguage = language;
    EXPECT_EQ(output::printErrorText(-301, QString()).isEmpty(), printer);
}

TEST_F(PagePrintTest, ARunLeftEarlyStillEndsItsJob) {
    const std::int32_t connect = recordWith(2);
    output::RecordPages pages = pagesOf(connect);
    RecordingTarget job;
    {
        // The run is declared in an inner block, and the job outside it. Leaving the block
        // destroys the run without finish, and its destructor can still reach the job to end it.
        PagePrintRun run(job, PrintOptions{}, kStamp);
        ASSERT_TRUE(run.start());
        run.printPage(pages, 1, 2, {});
    }
    EXPECT_EQ(job.calls.last(), QStringLiteral("end"));
    EXPECT_FALSE(job.running);
}

TEST_F(PagePrintTest, TheShownPageFollowsItsOwnSideRules) {
    // The side is given by each case and not read from the page's row, so a single loaded page
    // serves for all of them.
    struct Case {
        const char* what;
        std::optional<std::int16_t> side;
        bool postIndex;
        std::int16_t duplex;
        bool ignoreFrontBack;
        QString expected;
    };
    // An aligned back side gets its empty page before it, which moves it to the back of the sheet;
    // an ignored one gets it after, even when the duplex value is 1. A page without a side gets
    // none, whether the column is missing or the page is a post-index page.
    const Case cases[] = {
        {"a back side, aligned", 2, false, 2, false, "start,empty,page,end"},
        {"a back side, ignored", 2, false, 2, true, "start,page,empty,end"},
        {"a back side on a simplex printer, ignored", 2, false, 1, true, "start,page,empty,end"},
        {"a front side", 1, false, 2, false, "start,page,end"},
        {"no Side column", std::nullopt, false, 2, true, "start,page,end"},
        {"a post-index page", std::nullopt, true, 2, true, "start,page,end"},
    };
    const std::int32_t connect = recordWith(1);
    output::RecordPages pages = pagesOf(connect);
    services::Notices none;
    // The slot is loaded once and printed by every case. printShownPage must therefore leave it
    // loaded; the test frees it after the loop.
    const output::LoadedPage shown = pages.load(1, none);
    ASSERT_TRUE(shown.printable());
    for (const Case& c : cases) {
        RecordingTarget job;
        job.duplex = c.duplex;
        PrintOptions options;
        options.exactPrint = false;
        options.ignoreFrontBack = c.ignoreFrontBack;
        const output::PrintOutcome out =
            output::printShownPage(job, shown.slot, c.side, c.postIndex, {}, options, kStamp);
        EXPECT_EQ(job.calls.join(u','), c.expected) << c.what;
        EXPECT_EQ(out.pagesPrinted, 1) << c.what;
    }
    pages::unloadPageSlot(shown.slot);

    // Nothing shown: nothing started, and the user is told.
    for (const std::int16_t slot : {std::int16_t{0}, std::int16_t{32000}}) {
        RecordingTarget job;
        const output::PrintOutcome out =
            output::printShownPage(job, slot, 1, false, {}, PrintOptions{}, kStamp);
        EXPECT_TRUE(job.calls.isEmpty());
        ASSERT_EQ(out.notices.size(), 1u);
        EXPECT_EQ(out.notices[0].text, services::Get_Text(176)); // no image
    }
}

// Whole jobs through a viewer into a PDF file: header bands with the index
// values, a note page after the page with a note, the memo on a trailer
// page, and duplex padding to an even page count.
TEST_F(PagePrintTest, AViewerJobPrintsHeadersNotesTrailerAndPadding) {
    const std::int32_t connect = recordWith(3);
    // The last page is a front side, so the run itself adds no empty page at the end. The sixth
    // page expected below can then come only from the padding of the job.
    setSides(connect, {1, 2, 1});
    setNote(connect, 2, "Ask the customer for the signed copy.");
    const QString withMemo = pdf(QStringLiteral("with-memo"));
    // The setup is a static setting used by viewer jobs, and it holds the file name by reference.
    // It is cleared after the job, while that name still exists.
    kvscan::controls::PrintJob::setViewerJobSetup([&withMemo](kvscan::controls::PrintJob& job) {
        makePdfPrinter(*job.dialogPrinter(), withMemo, 100);
        job.setPdfDuplex(2); // as for a duplex printer
    });
    {
        KVView viewer;
        // The target keeps a reference to the viewer, so the viewer is declared first and
        // destroyed last.
        output::ViewerPrintTarget target(viewer);
        output::RecordPages pages = pagesOf(connect);
        const RecordValues values{items(),
                                  QStringLiteral("Called the customer about this invoice.")};
        PrintOptions options; // everything on, "Ignore Front-Back" set
        options.exactPrint = false;
        PagePrintRun run(target, options, kStamp);
        ASSERT_TRUE(run.start());
        // Read after the start, because the value is 0 as long as no job was started.
        EXPECT_EQ(target.printerDuplex(), 2);
        for (std::int16_t page = 1; page <= 3; ++page) {
            run.printPage(pages, page, 3, values);
        }
        // Ends the job, which prints the trailer page and the padding. The PDF file may be read
        // only after this.
        const output::PrintOutcome out = run.finish();
        EXPECT_EQ(out.pagesPrinted, 3);
        EXPECT_TRUE(out.notices.empty());
    }
    kvscan::controls::PrintJob::setViewerJobSetup(nullptr);

    // Page 1, page 2, its note page, page 3, the trailer page: five, padded
    // to six.
    ASSERT_EQ(pdfPages(withMemo), 6);
    const QString first = pdfText(withMemo, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Customer: Miller"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("67: 1/3"))) << first.toStdString();
    EXPECT_TRUE(pdfText(withMemo, 3).contains(QStringLiteral("signed copy")));
    // The third page of the record is the fourth in the file, behind the note page, but its header
    // still says 3/3: the header counts pages of the record, not sheets printed.
    EXPECT_TRUE(pdfText(withMemo, 4).contains(QStringLiteral("67: 3/3")));
    EXPECT_TRUE(pdfText(withMemo, 5).contains(QStringLiteral("Called the customer")));
    // The padding page is blank, without even a header band.
    EXPECT_TRUE(pdfText(withMemo, 6).trimmed().isEmpty());
    EXPECT_FALSE(renderPdfPage(withMemo, 1, folder() + QStringLiteral("/with-memo-1")).isNull());
}

} // namespace
} // namespace tvx::test
