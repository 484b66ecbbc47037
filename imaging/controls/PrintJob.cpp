/*
 * Runs print jobs that put scanned images from numbered slots on paper. A job starts on demand: a
 * page method that finds none running calls startDoc, which picks the printer and applies the
 * settings, and endDoc adds the closing pages and releases everything. printImageArea does the
 * main work. It moves the slot's texts into the job, turns and scales the area, then either paints
 * it in strips through QPainter or, for bilevel images on a passthrough device, sends a complete
 * image file as raw bytes. The running job is held in one pointer, which is null when no job runs,
 * and the painter begins with the first painted sheet.
 */
#include "imaging/include/KVPrintJob.h"

#include "imaging/include/KVPrinters.h"

#include "imaging/controls/PrivateTempFile.h"
#include "imaging/core/annotations/AnnotationBlock.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/print/PrintParameters.h"
#include "imaging/core/print/PrintTitle.h"
#include "imaging/core/print/ScaleBilevelArea.h"
#include "imaging/core/save/SaveImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/startup/Language.h"
#include "imaging/core/view/SetOrientation.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/codepage/QtCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace tvx::kvscan::controls {

namespace {

constexpr int kCodePage = 1252;
constexpr const char kDefaultTitle[] = "Quillbox";
constexpr QByteArrayView kPassthroughStart("&%&%em13");
constexpr QByteArrayView kPassthroughEnd("&%&%em04&%&%du0&%&%j");
constexpr qint64 kChunkBytes = 30000;
// Returned by the blank, grid and note page methods when no job was running and none could be
// started; printImageArea passes on startDoc's own code instead.
constexpr int16_t kNoJob = -1;
constexpr int16_t kCancelled = -301;
constexpr int16_t kNoDevice = -302;
constexpr int16_t kStartRefused = -303;
constexpr int16_t kPassthroughRefused = -311;
const QColor kDarkBlue(0, 0, 127);

// Reads text out of a slot's memory block. The length stops at the first NUL or at the end of the
// block, so a text that fills its block without a terminator is still read within bounds; a handle
// that can't be locked gives an empty string.
QString slotText(GlobalHandle h) {
    const uint8_t* p = globalLock(h);
    if (p == nullptr) {
        return {};
    }
    const std::size_t n = strnlen(reinterpret_cast<const char*>(p), globalSize(h));
    return codepage::toQString(std::string_view(reinterpret_cast<const char*>(p), n), kCodePage);
}

QFont printFont(int resolution) {
    QFont font;
    const std::string& face = languageSettings().textFont;
    if (!face.empty()) {
        font.setFamily(codepage::toQString(face, kCodePage));
    }
    // The height is 0.15 inch at any resolution: 90 pixels at 600 dpi, 45 at 300. At least 1,
    // because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, resolution * 90 / 600));
    return font;
}

// The font of a header line that is drawn as one centred line: the print
// font, made smaller when the line is wider than the `width` pixels the
// band has, so that it shows whole instead of losing both ends to the clip.
QFont fittedFont(QFont font, const QString& line, int width, QPaintDevice* device) {
    // Each round scales the size by width over measured advance: a 90 pixel font that needs 3000
    // pixels in a band of 2000 becomes 60. Glyph widths don't shrink exactly in proportion, so the
    // line is measured again, for at most eight rounds or down to 1 pixel.
    for (int i = 0; i < 8 && font.pixelSize() > 1; ++i) {
        const int advance = QFontMetrics(font, device).horizontalAdvance(line);
        if (advance <= width) {
            break;
        }
        font.setPixelSize(std::max(
            1, static_cast<int>(int64_t{font.pixelSize()} * std::max(width, 0) / advance)));
    }
    return font;
}

// Maps Qt's duplex mode to the numbers that printerDuplex() reports: 1 for one-sided, 3 for the
// short side, and 2 for the long side as well as Qt's automatic mode.
int duplexValue(QPrinter::DuplexMode mode) {
    switch (mode) {
    case QPrinter::DuplexNone:
        return 1;
    case QPrinter::DuplexShortSide:
        return 3;
    default:
        return 2;
    }
}

// A copy of the dialog's printer for one job.
std::unique_ptr<QPrinter> copyPrinter(const QPrinter& from) {
    // QPrinter can't be copied, so the properties are carried over one by one. The job then
    // changes orientation, paper and resolution on its own object and leaves the dialog's printer
    // as the user set it. The printer is chosen before the layout, since choosing one can bring
    // its own page defaults.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (from.outputFormat() == QPrinter::PdfFormat) {
        p->setOutputFormat(QPrinter::PdfFormat);
    } else {
        p->setPrinterName(from.printerName());
    }
    p->setOutputFileName(from.outputFileName());
    p->setResolution(from.resolution());
    p->setFullPage(from.fullPage());
    p->setPageLayout(from.pageLayout());
    p->setDuplex(from.duplex());
    p->setCopyCount(from.copyCount());
    p->setColorMode(from.colorMode());
    return p;
}

