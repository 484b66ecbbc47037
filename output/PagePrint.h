#pragma once
// Printing archive pages on a viewer's print job: the page shown, a page
// range of the current record, every page of several records, the tagged
// pages of a record. Every page gets its header band (stamp line and index
// values), the record's memo as trailer text and the note-page flag as the
// settings ask; on a duplex printer an empty page keeps each front side on
// the front of a sheet and each back side on its back (unless "Ignore
// Front-Back" is set).
//
// A run starts the job, prints its pages and ends the job, and hands back
// what the user is to be told: why the job could not start, pages that
// could not be loaded or printed. It shows nothing itself.

#include "output/PrintHeader.h"
#include "output/RecordPages.h"
#include "services/messages/Notice.h"

#include <cstdint>
#include <optional>

namespace tvx::services {
struct ProgramSettings;
}

namespace tvx::output {

class PrintTarget;

// The print settings of the program INI's section "Settings".
struct PrintOptions {
    bool stampPages = true;      // "Stamp Pages"
    bool indexInfo = true;       // "Print Indexinfo"
    bool textAnnotations = true; // "Print Text-Annotations": memo as trailer, note pages
    bool exactPrint = true;      // "Exact Print": true size instead of fitted
    bool ignoreFrontBack = true; // "Ignore Front-Back"

    static PrintOptions of(const services::ProgramSettings& settings);
};

// What a record of the hit list gives a printed page: the header's index
// values and the memo.
struct RecordValues {
    IndexItems items;
    QString memo;
};

struct PrintOutcome {
    bool started = false; // the job ran (it is ended in every case)
    int pagesPrinted = 0; // image pages the printer took
    services::Notices notices;
};

// One print job over pages of records.
class PagePrintRun {
  public:
    PagePrintRun(PrintTarget& target, const PrintOptions& options, PrintStamp stamp);
    ~PagePrintRun();
    PagePrintRun(const PagePrintRun&) = delete;
    PagePrintRun& operator=(const PagePrintRun&) = delete;

    // Starts the job; false (with its notice) when it cannot run.
    bool start();
    // Prints page `page` of `count` of a record; a page that cannot be
    // loaded is skipped with its notice, the others still print.
    void printPage(RecordPages& pages, std::int16_t page, std::int16_t count,
                   const RecordValues& values);
    // Ends the job (after the closing empty page of a run that ended on a
    // back side with "Ignore Front-Back" set) and hands back the outcome.
    PrintOutcome finish();

  private:
    void align(const std::optional<std::int16_t>& side, bool& duplex);
    void emptyPage();

    PrintTarget& target_;
    PrintOptions options_;
    PrintStamp stamp_;
    PrintOutcome outcome_;
    int lastSide_ = 0; // 0 none aligned yet, 1 front, 2 back
    int failedPages_ = 0;
    std::int16_t failure_ = 0;
    bool finished_ = false;
};

// The page shown in a viewer: `slot` is the viewer's own (not freed). side:
// the Side of the page's row, none without a Side column or while the
// post-index row is the work row (postIndex). Nothing is printed, with a
// notice, when the viewer shows no page.
PrintOutcome printShownPage(PrintTarget& target, std::int16_t slot,
                            std::optional<std::int16_t> side, bool postIndex,
                            const RecordValues& values, const PrintOptions& options,
                            const PrintStamp& stamp);

} // namespace tvx::output
