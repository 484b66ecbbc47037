// The viewer's print settings, command properties, drawing contexts,
// bitmap handles and mouse events.

#include "imaging/include/KVView.h"

#include "imaging/controls/handles/HandleRegistry.h"
#include "imaging/controls/transfer/PageTransfer.h"
#include "imaging/controls/view/ViewerInternals.h"
#include "imaging/controls/view/ViewerPrinting.h"
#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/DisplayTables.h"
#include "imaging/core/host/HostHooks.h"
#include "imaging/core/print/PrintParameters.h"
#include "imaging/core/slots/SlotTable.h"

#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tvx::kvscan::view::PrintRequest;
using tvx::kvscan::view::ViewerState;
namespace kv = tvx::kvscan;

// ---- Print settings (stored; the print engine reads them) -----------------

short KVView::PrintMode() const {
    // The state holds this value unsigned, and the cast turns it back: -1 is stored as 65535 and
    // comes out as -1 again. The other short print settings below follow the same pattern.
    return static_cast<short>(state_->PrintMode);
}
void KVView::setPrintMode(short v) {
    state_->PrintMode = static_cast<uint16_t>(v);
}
short KVView::PrintWidth() const {
    return static_cast<short>(state_->PrintWidth);
}
void KVView::setPrintWidth(short v) {
    state_->PrintWidth = static_cast<uint16_t>(v);
}
short KVView::PrintHeight() const {
    return static_cast<short>(state_->PrintHeight);
}
void KVView::setPrintHeight(short v) {
    state_->PrintHeight = static_cast<uint16_t>(v);
}
short KVView::PrintPaperSize() const {
    return static_cast<short>(state_->PrintPaperSize);
}
void KVView::setPrintPaperSize(short v) {
    state_->PrintPaperSize = static_cast<uint16_t>(v);
}
short KVView::PrintOrientation() const {
    return static_cast<short>(state_->PrintOrientation);
}
void KVView::setPrintOrientation(short v) {
    state_->PrintOrientation = static_cast<uint16_t>(v);
}
short KVView::PrintQuality() const {
    return static_cast<short>(state_->PrintQuality);
}
void KVView::setPrintQuality(short v) {
    state_->PrintQuality = static_cast<uint16_t>(v);
}
int KVView::DPIScaleFaktor() const {
    return static_cast<int>(state_->DpiScaleFactor);
}
void KVView::setDPIScaleFaktor(int v) {
    state_->DpiScaleFactor = static_cast<uint32_t>(v);
}
int KVView::DPIHorizontalOverride() const {
    return state_->DpiXOverride;
}
void KVView::setDPIHorizontalOverride(int v) {
    // Just the low 16 bits survive, so 70000 becomes 4464 and -1 becomes 65535. The getter does no
    // cast to short, so a host that set -1 does not read -1 back.
    state_->DpiXOverride = static_cast<uint16_t>(v & 0xFFFF);
}
int KVView::DPIVerticalOverride() const {
    return state_->DpiYOverride;
}
void KVView::setDPIVerticalOverride(int v) {
    state_->DpiYOverride = static_cast<uint16_t>(v & 0xFFFF);
}
short KVView::PrintBin() const {
    return static_cast<short>(state_->PrintBin);
}
void KVView::setPrintBin(short v) {
    state_->PrintBin = static_cast<uint16_t>(v);
}
short KVView::PrintCopies() const {
    return static_cast<short>(state_->PrintCopies);
}
void KVView::setPrintCopies(short v) {
    state_->PrintCopies = static_cast<uint16_t>(v);
}
short KVView::PrinterDuplex() const {
    return static_cast<short>(state_->PrinterDuplex);
}

QString KVView::PrintDevice() const {
    return state_->PrintDevice;
}

// The old driver and port are dropped before the lookup, so no path leaves a new name paired with
// the data of the previous printer. An empty name ends with all three fields empty.
void KVView::setPrintDevice(const QString& name) {
    ViewerState& s = *state_;
    s.PrintDevice = name;
    s.PrintDriver.clear();
    s.PrintPort.clear();
    if (name.isEmpty()) {
        return;
    }
    // A printer the system does not know means the default printer.
    const QPrinterInfo info = QPrinterInfo::printerInfo(name.left(127));
    // The lookup compares at most the first 127 characters of the name, but on success PrintDevice
    // keeps the name in full as it was given.
    if (info.isNull()) {
        s.PrintDevice.clear();
        return;
    }
    // The driver text is cut to 9 characters and the location, which fills the port field, to 59.
    // A model called "LaserPrint 4000" is kept as "LaserPrin".
    s.PrintDriver = info.makeAndModel().left(9);
    s.PrintPort = info.location().left(59);
}

