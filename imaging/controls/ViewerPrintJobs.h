#pragma once
// Puts the print engine behind every viewer's print members (done when
// kvscan loads; tests that link the controls' library call it).

#include <functional>

namespace tvx::kvscan::controls {

class PrintJob;

void installViewerPrintJobs();
// Runs on every viewer's print job when it is made (a test points the jobs
// at PDF files); empty for none.
void setViewerPrintJobSetup(std::function<void(PrintJob&)> setup);

} // namespace tvx::kvscan::controls
