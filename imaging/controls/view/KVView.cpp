// The viewer's properties: what getting and setting each member does.

#include "imaging/include/KVView.h"

#include "imaging/controls/view/ViewerInternals.h"
#include "imaging/controls/view/ViewerPrinting.h"
#include "imaging/controls/viewstate/ViewGeometry.h"
#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/load/LoadImage.h"
#include "imaging/core/save/SaveImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/twain/TwainSession.h"
#include "imaging/core/view/SetOrientation.h"
#include "imaging/core/view/ViewState.h"
#include "platform/bytes/LittleEndian.h"

#include <QFile>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>

using tvx::kvscan::view::ViewerInternals;
using tvx::kvscan::view::ViewerState;
namespace kv = tvx::kvscan;

namespace {

constexpr int kMaxFileNameChars = 127;
// Lies far above the last slot number, 32, so it can share BmpValue with slot numbers without
// being mistaken for one.
constexpr uint16_t kNoDisplayableImage = 32000;

} // namespace

// The internals are built on references to the widget and its state, so the state object has to
// exist before them.
KVView::KVView(QWidget* parent)
    : QWidget(parent), state_(std::make_unique<ViewerState>()),
      in_(std::make_unique<ViewerInternals>(*this, *state_)) {
    // Qt does not erase the background for such a widget, so painting has to cover every pixel of
    // the exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive without a pressed button as well.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    kv::setLastResult(1);
    // At least 1 in each direction, so the geometry never starts from an empty view.
    state_->ClientWidth = static_cast<uint16_t>(std::max(1, width()));
    state_->ClientHeight = static_cast<uint16_t>(std::max(1, height()));
    state_->ViewAreaWidth = state_->ClientWidth;
    state_->ViewAreaHeight = state_->ClientHeight;
}

// Slots belong to the library's table and not to the widget, so the shown page and the paste slot
// are given up explicitly; otherwise they would stay occupied after the view is gone. All of this
// uses the internals and the state, which still exist while the destructor body runs.
KVView::~KVView() {
    kv::view::endViewerPrintJob(*in_);
    if (state_->ShownSlot != 0) {
        in_->unloadShown();
    }
    if (state_->PasteSlot != 0) {
        kv::FreeImageSlot(state_->PasteSlot, false);
    }
    if (in_->contextHandle != 0) {
        kv::handles::closeContext(in_->contextHandle);
    }
}

// ---- Showing ---------------------------------------------------------------

short KVView::hBmp() const {
    return static_cast<short>(state_->BmpValue);
}

void KVView::sethBmp(short value) {
    ViewerState& s = *state_;
    // Checked before anything is touched, so a refused value leaves the shown page as it was.
    if (value > 32 || value < 0) {
        kv::setLastResult(kv::rc::BadSlot);
        return;
    }
    // Showing the current slot again must not go through unloadShown, which would give up the very
    // page that is to be shown.
    if (value != 0 && value == s.ShownSlot) {
        in_->showSlotInView(value);
        return;
    }
    // BmpValue is tested too, because after a file without a displayable image it is set while
    // ShownSlot is 0.
    if (s.ShownSlot != 0 || s.BmpValue != 0) {
        in_->unloadShown();
        if (value == 0) {
            // Fired only when the view ends up empty; replacing one page by another is no
            // clearing.
            emit Changed(6);
        }
    }
    s.AnnotationsChanged = 0;
    // The fit worked out for the previous page no longer counts for the new one.
    s.AppliedFit = -100;
    if (value == 0) {
        s.ShownSlot = 0;
        s.BmpValue = 0;
        in_->clearView(true);
        return;
    }
    s.BmpValue = static_cast<uint16_t>(value);
    in_->showSlotInView(value);
}

QString KVView::Filename() const {
    return state_->HasFileName ? state_->FileName : QString();
}