// The rows of a slot's area as a picture QPainter can scale: bilevel as
// 1-bit (bit 1 black), other depths as 24 bits.
QImage areaImage(const ImageSlot& s, int slot, int l, int t, int r, int b) {
    // The corners l, t, r and b are all inclusive, hence the added 1.
    const int w = r - l + 1;
    const int h = b - t + 1;
    if (s.BitsPerPixel == 1) {
        QImage image(w, h, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Source and target have the same size here, so the rows are copied one to one, only
        // shifted so that column l lands on bit 0 of the target row.
        scaleBilevelRows(s, l, t, r, b, w, h, 0, h, image.bits(),
                         static_cast<std::size_t>(image.bytesPerLine()));
        return image;
    }
    // Pixels and palette entries are copied as three bytes in their stored order, blue first,
    // which is what this format expects.
    QImage image(w, h, QImage::Format_BGR888);
    std::vector<uint8_t> table(256 * 4);
    if (s.BitsPerPixel <= 8) {
        // Palette entries take four bytes each: 16 entries (64 bytes) at 4 bits, 256 entries (1024
        // bytes) at 8 bits. The table has room for the larger case.
        ReadSlotBytes(slot, 40, table.data(), (1u << s.BitsPerPixel) * 4);
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = slotRowFromTop(s, t + y);
        uint8_t* dst = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int sx = l + x;
            const uint8_t* c = nullptr;
            switch (s.BitsPerPixel) {
            case 24:
                c = src + 3 * sx;
                break;
            case 8:
                c = table.data() + 4 * src[sx];
                break;
            default: // 4 bits
                // Two pixels share a byte, with the even column in the high half: column 5 is the
                // low four bits of byte 2.
                c = table.data() + 4 * ((src[sx / 2] >> (sx % 2 ? 0 : 4)) & 15);
                break;
            }
            std::memcpy(dst + 3 * x, c, 3);
        }
    }
    return image;
}

// The default passthrough route: a raw job on the printer through CUPS.
class RawCupsJob {
  public:
    RawCupsJob(const QString& printer, const QString& title)
        : printer_(printer.toUtf8()), title_(title.toUtf8()) {}
    ~RawCupsJob() { finish(); }
    // Opens the CUPS job and its raw document with the first bytes, so an object that is never
    // written to creates no job. Later calls append to the same document, which is how several
    // passthrough pages end up in one CUPS job.
    bool write(const QByteArray& bytes) {
        if (id_ == 0) {
            id_ = cupsCreateJob(CUPS_HTTP_DEFAULT, printer_.constData(), title_.constData(), 0,
                                nullptr);
            if (id_ == 0 ||
                cupsStartDocument(CUPS_HTTP_DEFAULT, printer_.constData(), id_, title_.constData(),
                                  CUPS_FORMAT_RAW, 0) != HTTP_STATUS_CONTINUE) {
                // An id of 0 means that no document is open. Setting it back keeps finish() from
                // closing a document that never started.
                id_ = 0;
                return false;
            }
        }
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                    static_cast<size_t>(bytes.size())) == HTTP_STATUS_CONTINUE;
    }
    // May be called repeatedly: endDoc calls it and the destructor calls it again, but only the
    // first call finds an id to close.
    void finish() {
        if (id_ != 0) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.constData());
            id_ = 0;
        }
    }

  private:
    QByteArray printer_;
    QByteArray title_;
    int id_ = 0;
};

} // namespace

// The state of one running job. Members are destroyed in reverse order, so the painter must stay
// declared after the printer it paints on.
struct PrintJob::Job {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    QString device;
    bool passthrough = false;
    QString trailer;
    bool duplexPadding = false;
    int pages = 0;
    std::unique_ptr<RawCupsJob> raw;
};

// What outlives a single job: settings, the dialog's printer and the callbacks. A non-null job
// pointer is the sole sign that a job is running.
struct PrintJob::State {
    QWidget* owner = nullptr;
    PrintSettings settings;
    std::unique_ptr<QPrinter> dialog;
    QString dialogDevice;
    // The print dialog chose a file for its printer to write to.
    bool fileChosen = false;
    // That file as the dialog last accepted it (having asked before
    // replacing it); the next job uses the answer up.
    QString confirmedFile;
    std::unique_ptr<Job> job;
    int printerDuplex = 0;
    int pdfDuplex = 1;
    AnnotationPainter annotations;
    PassthroughSink sink;
};

PrintJob::PrintJob(QWidget* owner) : d(std::make_unique<State>()) {
    d->owner = owner;
}

PrintJob::~PrintJob() {
    // A viewer that goes away with a job running ends it: the pages printed
    // so far reach the printer and nothing is left open.
    endDoc();
}

// Hands out the live settings. The device, paper and copies are read when a job starts, while the
// scaling mode, the dpi values and the annotation switch are read for each image, so changing
// those affects a job already running.
PrintSettings& PrintJob::settings() {
    return d->settings;
}

bool PrintJob::running() const {
    return d->job != nullptr;
}

// Counts each sheet started in the running job, including blank, grid, note and passthrough pages.
// It drops back to 0 when the job ends, so read it before endDoc.
int PrintJob::pagesPrinted() const {
    return d->job ? d->job->pages : 0;
}

int PrintJob::printerDuplex() const {
    return d->printerDuplex;
}

