#pragma once
// The seam between the viewer and the print engine. The viewer's print
// properties (StartDoc, PrintImage, EndDoc, PrintEmptyPage, PrintMessMatrix,
// CommonDialogAction) hand their work to a print backend that the print
// engine registers; without one they answer -303 (no print job started).

#include <QString>

#include <cstdint>

class KVView;

namespace tvx::kvscan::view {

class ViewerInternals;
struct ViewerState;

// What a print request carries of the viewer besides its state.
struct PrintRequest {
    KVView* view = nullptr;
    ViewerState* state = nullptr;
    void** job = nullptr; // the viewer's print job, owned by the backend
};

class ViewerPrintBackend {
  public:
    virtual ~ViewerPrintBackend() = default;
    virtual int16_t startDoc(const PrintRequest& r) = 0;
    virtual int16_t printImage(const PrintRequest& r, int slot) = 0;
    // A page area of the slot (right and bottom inclusive) as one page of
    // the job, without a note page (the mouse's print-area modes).
    virtual int16_t printImageArea(const PrintRequest& r, int slot, int x0, int y0, int x1,
                                   int y1) = 0;
    virtual int16_t endDoc(const PrintRequest& r) = 0;
    virtual int16_t printEmptyPage(const PrintRequest& r) = 0;
    virtual int16_t printMeasuringGrid(const PrintRequest& r) = 0;
    virtual int16_t showPrintDialog(const PrintRequest& r) = 0;
    // Ends a job still running when its viewer goes, and frees it.
    virtual void abandon(const PrintRequest& r) = 0;
};

// The backend every viewer uses; null to go without printing.
void setViewerPrintBackend(ViewerPrintBackend* backend);
ViewerPrintBackend* viewerPrintBackend();

inline constexpr int16_t kPrintJobNotStarted = -303;

// Ends the viewer's print job if one runs (the viewer going away).
void endViewerPrintJob(ViewerInternals& in);

} // namespace tvx::kvscan::view