// Unloads the old page, asks the loader for the new one and turns its answer into one of three
// outcomes: a slot to show, 32000 for a file without a displayable image, or a failure. A name is
// remembered only after success, so Filename is empty after a failed load.
void KVView::setFilename(const QString& name) {
    ViewerState& s = *state_;
    // Counts characters, not encoded bytes. Refusing here, before unloadShown, keeps the current
    // page and its name.
    if (name.size() > kMaxFileNameChars) {
        kv::setLastResult(kv::rc::BadArgument);
        return;
    }
    // Both values are read before unloadShown, since the choice of signal at the end depends on
    // what was showing before.
    const bool wasShown = s.ShownSlot != 0 || s.BmpValue == kNoDisplayableImage;
    const uint16_t oldValue = s.BmpValue;
    if (!in_->frame.isNull() && s.ShownSlot != 0) {
        // A file without a displayable image keeps the last picture.
        in_->keepLastPicture = true;
    }
    // The old page goes before the new one is loaded, so the two do not need slots at the same
    // time. The price is that a failed load cannot bring the old page back.
    in_->unloadShown();
    s.AnnotationsChanged = 0;
    s.AppliedFit = -100;
    if (name.isEmpty()) {
        s.HasFileName = false;
        s.FileName.clear();
        // Clearing a view that showed nothing fires no signal.
        if (wasShown) {
            emit Changed(6);
        }
        in_->clearView(true);
        return;
    }
    // A path becomes the file system's bytes as Qt encodes file names.
    const QByteArray bytes = QFile::encodeName(name);
    const int16_t r = kv::load::loadImage(this, bytes.constData(), 1);
    // 32000 is the loader's answer for a page file that carries the
    // embedded-document marker; every other negative result (-501 for a
    // format the loader does not know included) is a failure.
    if (r < 0 || (r > 32 && r != static_cast<int16_t>(kNoDisplayableImage))) {
        s.HasFileName = false;
        s.FileName.clear();
        kv::setLastResult(r < 0 ? r : kv::rc::Unsupported);
        s.ShownSlot = 0;
        s.BmpValue = 0;
        in_->clearView(true);
        // Sent last, so a receiver that reads the properties finds the cleared state and the error
        // code.
        emit Changed(5);
        return;
    }
    kv::setLastResult(1);
    s.BmpValue = static_cast<uint16_t>(r);
    if (r <= 32) {
        in_->showSlotInView(r);
    } else {
        // With no page to draw, the area is not to be painted black; together with keepLastPicture
        // this leaves the earlier picture standing.
        in_->paintBlack = false;
    }
    s.HasFileName = true;
    s.FileName = name;
    // From empty to page, from page to 32000 and from 32000 to page all fire 4. From one ordinary
    // page to another, for example slot 1 replaced by slot 2, fires nothing.
    if (!wasShown || oldValue == kNoDisplayableImage || s.BmpValue == kNoDisplayableImage) {
        emit Changed(4);
    }
}

// This is the library's last result and not a member of this view, so later library calls can
// replace it. Read it directly after the action in question.
short KVView::InternalErrorNr() const {
    return kv::lastResult();
}

void KVView::setInternalErrorNr(short value) {
    kv::setLastResult(value);
}

short KVView::BitmapWidth() const {
    return state_->BitmapWidth;
}
short KVView::BitmapHeight() const {
    return state_->BitmapHeight;
}
short KVView::DPIHorizontal() const {
    return static_cast<short>(state_->DpiX);
}
short KVView::DPIVertical() const {
    return static_cast<short>(state_->DpiY);
}

// ---- Geometry --------------------------------------------------------------

short KVView::FitImage() const {
    return state_->FitMode;
}

// The refresh comes first, so receivers of both signals see the new geometry. Position (1) is
// reported before zoom (2), and both are sent even when the value is unchanged.
void KVView::setFitImage(short value) {
    state_->FitMode = value;
    in_->refreshView();
    emit Changed(1);
    emit Changed(2);
}

short KVView::ImageLeft() const {
    return state_->ImageLeft;
}

