// The viewer's print members run on a PrintJob of the viewer's own: the
// backend behind KVView's StartDoc, PrintImage, EndDoc, PrintEmptyPage,
// PrintMessMatrix and CommonDialogAction.

#include "imaging/controls/ViewerPrintJobs.h"

#include "imaging/controls/annotations/AnnotationDrawing.h"
#include "imaging/controls/view/ViewerPrinting.h"
#include "imaging/controls/viewstate/ViewerState.h"
#include "imaging/include/KVPrintJob.h"
#include "imaging/include/KVView.h"

#include <QPainter>
#include <QRectF>

namespace tvx::kvscan::controls {

namespace {

namespace view = tvx::kvscan::view;

// The function-local static is made on first use, so the hook can be set or read during static
// initialisation of other files too.
std::function<void(PrintJob&)>& jobSetup() {
    static std::function<void(PrintJob&)> setup;
    return setup;
}

// Holds no data of its own: the job hangs on the request's job pointer, which is why one backend
// object can serve many viewers. Most calls go through job(), which makes or refreshes the
// PrintJob, and then through after(), which reports the duplex value back to the viewer state.
class PrintJobBackend : public view::ViewerPrintBackend {
  public:
    int16_t startDoc(const view::PrintRequest& r) override { return after(r, job(r).startDoc()); }
    int16_t printImage(const view::PrintRequest& r, int slot) override {
        return after(r, job(r).printImagePage(slot));
    }
    int16_t printImageArea(const view::PrintRequest& r, int slot, int x0, int y0, int x1,
                           int y1) override {
        return after(r, job(r).printImageArea(slot, x0, y0, x1, y1));
    }
    int16_t endDoc(const view::PrintRequest& r) override {
        // Ending without a job counts as success and makes none. The duplex value stays as the
        // last call left it.
        if (*r.job == nullptr) {
            return 1;
        }
        return job(r).endDoc();
    }
    int16_t printEmptyPage(const view::PrintRequest& r) override {
        return after(r, job(r).printBlankPage());
    }
    int16_t printMeasuringGrid(const view::PrintRequest& r) override {
        return after(r, job(r).printMeasureGrid());
    }
    int16_t showPrintDialog(const view::PrintRequest& r) override { return job(r).showDialog(); }
    void abandon(const view::PrintRequest& r) override {
        // Deleting the job ends one that still runs.
        delete static_cast<PrintJob*>(*r.job);
        *r.job = nullptr;
    }

  private:
    // The duplex value of the job a member may have started.
    static int16_t after(const view::PrintRequest& r, int16_t result) {
        // Needs an existing job. The callers' job(r) argument is evaluated before this body runs,
        // so the pointer is set by then.
        r.state->PrinterDuplex =
            static_cast<uint16_t>(static_cast<PrintJob*>(*r.job)->printerDuplex());
        return result;
    }

    // The viewer's job, made on first use, with the viewer's settings.
    static PrintJob& job(const view::PrintRequest& r) {
        if (*r.job == nullptr) {
            auto* made = new PrintJob(r.view);
            const view::ViewerState* state = r.state;
            // The painter keeps the state pointer and reads it when a page is painted, so the
            // viewer state must outlive the job. The page rectangle gives both the scaled size and
            // the offsets that drawAnnotations subtracts.
            made->setAnnotationPainter([state](QPainter& p, int slot, const QRectF& page) {
                annotations::drawAnnotations(*state, p, slot, qRound(page.width()),
                                             qRound(page.height()), qRound(page.left()),
                                             qRound(page.top()), true);
            });
            // The hook runs once per job and before the settings below are copied, so whatever it
            // puts into one of those fields is overwritten.
            if (jobSetup()) {
                jobSetup()(*made);
            }
            *r.job = made;
        }
        // Copied on every call, not only when the job is made, so a property changed between two
        // print calls reaches the next one. In the other direction, a change made in these job
        // fields lasts only until the next call.
        auto& job = *static_cast<PrintJob*>(*r.job);
        const view::ViewerState& s = *r.state;
        PrintSettings& p = job.settings();
        p.device = s.PrintDevice;
        p.orientation = s.PrintOrientation;
        p.paperSize = s.PrintPaperSize;
        p.bin = s.PrintBin;
        p.copies = s.PrintCopies;
        p.paperWidthMm = s.PrintWidth;
        p.paperHeightMm = s.PrintHeight;
        p.quality = s.PrintQuality;
        p.mode = s.PrintMode;
        p.dpiScaleFactor = static_cast<int>(s.DpiScaleFactor);
        p.dpiXOverride = s.DpiXOverride;
        p.dpiYOverride = s.DpiYOverride;
        p.hideAnnotations = s.HideAnnotations != 0;
        return job;
    }
};

} // namespace

void setViewerPrintJobSetup(std::function<void(PrintJob&)> setup) {
    // Replaces the earlier hook. Jobs that already exist are not touched; the new one runs on
    // those made afterwards.
    jobSetup() = std::move(setup);
}

void PrintJob::setViewerJobSetup(std::function<void(PrintJob&)> setup) {
    setViewerPrintJobSetup(std::move(setup));
}

void installViewerPrintJobs() {
    static PrintJobBackend backend;
    // A backend that is already set stays, so repeated calls change nothing. The static object
    // lives until the program ends, as the registered pointer needs.
    if (view::viewerPrintBackend() == nullptr) {
        view::setViewerPrintBackend(&backend);
    }
}

namespace {
// kvscan links this file whole: every viewer prints through PrintJob.
const bool g_installed = (installViewerPrintJobs(), true);
} // namespace

} // namespace tvx::kvscan::controls
