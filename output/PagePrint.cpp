#include "output/PagePrint.h"

#include "output/PrintErrors.h"
#include "output/PrintTarget.h"
#include "pages/PageLoad.h"
#include "pages/PrintHandOver.h"
#include "services/state/ProgramState.h"

namespace tvx::output {

PrintOptions PrintOptions::of(const services::ProgramSettings& s) {
    return {s.StampPages, s.PrintIndexinfo, s.PrintTextAnnotations, s.ExactPrint,
            s.IgnoreFrontBack};
}

PagePrintRun::PagePrintRun(PrintTarget& target, const PrintOptions& options, PrintStamp stamp)
    : target_(target), options_(options), stamp_(std::move(stamp)) {}

PagePrintRun::~PagePrintRun() {
    // A run left early (an error thrown between its pages) still ends its
    // job, so the pages printed so far reach the printer.
    if (outcome_.started && !finished_) {
        target_.endDoc();
    }
}

bool PagePrintRun::start() {
    const std::int16_t result = target_.startDoc();
    if (result != 1) {
        tellPrintResult(outcome_.notices, result);
        return false;
    }
    outcome_.started = true;
    return true;
}

void PagePrintRun::emptyPage() {
    target_.printEmptyPage();
}

// Keeps front sides on the front of a sheet and back sides on its back.
// The duplex value is the one of the printer this job prints on.
void PagePrintRun::align(const std::optional<std::int16_t>& side, bool& duplex) {
    if (!side || target_.printerDuplex() <= 1) {
        return;
    }
    duplex = true;
    if (*side == 1) {
        if (lastSide_ == 1 && !options_.ignoreFrontBack) {
            emptyPage(); // this front side starts a new sheet
        }
        lastSide_ = 1;
    } else {
        if ((lastSide_ == 2 || lastSide_ == 0) && !options_.ignoreFrontBack) {
            emptyPage(); // this back side lands on the back of a sheet
        }
        lastSide_ = 2;
    }
}

void PagePrintRun::printPage(RecordPages& pages, std::int16_t page, std::int16_t count,
                             const RecordValues& values) {
    if (!outcome_.started) {
        return;
    }
    const LoadedPage loaded = pages.load(page, outcome_.notices);
    if (!loaded.printable()) {
        return;
    }
    const QString header = PrintHeaderText(options_.stampPages, options_.indexInfo, stamp_,
                                           values.items, PageOf{page, count});
    const QString trailer = options_.textAnnotations ? values.memo : QString();
    bool duplex = false;
    align(loaded.side, duplex);
    pages::Set_PrintParameter(loaded.slot, header, trailer, options_.textAnnotations, duplex);
    target_.setPrintMode(options_.exactPrint ? 1 : 0);
    const std::int16_t printed = target_.printImage(loaded.slot);
    if (printed == 1) {
        ++outcome_.pagesPrinted;
    } else {
        ++failedPages_;
        failure_ = printed;
    }
    pages::unloadPageSlot(loaded.slot);
}

PrintOutcome PagePrintRun::finish() {
    if (outcome_.started && !finished_) {
        finished_ = true;
        if (options_.ignoreFrontBack && lastSide_ == 2) {
            emptyPage();
        }
        const std::int16_t ended = target_.endDoc();
        if (failedPages_ > 0) {
            tellPrintResult(outcome_.notices, failure_);
        }
        if (ended != 1) {
            tellPrintResult(outcome_.notices, ended);
        }
    }
    return outcome_;
}

PrintOutcome printShownPage(PrintTarget& target, std::int16_t slot,
                            std::optional<std::int16_t> side, bool postIndex,
                            const RecordValues& values, const PrintOptions& options,
                            const PrintStamp& stamp) {
    PrintOutcome outcome;
    if (slot <= 0 || slot == LoadedPage::kEmbeddedDocument) {
        outcome.notices.push_back(services::Notice::information(printErrorText(kPrintNoImage)));
        return outcome;
    }
    const std::int16_t started = target.startDoc();
    if (started != 1) {
        tellPrintResult(outcome.notices, started);
        return outcome;
    }
    outcome.started = true;
    const QString header =
        PrintHeaderText(options.stampPages, options.indexInfo, stamp, values.items, std::nullopt);
    const QString trailer = options.textAnnotations && !postIndex ? values.memo : QString();
    bool duplex = false;
    if (side && !postIndex && target.printerDuplex() > 1) {
        duplex = true;
        if (*side == 2 && !options.ignoreFrontBack) {
            target.printEmptyPage(); // a back side lands on the back of a sheet
        }
    }
    // The viewer's slot prints with the annotations it carries now, unsaved
    // changes included.
    pages::Set_PrintParameter(slot, header, trailer, options.textAnnotations, duplex);
    target.setPrintMode(options.exactPrint ? 1 : 0);
    const std::int16_t printed = target.printImage(slot);
    if (printed == 1) {
        outcome.pagesPrinted = 1;
    } else {
        tellPrintResult(outcome.notices, printed);
    }
    if (side && !postIndex && options.ignoreFrontBack && *side == 2) {
        target.printEmptyPage();
    }
    const std::int16_t ended = target.endDoc();
    if (ended != 1) {
        tellPrintResult(outcome.notices, ended);
    }
    return outcome;
}

} // namespace tvx::output