// With AutoPaint off the value is only stored, neither clamped nor passed to the page or the
// scroll bar. The signal is sent in both cases.
void KVView::setImageLeft(short value) {
    ViewerState& s = *state_;
    s.ImageLeft = value;
    if (s.AutoPaint != 0) {
        // Without a horizontal bar the whole width is visible and the only valid position is 0.
        s.ImageLeft = static_cast<int16_t>(
            std::clamp<int>(value, 0, s.HorizontalBar ? s.HorizontalRange : 0));
        if (s.ShownSlot != 0) {
            kv::setPaintPos(s.ShownSlot, static_cast<uint16_t>(s.ImageLeft),
                            static_cast<uint16_t>(s.ImageTop));
        }
        // Setting the bar would otherwise emit its valueChanged signal, as if the user had
        // scrolled.
        const QSignalBlocker block(in_->hbar);
        in_->hbar->setValue(s.ImageLeft);
    }
    emit Changed(1);
}

short KVView::ImageTop() const {
    return state_->ImageTop;
}

// The vertical twin of setImageLeft. It passes the unchanged ImageLeft along because setPaintPos
// takes both coordinates.
void KVView::setImageTop(short value) {
    ViewerState& s = *state_;
    s.ImageTop = value;
    if (s.AutoPaint != 0) {
        s.ImageTop =
            static_cast<int16_t>(std::clamp<int>(value, 0, s.VerticalBar ? s.VerticalRange : 0));
        if (s.ShownSlot != 0) {
            kv::setPaintPos(s.ShownSlot, static_cast<uint16_t>(s.ImageLeft),
                            static_cast<uint16_t>(s.ImageTop));
        }
        const QSignalBlocker block(in_->vbar);
        in_->vbar->setValue(s.ImageTop);
    }
    emit Changed(1);
}

short KVView::ImageWidth() const {
    return state_->ImageWidth;
}

void KVView::setImageWidth(short value) {
    ViewerState& s = *state_;
    s.ImageWidth = value;
    // The zoom is a fraction of 65535, which means 1:1: a width of 1000 for a 2000-pixel page
    // gives 32767. Taking the value as 16 bits unsigned keeps the product within 32 bits, at most
    // 65535 * 65535 = 4,294,836,225. Without a page there is nothing to divide by, so 1:1 is used.
    s.ZoomX = (s.ShownSlot == 0 || s.BitmapWidth <= 0)
                  ? 65535u
                  : static_cast<uint32_t>(static_cast<uint16_t>(value)) * 65535u /
                        static_cast<uint32_t>(s.BitmapWidth);
    // A width set by hand replaces the fit mode, so the mode is dropped before applyFitMode runs.
    s.FitMode = 0;
    kv::view::applyFitMode(s);
    emit Changed(2);
}

short KVView::ImageHeight() const {
    return state_->ImageHeight;
}

// Changes only the vertical factor. Width and height are independent here, so setting one alone
// alters the aspect of the picture.
void KVView::setImageHeight(short value) {
    ViewerState& s = *state_;
    s.ImageHeight = value;
    s.ZoomY = (s.ShownSlot == 0 || s.BitmapHeight <= 0)
                  ? 65535u
                  : static_cast<uint32_t>(static_cast<uint16_t>(value)) * 65535u /
                        static_cast<uint32_t>(s.BitmapHeight);
    s.FitMode = 0;
    kv::view::applyFitMode(s);
    emit Changed(2);
}

short KVView::Orientation() const {
    return state_->Orientation;
}