// ---- Print commands -----------------------------------------------------------

namespace {

// Every print command goes through here, so a missing backend gives one common answer,
// kPrintJobNotStarted, and the lambda is not run. With a backend, the result is whatever the
// lambda returns.
template <typename Fn> int16_t withBackend(Fn fn) {
    kv::view::ViewerPrintBackend* b = kv::view::viewerPrintBackend();
    return b == nullptr ? kv::view::kPrintJobNotStarted : fn(*b);
}

} // namespace

// Assigning the property is the command; the assigned number is ignored. Each command builds a
// fresh PrintRequest, but all of them point to the same in_->printJob, which is how a job begun
// here can be continued by the page commands and closed by setEndDoc.
void KVView::setStartDoc(short) {
    const PrintRequest r{this, state_.get(), &in_->printJob};
    kv::setLastResult(withBackend([&](auto& b) { return b.startDoc(r); }));
}

void KVView::setPrintImage(short slot) {
    const PrintRequest r{this, state_.get(), &in_->printJob};
    // Slots run from 1 to 32. Any other number is answered with BadSlot before the backend is
    // asked, even when there is no backend.
    if (slot < 1 || slot > 32) {
        kv::setLastResult(kv::rc::BadSlot);
        return;
    }
    kv::setLastResult(withBackend([&](auto& b) { return b.printImage(r, slot); }));
}

void KVView::setEndDoc(short) {
    const PrintRequest r{this, state_.get(), &in_->printJob};
    kv::setLastResult(withBackend([&](auto& b) { return b.endDoc(r); }));
}

void KVView::setPrintEmptyPage(short) {
    const PrintRequest r{this, state_.get(), &in_->printJob};
    kv::setLastResult(withBackend([&](auto& b) { return b.printEmptyPage(r); }));
}

void KVView::setPrintMessMatrix(short) {
    const PrintRequest r{this, state_.get(), &in_->printJob};
    // Unlike the neighbouring commands, this one does not hand the backend's result to
    // setLastResult.
    withBackend([&](auto& b) { return b.printMeasuringGrid(r); });
}

void KVView::setCommonDialogAction(short action) {
    // The value 1 is the one that opens the dialog. Others return at once and leave the previous
    // DialogResult as it was.
    if (action != 1) {
        return;
    }
    const PrintRequest r{this, state_.get(), &in_->printJob};
    // The answer is widened with its sign before it is stored as unsigned, so -1 arrives in
    // DialogResult as 0xFFFFFFFF and not as 0x0000FFFF.
    const int16_t result = withBackend([&](auto& b) { return b.showPrintDialog(r); });
    // The host reads the answer from the shared dialog values.
    kv::printDialogSettings().DialogResult = static_cast<uint32_t>(static_cast<int32_t>(result));
}

// ---- Drawing into the page (hDC) -----------------------------------------------

namespace {

// Given to setDeviceContextRelease by sethDC as a callback. It closes the context and throws away
// the picture that closeContext returns, so drawing that was not written back is lost. Clearing
// the field makes a second call do nothing.
void releaseSlotContext(kv::ImageSlot& slot) {
    if (slot.MemoryDC != nullptr) {
        kv::handles::closeContext(static_cast<int32_t>(reinterpret_cast<intptr_t>(slot.MemoryDC)));
        slot.MemoryDC = nullptr;
    }
}

} // namespace

// MemoryDC is a pointer field used to carry a handle number, so it is cast and never dereferenced.
// The result is 0 both when no page is shown and when its context is not open.
int KVView::hDC() const {
    const kv::ImageSlot* page = state_->ShownSlot != 0 ? kv::usedSlot(state_->ShownSlot) : nullptr;
    if (page == nullptr || page->MemoryDC == nullptr) {
        return 0;
    }
    return static_cast<int>(reinterpret_cast<intptr_t>(page->MemoryDC));
}