// With create false this can return null. The printer stays owned by this object, and a cancelled
// dialog destroys it, so the pointer must not be kept across showDialog.
QPrinter* PrintJob::dialogPrinter(bool create) {
    if (!d->dialog && create) {
        d->dialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return d->dialog.get();
}

// Sets the name that startDoc tests for passthrough and uses to look up paper bins. The printer
// that is opened still comes from the dialog's own settings; showDialog overwrites this name or
// clears it.
void PrintJob::setDialogDevice(const QString& name) {
    d->dialogDevice = name;
}

void PrintJob::setPdfDuplex(int value) {
    d->pdfDuplex = value;
}

void PrintJob::setAnnotationPainter(AnnotationPainter painter) {
    d->annotations = std::move(painter);
}

// An empty sink selects the raw CUPS job. The sink is looked up anew for each passthrough page.
void PrintJob::setPassthroughSink(PassthroughSink sink) {
    d->sink = std::move(sink);
}

// Ends a running job, shows the print dialog with the shared page range and copy count, and writes
// the user's choice back to those shared settings. The printer kept here is what the next startDoc
// copies.
int16_t PrintJob::showDialog() {
    if (running() && endDoc() != 1) {
        return rc::LockFailed;
    }
    PrintDialogSettings& shared = printDialogSettings();
    QPrinter* printer = dialogPrinter(true);
    QPrintDialog dialog(printer, d->owner);
    // Only the low 16 bits of the shared fields count. The start range is preset only if it lies
    // inside the limits: with limits 1 to 10, a range of 2 to 5 is taken and 8 to 12 is ignored.
    const int minPage = static_cast<int>(shared.nMinPage & 0xFFFF);
    const int maxPage = static_cast<int>(shared.nMaxPage & 0xFFFF);
    if (minPage > 0 && maxPage >= minPage) {
        dialog.setMinMax(minPage, maxPage);
        const int from = static_cast<int>(shared.nFromPage & 0xFFFF);
        const int to = static_cast<int>(shared.nToPage & 0xFFFF);
        if (from >= minPage && to <= maxPage && from <= to && from > 0) {
            printer->setFromTo(from, to);
        }
    }
    if ((shared.nCopies & 0xFFFF) > 0) {
        printer->setCopyCount(static_cast<int>(shared.nCopies & 0xFFFF));
    }
    if (dialog.exec() != QDialog::Accepted) {
        // Cancelling forgets the earlier choice as well, so a later job without a named device
        // goes to the system's default printer.
        d->dialog.reset();
        d->dialogDevice.clear();
        d->fileChosen = false;
        d->confirmedFile.clear();
        return kCancelled;
    }
    d->confirmedFile = printer->outputFileName();
    d->fileChosen = !d->confirmedFile.isEmpty();
    if (printer->printRange() == QPrinter::PageRange) {
        shared.nFromPage = static_cast<uint32_t>(printer->fromPage());
        shared.nToPage = static_cast<uint32_t>(printer->toPage());
    }
    shared.nCopies = static_cast<uint32_t>(printer->copyCount());
    d->dialogDevice = printer->printerName();
    return rc::Ok;
}

// Chooses the printer in this order: the device named in the settings, the dialog's printer, the
// system default. The job is built in a local object and stored only at the end, so a failed start
// leaves no job running.
int16_t PrintJob::startDoc() {
    if (running() && endDoc() != 1) {
        return rc::LockFailed;
    }
    auto job = std::make_unique<Job>();
    const PrintSettings& s = d->settings;
    bool overrides = true;
    if (!s.device.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(s.device);
        if (info.isNull()) {
            return kNoDevice;
        }
        job->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        job->device = s.device;
        // A printer named in the settings runs with its own defaults: the orientation, paper,
        // copies, bin and quality below are skipped, and the job is not a passthrough job.
        overrides = false;
        d->printerDuplex = 0;
    } else if (d->dialog) {
        // A file the dialog chose is replaced only as the dialog's answer:
        // a later job that would replace it again shows the dialog, which
        // asks before a file is replaced.
        const QString file = d->dialog->outputFileName();
        // The answer is used up here whatever follows. The first job after the dialog finds it
        // equal to the file name and goes on; a second job finds it empty and asks again if the
        // file now exists.
        const bool asked = d->confirmedFile == file;
        d->confirmedFile.clear();
        if (d->fileChosen && !file.isEmpty() && !asked && QFileInfo::exists(file)) {
            if (showDialog() != rc::Ok) {
                return kCancelled;
            }
            d->confirmedFile.clear();
        }
        job->printer = copyPrinter(*d->dialog);
        job->device = d->dialogDevice.isEmpty() ? d->dialog->printerName() : d->dialogDevice;
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            d->printerDuplex = 0;
            return kCancelled;
        }
        job->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        job->device = info.printerName();
    }
    QPrinter& printer = *job->printer;
    if (overrides) {
        // Passthrough is decided by the device name alone, with matching upper case. It only takes
        // effect for bilevel images; others are painted even in such a job.
        job->passthrough = job->device.contains(QStringLiteral("SOLID"), Qt::CaseSensitive);
        d->printerDuplex = printer.outputFormat() == QPrinter::PdfFormat
                               ? d->pdfDuplex
                               : duplexValue(printer.duplex());
        if (s.orientation == 1 || s.orientation == 2) {
            printer.setPageOrientation(s.orientation == 1 ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
        }
        if (s.paperSize != 0) {
            // Looks up a Windows paper number, for instance 9 for A4. A number Qt doesn't know
            // gives Custom, and the printer keeps its current paper.
            const QPageSize::PageSizeId id = QPageSize::id(s.paperSize);
            if (id != QPageSize::Custom) {
                printer.setPageSize(QPageSize(id));
            }
        }
        if (s.copies != 0) {
            printer.setCopyCount(s.copies);
        }
        if (s.bin > 0 && printer.outputFormat() == QPrinter::NativeFormat) {
            // Paper sources are numbered as GetPrinterBins lists them.
            for (const PrinterDescription& p : PrinterCatalog::current().printers()) {
                // Bins count from 1, so bin 1 is element 0 of the list. A number beyond the list
                // leaves the paper source alone.
                if (p.name == job->device && s.bin <= p.bins.size()) {
                    // The CUPS options of Qt's print engine.
                    const auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
                    printer.printEngine()->setProperty(
                        cupsOptions,
                        QStringList{QStringLiteral("media-source"), p.bins[s.bin - 1]});
                }
            }
        }
        // Comes after the paper number so that a size in millimetres wins when both are set. Both
        // sides must be given.
        if (s.paperWidthMm != 0 && s.paperHeightMm != 0) {
            printer.setPageSize(
                QPageSize(QSizeF(s.paperWidthMm, s.paperHeightMm), QPageSize::Millimeter));
        }
        if (s.quality > 4) {
            printer.setResolution(s.quality); // a resolution in dpi
        }
    }
    const std::string& title = printTitle();
    printer.setDocName(title.empty() ? QString::fromLatin1(kDefaultTitle)
                                     : codepage::toQString(title, kCodePage));
    // The painter begins with the first sheet, so a job of passthrough
    // pages alone puts no empty sheet out.
    if (!printer.isValid()) {
        return kStartRefused;
    }
    d->job = std::move(job);
    return rc::Ok;
}

// Prints what is still owed, then closes the job. The trailer page must come before the duplex
// padding because it counts as a page: three pages and a trailer make four and need no blank,
// while three without a trailer get one.
int16_t PrintJob::endDoc() {
    if (!d->job) {
        return rc::Ok;
    }
    Job& job = *d->job;
    if (!job.trailer.isEmpty() && startPage()) {
        QPainter& p = job.painter;
        const int hr = p.device()->width();
        const int vr = p.device()->height();
        p.save();
        p.setPen(kDarkBlue);
        p.setBackgroundMode(Qt::TransparentMode);
        p.setFont(printFont(p.device()->logicalDpiY()));
        // Leaves a thirtieth of the page free at the left, right and top: at 3000 pixels wide, the
        // text starts at 100 and is 2800 wide.
        const QRect box(hr / 30, vr / 30, hr - 2 * (hr / 30), vr - vr / 30);
        p.setClipRect(box);
        p.drawText(box, Qt::TextWordWrap, job.trailer);
        p.restore();
        job.trailer.clear();
    }
    if (job.duplexPadding) {
        if (job.pages % 2 != 0) {
            // The job is still set at this point, so the call adds its sheet to this job and
            // doesn't start another.
            printBlankPage();
        }
        job.duplexPadding = false;
    }
    job.passthrough = false;
    if (job.raw) {
        job.raw->finish();
    }
    if (job.painter.isActive()) {
        // The painter has to end before the reset destroys the printer; ending it is also what
        // completes the last sheet.
        job.painter.end();
    }
    d->job.reset();
    return rc::Ok;
}

// Starts a sheet of the job: the painter's first, or a new one.
bool PrintJob::startPage() {
    Job& job = *d->job;
    // Beginning the painter already opens the first sheet. Asking for a new page there as well
    // would put out an empty one, so newPage is used only from the second sheet on.
    if (!job.painter.isActive()) {
        if (!job.painter.begin(job.printer.get())) {
            return false;
        }
    } else if (!job.printer->newPage()) {
        return false;
    }
    // Reached only if the sheet was opened, so a failed start doesn't disturb the odd or even
    // count used for duplex padding.
    ++job.pages;
    return true;
}

int16_t PrintJob::printBlankPage() {
    if (!running() && startDoc() != 1) {
        return kNoJob;
    }
    if (!startPage()) {
        return kStartRefused;
    }
    d->job->painter.fillRect(0, 0, 1, 1, Qt::black);
    return rc::Ok;
}

int16_t PrintJob::printMeasureGrid() {
    if (!running() && startDoc() != 1) {
        return kNoJob;
    }
    if (!startPage()) {
        return kStartRefused;
    }
    QPainter& p = d->job->painter;
    const int hr = p.device()->width();
    const int vr = p.device()->height();
    // Pixels in 100 mm: 600 dpi gives 600 * 1000 / 254 = 2362. The lower limit of 1 keeps the
    // loops below moving forward.
    const int sx = std::max(1, p.device()->logicalDpiX() * 1000 / 254);
    const int sy = std::max(1, p.device()->logicalDpiY() * 1000 / 254);
    p.save();
    p.setPen(QPen(Qt::black, 0));
    for (int y = 0; y < vr; y += sy) {
        p.drawLine(0, y, hr - 1, y);
    }
    for (int x = 0; x < hr; x += sx) {
        p.drawLine(x, 0, x, vr - 1);
    }
    p.restore();
    return rc::Ok;
}

// Prints the whole image of a slot, then its notes on a sheet of their own if the slot asks for
// that. The slot is looked up again after printing because printing may turn the image and turn it
// back.
int16_t PrintJob::printImagePage(int slot) {
    if (slot < 1 || slot > 32) {
        return rc::BadSlot;
    }
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    const int16_t result = printImageArea(slot, 0, 0, s->Width - 1, s->Height - 1);
    if (result == 1 && usedSlot(slot) != nullptr && usedSlot(slot)->NotePage != 0) {
        return printNotePage(slot);
    }
    return result;
}

// Draws the header text into the rectangles that printImageArea stored in the slot, then frees the
// text. The freed handle marks the header as done, so it is drawn once, on the painter or on the
// passthrough page.
void PrintJob::drawHeader(QPainter& p, ImageSlot& s, int resolution) {
    const QString text = slotText(s.HeaderText);
    p.save();
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    const QFont font = printFont(resolution);
    // The first line's band as far as the device shows it: the printable
    // width of a printer, the page's own width on a passthrough page.
    const QRect head = QRect(QPoint(s.HeaderRect[0], s.HeaderRect[1]),
                             QPoint(s.HeaderRect[2] - 1, s.HeaderRect[3] - 1)) &
                       QRect(0, 0, p.device()->width(), p.device()->height());
    const int split = static_cast<int>(text.indexOf(QStringLiteral("\r\n")));
    const QString first = split >= 0 ? text.left(split) : text;
    p.setFont(fittedFont(font, first, head.width(), p.device()));
    p.setClipRect(head);
    p.drawText(head, Qt::AlignHCenter | Qt::AlignVCenter, first);
    if (split >= 0) {
        p.setFont(font);
        // The stored rectangles exclude their right and bottom edges, while these QRect corners
        // include them. A rest rectangle of all zeros therefore becomes empty, and its clip lets
        // nothing through.
        const QRect rest(QPoint(s.HeaderRestRect[0], s.HeaderRestRect[1]),
                         QPoint(s.HeaderRestRect[2] - 1, s.HeaderRestRect[3] - 1));
        p.setClipRect(rest);
        p.drawText(rest, Qt::TextWordWrap, text.mid(split + 2));
    }
    p.restore();
    globalFree(s.HeaderText);
    s.HeaderText = nullptr;
}

// Prints the area with inclusive corners l, t, r, b on a sheet of its own, below an optional
// header band. The slot may be turned meanwhile, so pointers into it are fetched again afterwards
// and restore() must run on each way out after the turn.
int16_t PrintJob::printImageArea(int slot, int l, int t, int r, int b) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || slot < 1 || slot > 32) {
        return rc::BadSlot;
    }
    if (!running()) {
        const int16_t started = startDoc();
        if (started != 1) {
            return started;
        }
    }
    Job& job = *d->job;
    QPrinter& device = *job.printer;
    const int hr = device.width();
    const int vr = device.height();
    const int lx = device.logicalDpiX();
    const int ly = device.logicalDpiY();
    const int oldOrientation = s->Orientation;

    if (s->TrailerText != nullptr) {
        // The text moves from the slot to the job, which prints it once in endDoc. If several
        // slots bring a trailer, the last one replaces the others.
        job.trailer = slotText(s->TrailerText);
        globalFree(s->TrailerText);
        s->TrailerText = nullptr;
    }
    if (s->DuplexPadding != 0) {
        job.duplexPadding = true;
    }

    // Header band: a 5.5 mm line, and the rest of the text wrapped below.
    int band = 0;
    if (s->HeaderText != nullptr) {
        const QString text = slotText(s->HeaderText);
        // 5.5 mm in pixels: 600 dpi gives 600 * 55 / 254 = 129.
        const int headBottom = ly * 55 / 254;
        const int32_t head[4] = {0, 0, hr, headBottom};
        std::memcpy(s->HeaderRect, head, sizeof head);
        std::memset(s->HeaderRestRect, 0, sizeof s->HeaderRestRect);
        band = headBottom;
        const int split = static_cast<int>(text.indexOf(QStringLiteral("\r\n")));
        if (split >= 0) {
            // The wrapped text is measured before the scale is worked out because its height
            // shrinks the room for the image. At 600 dpi, a rest 200 pixels high makes the band
            // 129 + 200 + 8 = 337.
            const QRect measured = QFontMetrics(printFont(ly), &device)
                                       .boundingRect(QRect(0, headBottom, hr, vr), Qt::TextWordWrap,
                                                     text.mid(split + 2));
            if (measured.height() > 0) {
                const int32_t rest[4] = {0, headBottom, hr, headBottom + measured.height() + 8};
                std::memcpy(s->HeaderRestRect, rest, sizeof rest);
                band = rest[3];
            }
        }
    }
    // Kept at 1 or more, since the scale divides by it even if the header fills the page.
    const int ph = std::max(1, vr - band);

    // Areas only one pixel wide or high are refused along with those that leave the image.
    if (r <= l || b <= t || l < 0 || t < 0 || r >= s->Width || b >= s->Height) {
        return rc::BadArgument;
    }
    int w = r - l + 1;
    int h = b - t + 1;

    // Turned to suit the paper; the slot is turned back afterwards.
    const uint16_t paintX = s->PaintX;
    const uint16_t paintY = s->PaintY;
    int turnedTo = -1;
    if (hr > ph && w < h) {
        // Taken before the turn, because the slot's width and height change places with it.
        const int height = s->Height;
        turnedTo = (oldOrientation + 90) % 360;
        const int16_t turned = setOrientation(slot, turnedTo);
        if (turned != 1) {
            return turned;
        }
        // A pixel at x, y moves to height - 1 - y, x. In an image 200 high, the area 10, 20, 49,
        // 119 becomes 80, 10, 179, 49. The tuple computes all four values before any is
        // overwritten.
        std::tie(l, t, r, b) = std::make_tuple(height - 1 - b, l, height - 1 - t, r);
        std::swap(w, h);
    } else if (hr <= ph && w > h) {
        const int width = s->Width;
        turnedTo = (oldOrientation + 270) % 360;
        const int16_t turned = setOrientation(slot, turnedTo);
        if (turned != 1) {
            return turned;
        }
        // The opposite turn moves x, y to y, width - 1 - x. In an image 200 wide, the area 20, 10,
        // 119, 49 becomes 10, 80, 49, 179.
        std::tie(l, t, r, b) = std::make_tuple(t, width - 1 - r, b, width - 1 - l);
        std::swap(w, h);
    }
    // Puts back the orientation and the saved paint position. Does nothing if the slot wasn't
    // turned.
    auto restore = [&] {
        if (turnedTo >= 0) {
            setOrientation(slot, oldOrientation);
            if (ImageSlot* again = usedSlot(slot)) {
                again->PaintX = paintX;
                again->PaintY = paintY;
            }
        }
    };
    s = usedSlot(slot);
    if (s == nullptr || s->Segments[0] == nullptr) {
        restore();
        return rc::BadSlot;
    }

    int64_t outW = 0;
    int64_t outH = 0;
    if (d->settings.mode == 0) {
        // Mode 0 fits the area to the page and keeps its shape; the tighter side decides. For 1000
        // by 2000 on 2400 by 3000 the ratios are 27306 and 43690, so the height limits and the
        // result is 1500 by 3000.
        if ((int64_t{w} * 65536) / hr <= (int64_t{h} * 65536) / ph) {
            outW = int64_t{w} * ph / h;
            outH = ph;
        } else {
            outW = hr;
            outH = int64_t{h} * hr / w;
        }
    } else {
        // A stored resolution of 0 counts as 90 dpi.
        const int64_t storedX = s->StoredDpiX != 0 ? s->StoredDpiX : 90;
        const int64_t storedY = s->StoredDpiY != 0 ? s->StoredDpiY : 90;
        int64_t xdpi = storedX;
        int64_t ydpi = storedY;
        const int f = d->settings.dpiScaleFactor;
        if (f != 0) {
            // The factor is a percentage of the size, so it works on the dpi in reverse: 50 turns
            // 200 dpi into 400, and the print comes out half as large.
            xdpi = xdpi * 100 / f;
            ydpi = ydpi * 100 / f;
        }
        xdpi = std::max<int64_t>(xdpi, 1);
        ydpi = std::max<int64_t>(ydpi, 1);
        // The overrides refer to the upright image, so they trade places when the slot stands at
        // 90 or 270 degrees.
        const bool upright = s->Orientation == 0 || s->Orientation == 180;
        const int ox = upright ? d->settings.dpiXOverride : d->settings.dpiYOverride;
        const int oy = upright ? d->settings.dpiYOverride : d->settings.dpiXOverride;
        if (ox != 0) {
            xdpi = ox;
            if (oy == 0) {
                // A single override carries the other axis along in the stored ratio: stored 200
                // by 100 with 300 for X gives 150 for Y. Overrides replace the scaled values
                // above.
                ydpi = int64_t{ox} * storedY / storedX;
            }
        }
        if (oy != 0) {
            ydpi = oy;
            if (ox == 0) {
                xdpi = int64_t{oy} * storedX / storedY;
            }
        }
        if (xdpi == 0) {
            xdpi = 90;
        }
        if (ydpi == 0) {
            ydpi = 90;
        }
        outW = int64_t{w} * lx / xdpi;
        outH = int64_t{h} * ly / ydpi;
        if (outW > hr) {
            // Too wide for the page, so the middle is kept at full scale. With 3000 columns at 200
            // dpi on a 600 dpi page 4800 wide, 1600 columns fit, and 700 are cut from each side.
            // An odd remainder takes the extra column from the left.
            const int64_t keep = xdpi * hr / lx;
            const int64_t e = w - keep;
            l += static_cast<int>((e + 1) / 2);
            r -= static_cast<int>(e / 2);
            outW = hr;
        }
        if (outH > ph) {
            const int64_t keep = ydpi * ph / ly;
            const int64_t e = h - keep;
            // The same cut for the height, except that an odd remainder takes the extra row from
            // the bottom: of 5 rows, 2 go at the top and 3 at the bottom.
            t += static_cast<int>(e / 2);
            b -= static_cast<int>((e + 1) / 2);
            outH = ph;
        }
        w = r - l + 1;
        h = b - t + 1;
    }
    outW = std::max<int64_t>(outW, 1);
    outH = std::max<int64_t>(outH, 1);
    // The image starts at the left edge directly under the band; it is not centred.
    const QRect dest(0, band, static_cast<int>(outW), static_cast<int>(outH));

    int16_t result = rc::Ok;
    if (s->BitsPerPixel == 1 && job.passthrough) {
        // The page goes to the printer as a file of its own: counted here,
        // no sheet of the painter's.
        ++job.pages;
        result = printPassthrough(slot, l, t, r, b, dest);
    } else if (startPage()) {
        printStrips(slot, l, t, r, b, dest);
    } else {
        result = kStartRefused;
    }
    s = usedSlot(slot);
    // Drawing the header normally frees it. This catches the ways that fail before that, so the
    // text doesn't turn up on a later print of the slot.
    if (s != nullptr && s->HeaderText != nullptr) {
        globalFree(s->HeaderText);
        s->HeaderText = nullptr;
    }
    restore();
    return result;
}