void KVView::setOrientation(short value) {
    ViewerState& s = *state_;
    // Other angles are ignored without an error code or a signal.
    if (value != 0 && value != 90 && value != 180 && value != 270) {
        return;
    }
    s.Orientation = value;
    // Without a page the angle is still stored and Changed(3) is still sent.
    if (s.ShownSlot != 0) {
        kv::setOrientation(s.ShownSlot, value);
        uint8_t r[302];
        // Turning by 90 or 270 degrees swaps the page's sides, so position, zoomed size and page
        // size are all read back from the slot's info record. Its fields are 32-bit little-endian
        // numbers and are clamped to the 16-bit members. If the call fails, the old values stay.
        if (kv::imageInfo(s.ShownSlot, r) == kv::rc::Ok) {
            s.ImageLeft = kv::view::clampToInt16(tvx::le::u32(r + 0));
            s.ImageTop = kv::view::clampToInt16(tvx::le::u32(r + 4));
            s.ImageWidth = kv::view::clampToInt16(tvx::le::u32(r + 28));
            s.ImageHeight = kv::view::clampToInt16(tvx::le::u32(r + 32));
            s.BitmapWidth = kv::view::clampToInt16(tvx::le::u32(r + 8));
            s.BitmapHeight = kv::view::clampToInt16(tvx::le::u32(r + 12));
        }
        // A page fitted to the view is fitted again, turned: the part of it
        // the view showed before has no place in the new fit, and the user
        // reads it from its top left corner (the paint position kept from
        // before would cut its top off).
        if (s.FitMode < 0) {
            s.ImageLeft = 0;
            s.ImageTop = 0;
        }
        // Has to follow the new sizes, since the factors relate the zoomed size to the page size.
        kv::view::updateZoomFactors(s);
        s.AppliedFit = -100;
        in_->showSlotInView(s.ShownSlot);
    }
    emit Changed(3);
}

int KVView::CompressedSize() const {
    return static_cast<int>(state_->CompressedSize);
}
int KVView::UncompressedSize() const {
    return static_cast<int>(state_->UncompressedSize);
}

short KVView::ImageFormat() const {
    return static_cast<short>(state_->ImageFormat);
}

void KVView::setImageFormat(short value) {
    // Values from 400 to 500 do not fit in a byte: 450 is kept whole in SaveFormat while
    // ImageFormat reads 10. Outside that range only the low byte counts, for both members, so 260
    // becomes 4.
    if (value >= 400 && value <= 500) {
        state_->ImageFormat = 10;
        state_->SaveFormat = static_cast<uint16_t>(value);
    } else {
        state_->ImageFormat = state_->SaveFormat = static_cast<uint16_t>(value & 255);
    }
}

short KVView::BitsPerPixel() const {
    return static_cast<short>(state_->BitsPerPixel);
}

short KVView::MouseMode() const {
    return static_cast<short>(state_->MouseMode);
}

void KVView::setMouseMode(short value) {
    ViewerState& s = *state_;
    // Without a page every mode falls back to 0.
    s.MouseMode = s.ShownSlot != 0 ? static_cast<uint16_t>(value) : 0;
    // The old band is taken away and the view repainted before a new one is shown, so no remains
    // of it stay on screen.
    in_->hideBand();
    in_->paintView(nullptr);
    if (s.MouseMode == 11) {
        // The frame starts as a single point at the mouse and grows only if there is a paste slot
        // to measure.
        s.FrameLeft = s.FrameRight = s.MouseX;
        s.FrameTop = s.FrameBottom = s.MouseY;
        if (const kv::ImageSlot* paste = s.PasteSlot != 0 ? kv::usedSlot(s.PasteSlot) : nullptr;
            paste != nullptr && s.BitmapWidth > 0 && s.BitmapHeight > 0) {
            // The piece's size is in page pixels and the frame's in screen pixels. A piece 200
            // wide on a 600-pixel page shown 300 wide gets a frame of 100.
            s.FrameRight =
                static_cast<int16_t>(s.MouseX + paste->Width * s.ImageWidth / s.BitmapWidth);
            s.FrameBottom =
                static_cast<int16_t>(s.MouseY + paste->Height * s.ImageHeight / s.BitmapHeight);
        }
        in_->showBand(kv::view::RectBand, QPoint(s.FrameLeft, s.FrameTop),
                      QPoint(s.FrameRight, s.FrameBottom));
        s.FrameShown = 1;
        s.CursorState = 2;
    } else {
        s.CursorState = s.MouseMode == 0 ? 0 : 2;
    }
    in_->applyCursor();
}