// A non-zero value opens a drawing context on the shown page and 0 closes it and writes the
// drawing back. The value is just a switch: the real handle comes from openContext, and the host
// gets it by reading hDC.
void KVView::sethDC(int value) {
    ViewerState& s = *state_;
    kv::ImageSlot* page = s.ShownSlot != 0 ? kv::usedSlot(s.ShownSlot) : nullptr;
    if (page == nullptr) {
        return;
    }
    // The callback is registered before a context can be opened below, so no context exists
    // without a way to release it.
    kv::setDeviceContextRelease(&releaseSlotContext);
    if (value != 0) {
        // A second open while a context exists is ignored, which keeps the first handle and its
        // drawing. A page whose second segment is set gets no context either.
        if (page->MemoryDC != nullptr || page->Segments[1] != nullptr) {
            return;
        }
        QImage picture;
        int band = 0;
        // A BorderSize of 1 or more asks for a blank white band at the top instead of a copy of
        // the page, no higher than the page itself: 200 on a page of 150 rows gives 150. Otherwise
        // the picture starts as a copy of all rows.
        if (s.BorderSize >= 1) {
            band = std::min<int>(s.BorderSize, page->Height);
            picture = QImage(page->Width, band, QImage::Format_RGB32);
            picture.fill(Qt::white);
        } else {
            picture = kv::transfer::slotRowsToImage(s.ShownSlot, 0, page->Height);
        }
        const int32_t handle = kv::handles::openContext(std::move(picture));
        if (handle == 0) {
            return;
        }
        // The handle is recorded in the page, in the internals and in the state. The three must be
        // set and cleared together, because hDC reads the page's copy while unloadShown closes the
        // one in contextHandle.
        page->MemoryDC = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
        in_->contextHandle = handle;
        in_->contextBand = band;
        s.MemoryDC = handle;
        return;
    }
    if (page->MemoryDC == nullptr) {
        return;
    }
    const int32_t handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(page->MemoryDC));
    // Closing ends the handle and yields the finished picture. The page's field is cleared at
    // once, so that nothing can close the same handle again.
    const QImage picture = kv::handles::closeContext(handle);
    page->MemoryDC = nullptr;
    // The picture carries colours, not a device's bit polarity: whatever
    // the page's depth, it goes back as drawn (black stays black).
    kv::transfer::imageToSlotRows(picture, s.ShownSlot, 0);
    // The band was meant for one drawing. Resetting BorderSize makes the next open start from the
    // page's own rows again.
    if (in_->contextBand > 0) {
        s.BorderSize = 0;
    }
    in_->contextHandle = 0;
    in_->contextBand = 0;
    s.MemoryDC = 0;
    // The slot is looked up again after its rows were written. DisplayDirty makes renderShown
    // build the display anew, without which the old picture would stay in view.
    if (kv::ImageSlot* p = kv::usedSlot(s.ShownSlot)) {
        p->DisplayDirty = 1;
    }
    if (s.AutoPaint != 0) {
        in_->paintView(nullptr);
    }
}

// ---- Bitmaps ---------------------------------------------------------------------

int KVView::createBitmapHandle(const QImage& image) {
    return kv::handles::addBitmap(image);
}

// An unknown handle gives a null QImage. A known one gives an image that shares its pixels by
// reference count, so it stays valid after deleteBitmapHandle.
QImage KVView::bitmapForHandle(int handle) {
    const QImage* image = kv::handles::bitmap(handle);
    return image == nullptr ? QImage() : *image;
}

bool KVView::deleteBitmapHandle(int handle) {
    return kv::handles::removeBitmap(handle);
}

QPainter* KVView::painterForHandle(int handle) {
    return kv::handles::contextPainter(handle);
}

int KVView::hBitmapPaste() const {
    return state_->PasteBitmap;
}

void KVView::sethBitmapPaste(int handle) {
    // A number that is not a registered bitmap is stored as 0, so the getter does not echo a bad
    // handle back.
    state_->PasteBitmap = kv::handles::isBitmap(handle) ? handle : 0;
}

void KVView::sethBitmapImport(int handle) {
    ViewerState& s = *state_;
    const QImage* image = kv::handles::bitmap(handle);
    if (image == nullptr) {
        return;
    }
    // The new slot is made before the current page is unloaded, so a failed import leaves the view
    // as it was. BorderSize is used up by the attempt, whether it succeeds or not.
    const int16_t slot = kv::transfer::bitmapToImageSlot(*image, s.BorderSize, true);
    s.BorderSize = 0;
    if (slot <= 0) {
        return;
    }
    if (s.ShownSlot != 0 || s.BmpValue != 0) {
        s.MouseMode = 0;
        s.CursorState = 0;
        in_->applyCursor();
        in_->unloadShown();
    }
    s.AnnotationsChanged = 0;
    s.AppliedFit = -100;
    // This must follow unloadShown, which sets BmpValue to 0.
    s.BmpValue = static_cast<uint16_t>(slot);
    in_->showSlotInView(slot);
}

// ---- TestDump --------------------------------------------------------------------

