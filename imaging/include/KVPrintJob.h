#pragma once
// The print engine behind the viewer control: one job per viewer, pages of
// image slots (fitted or at true size, turned to suit the paper, with a
// header band), empty pages, measuring-grid pages, note pages and a
// trailer page, duplex padding, and for printers whose name contains
// "SOLID" bilevel pages sent as finished Group 4 TIFF files through a raw
// passthrough stream.
//
// A viewer owns one PrintJob and forwards its print members to it:
// StartDoc -> startDoc(), PrintImage -> printImagePage(), PrintEmptyPage
// -> printBlankPage(), PrintMessMatrix -> printMeasureGrid(), EndDoc ->
// endDoc(), CommonDialogAction 1 -> showDialog(), PrinterDuplex ->
// printerDuplex(); the settings() are its PrintDevice, PrintMode and the
// other print properties. Destroying the PrintJob ends a running job.
// Results are the imaging library's result codes (1 ok, -1 no job, -3, -11,
// -100, -101, -200, -301 cancelled or no printer, -302 unknown PrintDevice,
// -303 the printer refused the job, -311 passthrough refused).

#include "imaging/include/kvscan_widgets_api.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QRect;
class QRectF;
class QWidget;

namespace tvx::kvscan {
struct ImageSlot;
}

namespace tvx::kvscan::controls {

struct PrintSettings {
    QString device;      // PrintDevice: a printer by name; empty = last dialog, else default
    int orientation = 0; // 1 portrait, 2 landscape, else the printer's
    int paperSize = 0;   // a paper code (PrinterListEntry papers); 0 = the printer's
    int bin = 0;         // paper source number; 0 = the printer's
    int copies = 0;
    int paperWidthMm = 0; // both non-zero: a paper of this size
    int paperHeightMm = 0;
    int quality = 0;        // 1..4 draft, low, medium, high; other non-zero values a resolution
    int mode = 0;           // 0 fit to the page, else true size
    int dpiScaleFactor = 0; // percent; 0 = none
    int dpiXOverride = 0;
    int dpiYOverride = 0;
    bool hideAnnotations = false;
};

class KVSCAN_WIDGET PrintJob {
  public:
    // Draws a slot's annotations for print: `page` is where the whole
    // image lies on the printed page (printer pixels).
    using AnnotationPainter = std::function<void(QPainter& painter, int slot, const QRectF& page)>;
    // Receives one passthrough escape (its bytes); false when the printer
    // refuses it.
    using PassthroughSink = std::function<bool(const QByteArray& escape)>;

    explicit PrintJob(QWidget* owner = nullptr);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    PrintSettings& settings();

    int16_t showDialog();
    int16_t startDoc();
    int16_t printImagePage(int slot);
    // An area of the slot in image pixels, right and bottom inclusive.
    int16_t printImageArea(int slot, int left, int top, int right, int bottom);
    int16_t printBlankPage();
    int16_t printMeasureGrid();
    int16_t printNotePage(int slot);
    int16_t endDoc();

    bool running() const;
    int pagesPrinted() const;
    // The job's duplex value: 1 simplex, 2 long edge, 3 short edge; 0
    // before the first job.
    int printerDuplex() const;
    // The printer of the last confirmed dialog (made on first use, so a
    // caller may also set it up itself: printer name, output file, paper,
    // resolution, duplex); null after a cancelled dialog.
    QPrinter* dialogPrinter(bool create = true);
    // The printer name the last dialog chose, where the dialog's printer
    // does not carry one (output into a file).
    void setDialogDevice(const QString& name);
    // The duplex value that jobs into a PDF file report, which have none
    // of their own: 1 (simplex) unless set; a test sets 2 to print as for
    // a duplex printer.
    void setPdfDuplex(int value);

    void setAnnotationPainter(AnnotationPainter painter);
    // Runs on the print job of every viewer when the viewer makes it (a
    // program's test points the viewers' jobs at PDF files); empty for none.
    static void setViewerJobSetup(std::function<void(PrintJob&)> setup);
    // Where passthrough pages go; by default a raw job on the printer.
    void setPassthroughSink(PassthroughSink sink);

  private:
    bool startPage();
    void drawHeader(QPainter& painter, ImageSlot& slot, int resolution);
    void printStrips(int slot, int left, int top, int right, int bottom, const QRect& dest);
    int16_t printPassthrough(int slot, int left, int top, int right, int bottom, const QRect& dest);

    struct Job;
    struct State;
    std::unique_ptr<State> d;
};

} // namespace tvx::kvscan::controls