// Paints the area in horizontal strips, so that only a part of the page is held as a picture at a
// time. Needs an open sheet and a non-empty dest.
void PrintJob::printStrips(int slot, int l, int t, int r, int b, const QRect& dest) {
    ImageSlot& s = *usedSlot(slot);
    QPainter& p = d->job->painter;
    const int w = r - l + 1;
    const int h = b - t + 1;
    const int64_t pixels = int64_t{dest.width()} * dest.height();
    const int64_t perStrip = s.BitsPerPixel == 24 ? 200000 : 4000000;
    // Rounded up: 4800 by 6000 is 28.8 million pixels, which makes 8 strips, or 144 at 24 bits.
    const int strips = static_cast<int>(std::max<int64_t>(1, (pixels + perStrip - 1) / perStrip));
    const bool drawAnnotations =
        s.AnnotationBlock != nullptr && d->annotations && !d->settings.hideAnnotations;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, s.BitsPerPixel != 1);
    for (int i = 0; i < strips; ++i) {
        // Each edge is computed from the full height, so a strip begins exactly where the previous
        // one ended: 10 rows in 3 strips split at 0, 3, 6 and 10.
        const int py0 = static_cast<int>(int64_t{dest.height()} * i / strips);
        const int py1 = static_cast<int>(int64_t{dest.height()} * (i + 1) / strips);
        if (py1 <= py0) {
            continue;
        }
        const QRect strip(dest.left(), dest.top() + py0, dest.width(), py1 - py0);
        p.setClipRect(strip);
        if (s.BitsPerPixel == 1 && dest.width() <= w && dest.height() <= h) {
            // Reduced by the program: black pixels survive the reduction.
            QImage image(dest.width(), py1 - py0, QImage::Format_Mono);
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            // Gets the full target size along with the rows wanted, so the strips join as if the
            // image had been scaled in one piece.
            scaleBilevelRows(s, l, t, r, b, dest.width(), dest.height(), py0, py1, image.bits(),
                             static_cast<std::size_t>(image.bytesPerLine()));
            p.drawImage(strip.topLeft(), image);
        } else {
            // The source rows of the strip, enlarged or averaged by the printer.
            const int sy0 = t + static_cast<int>(int64_t{py0} * h / dest.height());
            // The end is rounded up so that partly covered rows are included. With 1000 source
            // rows on 3000 and t at 0, target rows 1000 to 2000 need source rows 333 to 666.
            const int sy1 =
                std::min(b + 1, t + static_cast<int>((int64_t{py1} * h + dest.height() - 1) /
                                                     dest.height()));
            const QImage image = areaImage(s, slot, l, sy0, r, std::max(sy0, sy1 - 1));
            // The strip seldom starts on a whole source row. In that example the picture starts at
            // row 333 but is drawn from 0.33 rows into it, for 333.33 rows, which avoids a jump at
            // the seam.
            const double top = double(py0) * h / dest.height() - (sy0 - t);
            const double rows = double(py1 - py0) * h / dest.height();
            p.drawImage(QRectF(strip), image, QRectF(0, top, w, rows));
        }
        if (drawAnnotations) {
            const double sx = double(dest.width()) / w;
            const double sy = double(dest.height()) / h;
            // The painter callback runs for every strip with the same rectangle: where the whole
            // image would lie, including the parts cut off. With l at 100 and a scale of 2, it
            // begins 200 pixels left of dest. The strip's clip, still set here, limits what shows.
            d->annotations(
                p, slot,
                QRectF(dest.left() - l * sx, dest.top() - t * sy, s.Width * sx, s.Height * sy));
        }
        p.setClipping(false);
        // The header lies above the strips, so it is drawn after the clip is lifted, and only with
        // the first strip.
        if (i == 0 && s.HeaderText != nullptr) {
            drawHeader(p, s, p.device()->logicalDpiY());
        }
    }
    p.restore();
}