void KVView::setTestDump(int) {
    // The display tables go into a private folder of this user, into a file
    // made anew (never through a link left there) that only the user reads.
    const QString base = QDir::tempPath() + QStringLiteral("/kvscan-") + QString::number(getuid());
    const QByteArray dir = QFile::encodeName(base);
    // EEXIST is accepted because the folder normally remains from an earlier dump. Whether it can
    // be used is decided by the check that follows.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) {
        kv::setLastResult(kv::rc::CreateFailed);
        return;
    }
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder fails S_ISDIR. The folder must also
    // belong to this user and grant nothing to others: mode 0700 passes, while 0755 leaves 055
    // after the mask and is refused.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0) {
        kv::setLastResult(kv::rc::CreateFailed);
        return;
    }
    const QString path = base + QStringLiteral("/KVSCAN_DUMP.DAT");
    const QByteArray file = QFile::encodeName(path);
    int fd = -1;
    // O_EXCL fails if the name exists, so each try removes it first. Three tries cover the case
    // that the name reappears between the two calls.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        ::unlink(file.constData());
        fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        kv::setLastResult(kv::rc::CreateFailed);
        return;
    }
    // The buffer starts as zeros, so bytes that writeDisplayTables leaves untouched reach the file
    // as 0.
    std::vector<uint8_t> tables(65536, 0);
    kv::writeDisplayTables(tables.data());
    uint8_t address[4] = {};
    const auto where = reinterpret_cast<uintptr_t>(tables.data());
    // The low 32 bits of the buffer's address follow the tables, lowest byte first: 0x12345678 is
    // written as 78 56 34 12. The complete file has 65540 bytes.
    for (int i = 0; i < 4; ++i) {
        address[i] = static_cast<uint8_t>(where >> (8 * i));
    }
    // A short write counts as a failure too, and a failed first write skips the second. The
    // incomplete file is then deleted below.
    const bool ok =
        ::write(fd, tables.data(), tables.size()) == static_cast<ssize_t>(tables.size()) &&
        ::write(fd, address, sizeof address) == static_cast<ssize_t>(sizeof address);
    ::close(fd);
    if (!ok) {
        ::unlink(file.constData());
        kv::setLastResult(kv::rc::WriteFailed);
        return;
    }
    // The variable just has to exist; even an empty value suppresses the message box, which would
    // otherwise block until someone closes it.
    if (!qEnvironmentVariableIsSet("TVX_NO_MODAL")) {
        QMessageBox::information(this, QStringLiteral("KVScan Debug file created at:"), path);
    }
}

// ---- Mouse -----------------------------------------------------------------------

namespace {

// The middle button has no flag here, so mouseMoveEvent has to add it itself.
int flagsOf(Qt::MouseButtons b) {
    return ((b & Qt::LeftButton) ? tvx::kvscan::view::kLeftButton : 0) |
           ((b & Qt::RightButton) ? tvx::kvscan::view::kRightButton : 0);
}

short buttonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The keys are added as bits: Shift with Alt gives 1 + 4 = 5.
short shiftOf(Qt::KeyboardModifiers m) {
    return static_cast<short>(((m & Qt::ShiftModifier) ? 1 : 0) |
                              ((m & Qt::ControlModifier) ? 2 : 0) |
                              ((m & Qt::AltModifier) ? 4 : 0));
}

} // namespace

// The button and shift values are stored before the handlers run, so code reached from them sees
// this event's values. MouseDown is emitted last, when the viewer has already acted on the press.
void KVView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    in_->lastButton = buttonOf(event->button());
    in_->lastShift = shiftOf(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        in_->leftDown(flagsOf(event->buttons()), p);
    } else if (event->button() == Qt::RightButton) {
        in_->rightDown(p);
    }
    emit MouseDown(in_->lastButton, in_->lastShift, p.x(), p.y());
}

void KVView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    in_->mouseMove(flagsOf(event->buttons()), p);
    short buttons = static_cast<short>(flagsOf(event->buttons()));
    // A move reports all buttons held down, not a single one, so the middle button is joined in as
    // 4, the same code buttonOf gives it.
    if (event->buttons() & Qt::MiddleButton) {
        buttons |= 4;
    }
    emit MouseMove(buttons, shiftOf(event->modifiers()), p.x(), p.y());
}

void KVView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // At a release, Qt's buttons() no longer contains the button that was let go, so the code for
    // MouseUp has to come from button().
    in_->lastButton = buttonOf(event->button());
    in_->lastShift = shiftOf(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        in_->leftUp(flagsOf(event->buttons()), p);
        return; // the left release fires MouseUp itself, once
    }
    if (event->button() == Qt::RightButton) {
        in_->rightUp(p);
    }
    emit MouseUp(in_->lastButton, in_->lastShift, p.x(), p.y());
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so this handler
// itself emits no MouseDown for it.
void KVView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        in_->leftDoubleClick(flagsOf(event->buttons()), event->position().toPoint());
    }
}