int KVView::ScaleWidth() const {
    return static_cast<int>(state_->ScaleWidth);
}
int KVView::ScaleHeight() const {
    return static_cast<int>(state_->ScaleHeight);
}

short KVView::Greyscale() const {
    return static_cast<short>(state_->Greyscale);
}

void KVView::setGreyscale(short value) {
    state_->Greyscale = static_cast<uint16_t>(value);
    if (state_->ShownSlot != 0) {
        // The reduction is also kept with the slot, so it has to be told before the view is
        // refreshed.
        kv::SetDisplayReduction(state_->ShownSlot, value);
    }
    in_->refreshView();
}

short KVView::AnnotationsChangedFlag() const {
    return static_cast<short>(state_->AnnotationsChanged);
}

void KVView::setAnnotationsChanged(short value) {
    state_->AnnotationsChanged = static_cast<uint16_t>(value);
}

short KVView::AutoPaint() const {
    return state_->AutoPaint;
}

// Switching painting on refreshes the view at once, to catch up with changes made while it was
// off. Switching it off leaves the picture alone.
void KVView::setAutoPaint(short value) {
    state_->AutoPaint = value;
    if (value != 0) {
        in_->refreshView();
    }
}

short KVView::BorderSize() const {
    return state_->BorderSize;
}
void KVView::setBorderSize(short value) {
    state_->BorderSize = value;
}

bool KVView::HideAnnotations() const {
    return state_->HideAnnotations != 0;
}

void KVView::setHideAnnotations(bool value) {
    // True is stored as -1; the getter accepts any nonzero value.
    state_->HideAnnotations = value ? -1 : 0;
    if (state_->AutoPaint != 0) {
        in_->paintView(nullptr);
    }
}

// Asks the loader once per page and then answers from the cache. A negative answer does not count
// as cached, so the next call asks again.
short KVView::Revisions() {
    ViewerState& s = *state_;
    if (s.ShownSlot == 0) {
        return -1;
    }
    if (s.RevisionsCache < 0) {
        const kv::ImageSlot* page = kv::usedSlot(s.ShownSlot);
        if (page == nullptr) {
            return -1;
        }
        // One byte longer than the slot's field and zeroed, so the name is terminated even when it
        // fills the field completely.
        char name[kv::kFileNameBytes + 1] = {};
        std::memcpy(name, page->FileName, kv::kFileNameBytes);
        s.RevisionsCache = kv::load::loadImage(this, name, -1);
    }
    return s.RevisionsCache;
}

int KVView::Parent() const {
    return 0;
}

int KVView::hWnd() const {
    return 0;
}

short KVView::ListCount() const {
    // Limited to what a short can hold; a longer list would otherwise wrap to a wrong count.
    return static_cast<short>(std::min<std::size_t>(state_->ValueList.size(), 32767));
}

int KVView::ValueList(short index) const {
    const auto& list = state_->ValueList;
    // An index outside the list gives 0, which can also be a real entry, so callers should go by
    // ListCount.
    return index < 0 || static_cast<std::size_t>(index) >= list.size()
               ? 0
               : list[static_cast<std::size_t>(index)];
}

void KVView::setGetCapabilityValueList(short capability) {
    // Emptied before the query, so a query without values leaves an empty list and not the
    // previous capability's.
    state_->ValueList.clear();
    kv::twain::CapabilityAnswer answer =
        kv::twain::queryCapability(static_cast<uint16_t>(capability), 4);
    if (answer.values) {
        state_->ValueList = std::move(*answer.values);
    }
}

void KVView::setFireChangeEvent(short action) {
    // Only sends the signal; no state changes, and any action code is passed on as it is.
    emit Changed(action);
}

void KVView::setMousePointer(int cursorCode) {
    // Lasts until something else sets the cursor state, such as the next change of MouseMode.
    state_->CursorState = static_cast<uint16_t>(cursorCode);
    in_->applyCursor();
}

