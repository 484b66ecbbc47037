#pragma once
// The hit-list printout: the hit list as a plain text table on a printer,
// one header line with the captions of the visible columns and the page
// number, then one line per record, in a fixed-pitch font of 12 points. A
// header wider than the paper turns the printout to landscape once and
// makes the font smaller until it fits (not below kLeastFontSize).
//
// It prints the selected records, or every record of the hit list. The
// printer's orientation is as before when it returns, and a printout that
// fails half way still ends its document (the pages so far come out).

#include "output/HitlistPrintLayout.h"
#include "services/messages/Notice.h"

#include "platform/dao/Recordset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace tvx::output {

inline constexpr int kHitlistFontSize = 12;
inline constexpr int kLeastFontSize = 6;

struct HitlistPrintRequest {
    // An independent cursor over the hit list's rows (a clone).
    dao::Recordset rows;
    // The selected rows' bookmarks in the grid's order; empty for all rows.
    std::vector<std::string> selected;
    HitlistPrintLayout layout;
    // The interface language (4-6 print in a Chinese font).
    std::int16_t language = 2;
};

struct HitlistPrintOutcome {
    int records = 0; // lines printed
    int pages = 0;
    bool landscape = false; // the printout was turned
    int fontSize = 0;       // the font size it printed with
    services::Notices notices;
};

HitlistPrintOutcome printHitlist(QPrinter& printer, HitlistPrintRequest& request);

// The printer that the hit list goes to: the system's default printer, a new
// printer object for each printout; null when none is installed.
std::unique_ptr<QPrinter> hitlistPrinter();
// Where hitlistPrinter() takes its printer from instead (a test's PDF file);
// empty puts the default printer back.
void setHitlistPrinterSource(std::function<std::unique_ptr<QPrinter>()> source);

} // namespace tvx::output