// Builds the page in a temporary bilevel slot, saves it to a private file and sends that file
// between two escapes. Once the file exists, each way out removes it, and the temporary slot is
// freed before the result of saving is examined.
int16_t PrintJob::printPassthrough(int slot, int l, int t, int r, int b, const QRect& dest) {
    const std::string file = createPrivateTempFile("MPXT");
    if (file.empty()) {
        return rc::CreateFailed;
    }
    const int lx = d->job->printer->logicalDpiX();
    const int ly = d->job->printer->logicalDpiY();
    const int band = dest.top();
    const int outW = dest.width();
    const int outH = dest.height();

    // The page as a Group 4 file: the image below the band, the header
    // and the annotations burnt in.
    const int16_t page = createImage(nullptr, outW, band + outH, lx, ly, nullptr, 4);
    if (page < 1) {
        std::remove(file.c_str());
        return page;
    }
    // The scaled image starts at row band, which leaves the header's rows above it untouched.
    int16_t result = ScaleBilevelArea(page, band, slot, l, t, r, b);
    ImageSlot& s = *usedSlot(slot);
    ImageSlot& out = *usedSlot(page);
    // Transfers a colour picture to the bilevel page with a grey threshold of 128. It changes bits
    // in one direction only: dark pixels set black, or light pixels clear it. Pixel 10 of a row is
    // byte 1, mask 0x20.
    auto burn = [&](const QImage& picture, int y0, bool setBlack) {
        for (int y = 0; y < picture.height() && y0 + y < out.Height; ++y) {
            uint8_t* row = slotRowFromTop(out, y0 + y);
            const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < std::min<int>(picture.width(), out.Width); ++x) {
                const bool dark = qGray(src[x]) < 128;
                if (setBlack && dark) {
                    row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
                } else if (!setBlack && !dark) {
                    row[x / 8] = static_cast<uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
                }
            }
        }
    };
    if (result == 1 && s.HeaderText != nullptr && band > 0) {
        QImage header(outW, band, QImage::Format_RGB32);
        header.fill(Qt::white);
        QPainter hp(&header);
        drawHeader(hp, s, 300);
        // The painter must end before burn reads the picture's pixels.
        hp.end();
        burn(header, 0, true);
    }
    if (result == 1 && s.AnnotationBlock != nullptr && d->annotations &&
        !d->settings.hideAnnotations) {
        const double sx = double(outW) / (r - l + 1);
        const double sy = double(outH) / (b - t + 1);
        const QRectF where(-l * sx, band - t * sy, s.Width * sx, s.Height * sy);
        // A single layer can't tell a painted pixel from its background. On black, only what
        // annotations paint light stands out and clears the page; on white, only what they paint
        // dark does and sets it. Black comes second, so dark text on a light box survives.
        for (const bool onWhite : {false, true}) {
            QImage layer(out.Width, out.Height, QImage::Format_RGB32);
            layer.fill(onWhite ? Qt::white : Qt::black);
            QPainter ap(&layer);
            d->annotations(ap, slot, where);
            ap.end();
            burn(layer, 0, onWhite); // on black: white parts clear; on white: black parts set
        }
    }
    if (result == 1) {
        result = save::saveImage(file.c_str(), page, 4);
    }
    FreeImageSlot(page, true);
    if (result != 1) {
        std::remove(file.c_str());
        return result;
    }

    // Send: the start escape, the file in chunks, the end escape.
    QFile in(QString::fromStdString(file));
    if (!in.open(QIODevice::ReadOnly)) {
        std::remove(file.c_str());
        return rc::OpenFailed;
    }
    PassthroughSink sink = d->sink;
    if (!sink) {
        if (!d->job->raw) {
            // Kept in the job, not in this call, so that all passthrough pages share it until
            // endDoc finishes it.
            d->job->raw = std::make_unique<RawCupsJob>(d->job->device, d->job->printer->docName());
        }
        RawCupsJob* raw = d->job->raw.get();
        sink = [raw](const QByteArray& bytes) { return raw->write(bytes); };
    }
    result = rc::Ok;
    if (!sink(kPassthroughStart.toByteArray())) {
        result = kPassthroughRefused;
    } else {
        for (;;) {
            const QByteArray chunk = in.read(kChunkBytes);
            if (!chunk.isEmpty()) {
                sink(chunk);
            }
            // A short read marks the end of the file: 70000 bytes go as 30000, 30000 and 10000. A
            // file of exactly 60000 ends with an empty read, which is not sent.
            if (chunk.size() < kChunkBytes) {
                break;
            }
        }
        sink(kPassthroughEnd.toByteArray());
    }
    in.close();
    std::remove(file.c_str());
    return result;
}