void KVView::setSaveFilename(const QString& name) {
    ViewerState& s = *state_;
    if (s.ShownSlot == 0) {
        return;
    }
    const QByteArray bytes = QFile::encodeName(name);
    // Writes in the format last chosen through setImageFormat. Only a result of exactly 1 counts
    // as saved (7); anything else is a failure (8), with the code in the last result.
    const int16_t r = kv::save::saveImage(bytes.constData(), s.ShownSlot, s.SaveFormat);
    kv::setLastResult(r);
    emit Changed(r == 1 ? 7 : 8);
}

void KVView::Refresh() {
    ViewerState& s = *state_;
    const kv::ImageSlot* page = s.ShownSlot != 0 ? kv::usedSlot(s.ShownSlot) : nullptr;
    // The page must be rendered again when its pixels have changed, for example through a paste or
    // a blanked area, or when no rendered copy exists yet. Otherwise repainting the existing
    // picture is enough.
    if (page != nullptr && (page->DisplayDirty || page->DisplaySlot == 0)) {
        const int16_t saved = s.AutoPaint;
        // An explicit refresh has to work with automatic painting switched off too, so AutoPaint
        // is on just for this call and then gets its old value back.
        s.AutoPaint = 1;
        in_->refreshView();
        s.AutoPaint = saved;
    } else {
        in_->paintView(nullptr);
    }
}

void KVView::AboutBox() {
    QMessageBox::about(this, QStringLiteral("KVView"),
                       QStringLiteral("Page viewer of the imaging library kvscan."));
}

Qt::CursorShape KVView::cursorShapeForState() const {
    // State 0, used when no mouse mode is active, and any code not listed give the arrow.
    switch (state_->CursorState) {
    case 2:
        return Qt::CrossCursor;
    case 4:
        return Qt::SizeAllCursor;
    case 5:
        return Qt::OpenHandCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 20:
    case 21:
        return Qt::DragMoveCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// ---- Window events ---------------------------------------------------------

void KVView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Passes on the exposed region, so the painting can be limited to what has to be redrawn.
    in_->paint(painter, event->region());
}

void KVView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ViewerState& s = *state_;
    const int bar = kv::view::scrollBarExtent();
    // Kept for the comparison at the end, which decides whether the resize signals are sent.
    const uint32_t oldW = s.ScaleWidth;
    const uint32_t oldH = s.ScaleHeight;
    s.ClientWidth = static_cast<uint16_t>(std::clamp(width(), 1, 32767));
    s.ClientHeight = static_cast<uint16_t>(std::clamp(height(), 1, 32767));
    // The window less the bar that is visible now: 400 pixels with a 16-pixel vertical bar leave
    // 384. This may reach 0, whereas the view area below is kept at 1 or more.
    s.ScaleWidth = static_cast<uint32_t>(std::max(0, width() - (s.VerticalBar ? bar : 0)));
    s.ScaleHeight = static_cast<uint32_t>(std::max(0, height() - (s.HorizontalBar ? bar : 0)));
    // Until the refresh lays the bars out again the view area follows the
    // window.
    s.ViewAreaWidth =
        static_cast<uint16_t>(std::max(1, int(s.ClientWidth) - (s.VerticalBar ? bar : 0)));
    s.ViewAreaHeight =
        static_cast<uint16_t>(std::max(1, int(s.ClientHeight) - (s.HorizontalBar ? bar : 0)));
    in_->updateScrollBars();
    // Posted rather than run here, so the rendering happens after this handler has finished.
    in_->postRefresh();
    // Compares the usable width, not the window's. The signals come after all sizes are stored, so
    // a receiver that reads ScaleWidth or ScaleHeight gets the new values.
    if (s.ScaleWidth != oldW) {
        emit ResizeHorizontal();
    }
    if (s.ScaleHeight != oldH) {
        emit ResizeVertical();
    }
}