// Prints the texts of a slot's note annotations, one below another, on a single sheet. A slot
// without notes counts as success.
int16_t PrintJob::printNotePage(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || s->AnnotationBlock == nullptr) {
        return rc::Ok;
    }
    uint8_t* block = globalLock(s->AnnotationBlock);
    const std::size_t available = globalSize(s->AnnotationBlock);
    QStringList notes;
    anno::forEachEntry(block, available, [&](uint8_t* e, std::size_t size) {
        // Entries whose type field, at byte 2, is 6 hold their text directly after the entry
        // header. The search for the NUL is limited to the rest of the entry.
        if (le::u16(e + 2) == 6) {
            const char* text = reinterpret_cast<const char*>(e + anno::kEntryHeaderBytes);
            const std::size_t n = strnlen(text, size - anno::kEntryHeaderBytes);
            notes << codepage::toQString(std::string_view(text, n), kCodePage);
        }
    });
    // Tested before a job is started, so a slot without notes neither opens a job nor uses a
    // sheet.
    if (notes.isEmpty()) {
        return rc::Ok;
    }
    if (!running() && startDoc() != 1) {
        return kNoJob;
    }
    if (!startPage()) {
        return kStartRefused;
    }
    QPainter& p = d->job->painter;
    const int hr = p.device()->width();
    const int vr = p.device()->height();
    const QFont font = printFont(p.device()->logicalDpiY());
    const int f = font.pixelSize();
    p.save();
    p.setPen(kDarkBlue);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(font);
    const int left = hr / 30;
    const int right = hr - hr / 30;
    const int bottom = vr - vr / 30;
    int y = vr / 30;
    for (const QString& note : notes) {
        // Notes that would begin below the bottom margin are left out; no second sheet is started.
        if (y >= bottom) {
            break;
        }
        const QRect box(left, y, right - left, bottom - y);
        p.setClipRect(box);
        QRect drawn;
        p.drawText(box, Qt::TextWordWrap, note, &drawn);
        // Moves down by the height the wrapped note really took plus one and a half font heights:
        // at 90 pixels the gap is 135.
        y += drawn.height() + f + f / 2;
    }
    p.restore();
    return rc::Ok;
}

} // namespace tvx::kvscan::controls
