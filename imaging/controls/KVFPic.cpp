/*
 * Shows a scrolling grid of page thumbnails and turns mouse input into a current item, check marks
 * and drop events. The items are numbers, which also serve as the keys by which thumbnails are
 * read and cached. Changes of the list, the size or the top row rebuild the cache of visible
 * cells, and painting then fills the cells that are still empty from the thumbnail source.
 * Painting also settles the scroll bar, so its range can lag behind the list until the next paint.
 * A cell bitmap, once set, is shown instead of the grid.
 */
#include "imaging/include/KVFPic.h"

#include "imaging/controls/ThumbIcons.h"
#include "imaging/core/thumbs/ThumbSources.h"
#include "platform/codepage/QtCodePage.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace tvx::kvscan::controls {

namespace th = tvx::kvscan::thumbs;

namespace {

constexpr int kCodePage = 1252;
constexpr int kCellBitmapBytes = 640;
constexpr int kDragSlack = 5;
constexpr int kMaxTopRow = 32000;
constexpr int kZavoDuvSource = 3;

constexpr uint8_t kMarkPencil = 1;
constexpr uint8_t kMarkSelected = 2;
constexpr uint8_t kMarkHalfLeft = 4;
constexpr uint8_t kMarkHalfRight = 8;
// The marks a container may read and set through AnnoList. The selected bit is left out because
// `selectCount` has to change along with it.
constexpr uint8_t kContainerMarks = kMarkPencil | kMarkHalfLeft | kMarkHalfRight;

// One visible cell. `value` is the item number the data belongs to, by which rebuildCache finds it
// again after a scroll or a list change.
struct CacheEntry {
    int32_t value = 0;
    std::vector<uint8_t> data; // empty: not cached
    QImage picture;            // the cell as last painted from `data`, without the frame
    bool colour = false;
    bool revision = false;
};

// Palette of the bilevel cells, built on first use. Indices without a named colour stay black.
const QList<QRgb>& greyTable() {
    static const QList<QRgb> table = [] {
        QList<QRgb> t(256, qRgb(0, 0, 0));
        t[th::White] = qRgb(255, 255, 255);
        t[th::LightGrey] = qRgb(0xAA, 0xAA, 0xAA);
        t[th::DarkGrey] = qRgb(0x55, 0x55, 0x55);
        t[th::Black] = qRgb(0, 0, 0);
        t[th::Red] = qRgb(255, 0, 0);
        return t;
    }();
    return table;
}

// Wraps the cell's pixels without copying them, so the image is valid only while the cell lives
// and is not repainted. Whoever keeps the picture must make a copy.
QImage cellImage(const th::Cell& cell) {
    if (cell.colour) {
        return QImage(cell.pixels.data(), th::kCellWidth, th::kCellHeight,
                      static_cast<qsizetype>(cell.rowBytes()), QImage::Format_BGR888);
    }
    QImage image(cell.pixels.data(), th::kCellWidth, th::kCellHeight,
                 static_cast<qsizetype>(cell.rowBytes()), QImage::Format_Indexed8);
    image.setColorTable(greyTable());
    return image;
}

// Packs the buttons into bits, so it serves both a single button and the set held during a move:
// left and right together give 3.
short buttonCode(Qt::MouseButtons b) {
    short code = 0;
    if (b & Qt::LeftButton) {
        code |= 1;
    }
    if (b & Qt::RightButton) {
        code |= 2;
    }
    if (b & Qt::MiddleButton) {
        code |= 4;
    }
    return code;
}

// Shift, Ctrl and Alt as bits 1, 2 and 4; Shift with Alt gives 5.
short shiftCode(Qt::KeyboardModifiers m) {
    short code = 0;
    if (m & Qt::ShiftModifier) {
        code |= 1;
    }
    if (m & Qt::ControlModifier) {
        code |= 2;
    }
    if (m & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

} // namespace

// `values` and `flags` run in parallel and have their full size from the start; entries at or
// beyond `listCount` are leftovers and must not be read as items.
struct KVFPic::State {
    int computedWidth = 0;
    int computedHeight = 0;
    int topRow = 0;
    int listIndex = -1;
    int listCount = 0;
    QByteArray path;
    int sourceType = 0;
    int selectCount = 0;
    bool selectMode = false;
    bool dragEnabled = true;
    int buttonState = 0;
    int pressItem = -1;
    int cursorKind = 0;
    QPoint press;
    // The current item as of the last setListIndex call; scrollIntoView uses it to recognise a
    // single step backwards.
    int previousIndex = -1;
    int columns = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    std::vector<int32_t> values = std::vector<int32_t>(kMaxItems);
    std::vector<uint8_t> flags = std::vector<uint8_t>(kMaxItems);
    std::optional<std::vector<CacheEntry>> cache;
    std::optional<QByteArray> cellBitmap;
    QPoint mouse;
    QScrollBar* bar = nullptr;
    bool inLayout = false;
    ThumbIcons icons;
};

KVFPic::KVFPic(QWidget* parent) : QWidget(parent), d(std::make_unique<State>()) {
    // Without tracking, move events would arrive only while a button is down, and the cursor could
    // not change when hovering over a mark square.
    setMouseTracking(true);
    // Promises Qt that painting covers the whole area, which is why the paint code also fills the
    // strips beside and below the cells.
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->bar = new QScrollBar(Qt::Vertical, this);
    d->bar->hide();
    d->bar->setRange(0, 0);
    // Reacts to scrolling by the user. Code in this class that moves the bar sets `topRow` first
    // and blocks the bar's signals, so it does not come back through here.
    connect(d->bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == d->topRow) {
            return;
        }
        d->topRow = value;
        rebuildCacheAndUpdate();
    });
}

KVFPic::~KVFPic() = default;

// ---- Geometry ---------------------------------------------------------------

int KVFPic::columns() const {
    return d->columns;
}

int KVFPic::topRow() const {
    return d->topRow;
}

int KVFPic::cursorKind() const {
    return d->cursorKind;
}

bool KVFPic::scrollBarShown() const {
    return !d->bar->isHidden();
}

QScrollBar* KVFPic::scrollBar() const {
    return d->bar;
}

quint64 KVFPic::sourceReads() {
    return th::thumbnailFileOpens();
}

// Tests isHidden() and not isVisible(), because the latter is also false for a shown bar whose
// parent is not on screen yet.
QSize KVFPic::clientSize() const {
    const int w = width() - (d->bar->isHidden() ? 0 : d->bar->sizeHint().width());
    return {std::max(0, w), height()};
}

// At least one column, even in a control narrower than a cell, so callers can divide by the
// result.
int KVFPic::gridColumns() const {
    return std::max(1, clientSize().width() / kCellWidth);
}

int KVFPic::gridRows() const {
    return std::max(1, clientSize().height() / kCellHeight);
}

int KVFPic::totalRows() const {
    const int cols = gridColumns();
    // Rounds up, so that a partly filled last row counts: 7 items in 3 columns take 3 rows.
    return (d->listCount + cols - 1) / cols;
}

void KVFPic::placeBar() {
    const int w = d->bar->sizeHint().width();
    d->bar->setGeometry(width() - w, 0, w, height());
}

// Shows or hides the bar and sets its range; TopRow 0 when everything fits.
void KVFPic::updateScrollRange() {
    const int cols = gridColumns();
    const int rows = gridRows();
    const bool wasHidden = d->bar->isHidden();
    // `cols` is measured with the bar as it stands, so the bar does not flicker on and off. If 4
    // columns fit without it and 3 beside it, in 2 rows, 9 items bring it up, 8 keep it, and it
    // goes at 6.
    if (d->listCount > cols * rows) {
        const int last = std::min(totalRows() - rows, kMaxTopRow);
        // A new range can clamp the bar's value, and the resulting signal would start a cache
        // rebuild in the middle of this update.
        const QSignalBlocker block(d->bar);
        if (d->bar->maximum() != last || d->bar->minimum() != 0) {
            d->bar->setRange(0, last);
        }
        d->bar->setPageStep(rows);
        d->bar->setSingleStep(1);
        placeBar();
        d->bar->show();
    } else {
        d->topRow = 0;
        d->bar->hide();
    }
    if (wasHidden != d->bar->isHidden() && !d->inLayout) {
        // The client area changed with the bar: lay out again.
        layoutFor(clientSize());
    }
}

// Moves the top row just when the current item is outside the visible cells; with no current item
// the view stays where it is.
void KVFPic::scrollIntoView() {
    const int index = d->listIndex;
    if (index < 0 || index >= d->listCount) {
        return;
    }
    const int cols = gridColumns();
    const int rows = gridRows();
    const int first = d->topRow * cols;
    if (first <= index && index <= first + cols * rows - 1) {
        return;
    }
    // Stepping back by one from the first visible cell turns a whole page, so the item shows up at
    // the end of the view. With 3 columns, 2 rows and top row 4, going from item 12 to 11 gives
    // top row 2, which shows items 6 to 11.
    if (index == d->previousIndex - 1) {
        d->topRow = d->topRow < rows ? 0 : d->topRow - rows;
    } else {
        // Any other jump puts the item's row on top, but no further down than the last full page.
        // With 20 items in 3 columns and 2 rows, item 19 is in row 6, and the top row becomes 7 -
        // 2 = 5.
        d->topRow = index / cols;
        d->topRow = std::max(0, std::min(d->topRow, totalRows() - rows));
    }
    const QSignalBlocker block(d->bar);
    // The bar's range may still be that of a shorter list, and setValue would cut the new row down
    // to the old maximum.
    if (d->bar->maximum() < d->topRow) {
        d->bar->setMaximum(d->topRow);
    }
    d->bar->setValue(d->topRow);
}

// Builds a new set of entries for the cells now visible and moves over the data of items that were
// visible before, so scrolling by one row reads just the new row from disk. Matching goes by item
// number alone.
void KVFPic::rebuildCache() {
    const int cols = gridColumns();
    const int cells = cols * gridRows();
    const int first = d->topRow * cols;
    std::vector<CacheEntry> fresh(static_cast<std::size_t>(cells));
    const bool firstCache = !d->cache.has_value();
    for (int k = 0; k < cells; ++k) {
        const int item = first + k;
        fresh[k].value = item < d->listCount ? d->values[item] : (firstCache ? 0 : -1);
    }
    if (d->cache) {
        for (CacheEntry& entry : fresh) {
            for (CacheEntry& old : *d->cache) {
                if (!old.data.empty() && old.value == entry.value) {
                    entry.data = std::move(old.data);
                    entry.picture = std::move(old.picture);
                    // Emptying the old entry keeps it from matching again. If the same number is
                    // in view twice, one cell takes the data and the other is read afresh.
                    old.data.clear();
                    old.picture = QImage();
                    entry.colour = old.colour;
                    entry.revision = old.revision;
                    break;
                }
            }
        }
    }
    d->cache = std::move(fresh);
}

void KVFPic::rebuildCacheAndUpdate() {
    rebuildCache();
    update();
}

// Fits the grid to a client area: scrolls the current item into view, then rebuilds the cache, in
// that order because the cache depends on the top row.
void KVFPic::layoutFor(QSize client) {
    d->inLayout = true;
    const int cx = client.width();
    const int cy = client.height();
    const int cols = std::max(1, cx / kCellWidth);
    const int rows = std::max(1, cy / kCellHeight);
    d->columns = cols;
    scrollIntoView();
    rebuildCache();
    if (cx <= d->lastWidth && cy <= d->lastHeight) {
        update();
    }
    d->lastWidth = cx;
    d->lastHeight = cy;
    const int dpiX = std::max(1, logicalDpiX());
    const int dpiY = std::max(1, logicalDpiY());
    // The computed size is that of whole cells, with room for the bar, in units of 1440 to the
    // inch: 480 pixels at 96 dpi give 7200. It keeps its former value when the client area already
    // fits the cells exactly.
    if (cx != kCellWidth * cols) {
        const int barWidth = d->bar->sizeHint().width();
        d->computedWidth = (kCellWidth * cols + barWidth - 1) * 1440 / dpiX;
    }
    if (cy != kCellHeight * rows) {
        d->computedHeight = kCellHeight * rows * 1440 / dpiY;
    }
    d->inLayout = false;
}

void KVFPic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBar();
    layoutFor(clientSize());
    // Comes last because it may show or hide the bar, which changes the client width and leads to
    // a second layout.
    updateScrollRange();
}

// ---- Properties ---------------------------------------------------------------

short KVFPic::listIndex() const {
    return static_cast<short>(d->listIndex);
}

// Accepts -1 for no current item and ignores other values outside the list.
void KVFPic::setListIndex(short index) {
    if (index < -1 || index >= d->listCount) {
        return;
    }
    d->listIndex = index;
    scrollIntoView();
    rebuildCache();
    update();
    // Must follow scrollIntoView, which compares the new index with the one before it.
    d->previousIndex = d->listIndex;
}

short KVFPic::listCount() const {
    return static_cast<short>(d->listCount);
}

QString KVFPic::path() const {
    return codepage::toQString(std::string_view(d->path.constData(), d->path.size()), kCodePage);
}

// The path is held as bytes in code page 1252, the form in which painting hands it to the
// thumbnail readers. Setting it neither repaints nor empties the cache.
void KVFPic::setPath(const QString& path) {
    const std::string bytes = codepage::fromQString(path, kCodePage);
    d->path = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray KVFPic::pathBytes() const {
    return d->path;
}

void KVFPic::setPathBytes(const QByteArray& path) {
    d->path = path;
}

int KVFPic::computedWidth() const {
    return d->computedWidth;
}

int KVFPic::computedHeight() const {
    return d->computedHeight;
}

short KVFPic::sourceType() const {
    return static_cast<short>(d->sourceType);
}

void KVFPic::setSourceType(short type) {
    // Stored without sign, so a type above 32767 passed as a negative short stays positive here;
    // sourceType() turns it back into the same short.
    d->sourceType = static_cast<uint16_t>(type);
}

short KVFPic::selectCount() const {
    return static_cast<short>(d->selectCount);
}

// Clears the selected bit and leaves the container's marks alone. It does not repaint; its callers
// do.
void KVFPic::clearSelection() {
    for (int i = 0; i < d->listCount; ++i) {
        d->flags[i] = static_cast<uint8_t>(d->flags[i] & ~kMarkSelected);
    }
    d->selectCount = 0;
}

void KVFPic::setSelectCount(short count) {
    // Only 0 has an effect, as a way to drop the selection; other counts cannot say which items
    // are meant.
    if (count == 0 && d->selectCount > 0) {
        clearSelection();
        update();
    }
}

bool KVFPic::selectMode() const {
    return d->selectMode;
}

void KVFPic::setSelectMode(bool on) {
    d->selectMode = on;
    if (!on && d->selectCount > 0) {
        d->cursorKind = 0;
        unsetCursor();
        clearSelection();
        update();
    }
}

bool KVFPic::dragEnabled() const {
    return d->dragEnabled;
}

void KVFPic::setDragEnabled(bool on) {
    d->dragEnabled = on;
}

// Takes 640 bytes of bits as a string, one byte per character after conversion, or as a byte
// array. An empty value brings the list back, and any other type is reported in a message box
// without changing the picture.
void KVFPic::setCellBitmap(const QVariant& picture) {
    QByteArray bytes;
    if (picture.typeId() == QMetaType::QString) {
        const std::string b = codepage::fromQString(picture.toString(), kCodePage);
        bytes = QByteArray(
            b.data(), static_cast<qsizetype>(std::min<std::size_t>(b.size(), kCellBitmapBytes)));
    } else if (picture.typeId() == QMetaType::QByteArray) {
        bytes = picture.toByteArray().left(kCellBitmapBytes);
    } else {
        auto* box =
            new QMessageBox(QMessageBox::NoIcon, QStringLiteral("SetCellBitmap"),
                            QStringLiteral("vt=%1").arg(picture.typeId()), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    if (bytes.isEmpty()) {
        d->cellBitmap.reset();
    } else {
        // Missing bytes become zero, which paints white: with 100 bytes given, rows 0 to 9 hold
        // the picture and the rest is blank.
        bytes.append(QByteArray(kCellBitmapBytes - bytes.size(), '\0'));
        d->cellBitmap = bytes;
    }
    update();
}

// ---- List methods -------------------------------------------------------------

void KVFPic::AddItem(int item) {
    // Appends. The limit of 32767 keeps the cast to short from turning a large count into a
    // negative index.
    AddItemWithIndex(item, static_cast<short>(std::min(d->listCount, 32767)));
}

// An index equal to the count appends; item number 0 is refused. Like RemoveItem, Clear and
// SetList, it rebuilds the cache but does not ask for a repaint, which Refresh does.
void KVFPic::AddItemWithIndex(int item, short index) {
    if (index < 0 || index > d->listCount || index >= kMaxItems || item == 0 ||
        d->listCount >= kMaxItems) {
        return;
    }
    // Runs from the back because source and target overlap. Inserting 6 at index 1 turns 5, 7, 9
    // into 5, 6, 7, 9, and a current index of 1 becomes 2 so that it still means item 7.
    std::move_backward(d->values.begin() + index, d->values.begin() + d->listCount,
                       d->values.begin() + d->listCount + 1);
    std::move_backward(d->flags.begin() + index, d->flags.begin() + d->listCount,
                       d->flags.begin() + d->listCount + 1);
    d->values[index] = item;
    d->flags[index] = 0;
    ++d->listCount;
    if (d->listIndex >= index) {
        ++d->listIndex;
    }
    rebuildCache();
}

void KVFPic::RemoveItem(short index) {
    if (index < 0 || index >= d->listCount) {
        return;
    }
    // Has to be done before the flags move up, since the slot then holds the next item's flags.
    if (d->flags[index] & kMarkSelected) {
        --d->selectCount;
    }
    std::move(d->values.begin() + index + 1, d->values.begin() + d->listCount,
              d->values.begin() + index);
    std::move(d->flags.begin() + index + 1, d->flags.begin() + d->listCount,
              d->flags.begin() + index);
    --d->listCount;
    if (d->listIndex == index) {
        d->listIndex = -1;
    } else if (d->listIndex > index) {
        --d->listIndex;
    }
    rebuildCache();
}

// Leaves old values and flags in the arrays; this does no harm because adding an item resets the
// flags of its slot.
void KVFPic::Clear() {
    d->listCount = 0;
    d->listIndex = -1;
    d->selectCount = 0;
    rebuildCache();
}

// Out-of-range indices give -3, as in AnnoList and SelectList.
int KVFPic::List(int index) const {
    if (index < 0 || index >= d->listCount) {
        return -3;
    }
    return d->values[index];
}

void KVFPic::SetList(int index, int value) {
    if (index < 0 || index > d->listCount) {
        return;
    }
    // Writing one place past the end appends an item without marks; inside the list the flags of
    // the replaced item stay.
    if (index == d->listCount) {
        if (index >= kMaxItems - 1) {
            return;
        }
        d->flags[index] = 0;
        ++d->listCount;
    }
    d->values[index] = value;
    rebuildCache();
}

short KVFPic::AnnoList(int index) const {
    if (index < 0 || index >= d->listCount) {
        return -3;
    }
    return static_cast<short>(d->flags[index] & kContainerMarks);
}

void KVFPic::SetAnnoList(int index, short value) {
    if (index < 0 || index >= d->listCount) {
        return;
    }
    // The selected bit comes from the old flags and the rest from the caller. With flags 3, a
    // value of 2 clears the pencil mark and leaves the item selected.
    d->flags[index] =
        static_cast<uint8_t>((d->flags[index] & kMarkSelected) | (value & kContainerMarks));
}

short KVFPic::SelectList(int index) const {
    if (index < 0 || index >= d->listCount) {
        return -3;
    }
    return (d->flags[index] & kMarkSelected) ? -1 : 0;
}

void KVFPic::SetSelectList(int index, short value) {
    if (index < 0 || index >= d->listCount) {
        return;
    }
    // The count changes only if the bit does, so setting the same state twice does not count
    // twice. No repaint is requested here.
    const bool was = d->flags[index] & kMarkSelected;
    if (value != 0 && !was) {
        d->flags[index] |= kMarkSelected;
        ++d->selectCount;
    } else if (value == 0 && was) {
        d->flags[index] = static_cast<uint8_t>(d->flags[index] & ~kMarkSelected);
        --d->selectCount;
    }
}

void KVFPic::Refresh() {
    update();
}

void KVFPic::AboutBox() {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("KVFPic"),
                                QStringLiteral("Thumbnail list control"), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Names of the members by dispatch number; unknown numbers give an empty string. -550 and -552 are
// the standard Automation numbers for Refresh and the about box.
QString KVFPic::DispatchName(int dispid) {
    switch (dispid) {
    case 1:
        return QStringLiteral("ListIndex");
    case 2:
        return QStringLiteral("ListCount");
    case 3:
        return QStringLiteral("Path");
    case 4:
        return QStringLiteral("ComputedWidth");
    case 5:
        return QStringLiteral("ComputedHeight");
    case 6:
        return QStringLiteral("SourceType");
    case 7:
        return QStringLiteral("SelectCount");
    case 8:
        return QStringLiteral("SelectMode");
    case 9:
        return QStringLiteral("DragEnabled");
    case 10:
        return QStringLiteral("CellBitmap");
    case 11:
        return QStringLiteral("AddItem");
    case 12:
        return QStringLiteral("RemoveItem");
    case 13:
        return QStringLiteral("Clear");
    case 14:
        return QStringLiteral("AddItemWithIndex");
    case 15:
        return QStringLiteral("List");
    case 16:
        return QStringLiteral("AnnoList");
    case 17:
        return QStringLiteral("SelectList");
    case -550:
        return QStringLiteral("Refresh");
    case -552:
        return QStringLiteral("AboutBox");
    default:
        return {};
    }
}

// ---- Painting -----------------------------------------------------------------

void KVFPic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize client = clientSize();
    if (d->cellBitmap) {
        painter.fillRect(QRect(QPoint(0, 0), client), palette().window());
        QImage picture(80, 64, QImage::Format_Mono);
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < 64; ++y) {
            // Copied row by row because QImage pads its lines to 4 bytes: 80 pixels take 10 bytes
            // in the source but 12 in the image.
            std::memcpy(picture.scanLine(y), d->cellBitmap->constData() + 10 * y, 10);
        }
        painter.drawImage(0, 0, picture);
        return;
    }
    updateScrollRange();
    // A list that has become shorter can leave the top row beyond the new range; the cache must
    // then follow the corrected row.
    if (!d->bar->isHidden() && d->topRow > d->bar->maximum()) {
        d->topRow = d->bar->maximum();
        rebuildCache();
    }
    if (d->listCount > 0) {
        const QSignalBlocker block(d->bar);
        d->bar->setValue(d->topRow);
        paintGrid(painter);
    } else {
        painter.fillRect(QRect(QPoint(0, 0), clientSize()), Qt::black);
    }
}

// Paints the cells from the kept picture, from kept source data or from the thumbnail source, in
// that order of preference. `grey` and `colour` are scratch cells reused for every item.
int KVFPic::paintGrid(QPainter& painter) {
    const QSize client = clientSize();
    const int cols = gridColumns();
    const int rows = gridRows();
    // Strips the cells leave free: right of the last column, below the last row.
    if (client.width() > cols * kCellWidth) {
        painter.fillRect(cols * kCellWidth, 0, client.width() - cols * kCellWidth,
                         rows * kCellHeight, Qt::black);
    }
    if (client.height() > rows * kCellHeight) {
        painter.fillRect(0, rows * kCellHeight, client.width(),
                         client.height() - rows * kCellHeight, Qt::black);
    }
    const int first = d->topRow * cols;
    if (first >= d->listCount) {
        return -3;
    }
    if (!d->cache || static_cast<int>(d->cache->size()) != cols * rows) {
        rebuildCache();
    }
    th::Cell grey(false);
    th::Cell colour(true);
    th::CellBuffer buffer;
    const std::string path(d->path.constData(), static_cast<std::size_t>(d->path.size()));
    int result = 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int k = r * cols + c;
            const int item = first + k;
            const QPoint origin(c * kCellWidth, r * kCellHeight);
            // Cells past the end of the list and items whose number is out of range get glyph 0,
            // with no frame or marks.
            if (item >= d->listCount || d->values[item] < 0 ||
                d->values[item] > static_cast<int32_t>(th::kMaxItemValue)) {
                th::drawGlyph(grey, 0);
                painter.drawImage(origin, cellImage(grey));
                continue;
            }
            CacheEntry& entry = (*d->cache)[k];
            bool useColour = false;
            bool revision = false;
            if (!entry.data.empty() && !entry.picture.isNull()) {
                // Painted before from the cached source: drawn as it was.
                painter.drawImage(origin, entry.picture);
                // The kept picture has no frame, so moving the current item needs no new read; the
                // frame is laid over it here.
                if (item == d->listIndex) {
                    drawCurrentFrame(painter, origin);
                }
                drawMarks(painter, origin, item, entry.revision);
                continue;
            }
            if (!entry.data.empty()) {
                useColour = entry.colour;
                revision = entry.revision;
                if (useColour) {
                    result = th::colourCellFromBuffer(entry.data.data(), entry.data.size(), colour);
                } else {
                    const int16_t painted =
                        th::paintBilevelCell(entry.data.data(), entry.data.size(), grey);
                    if (painted < 1) {
                        th::drawGlyph(grey, 2);
                    }
                    result = painted;
                }
            } else {
                const auto value = static_cast<uint32_t>(d->values[item]);
                int16_t read = 0;
                if (d->sourceType == kZavoDuvSource) {
                    read = th::readZavoDuv(path, value, buffer);
                } else {
                    read = th::readPageThumbnail(path, value, buffer, useColour, revision);
                }
                result = read;
                // A failed read shows glyph 1 and stores nothing, so the source is tried again at
                // the next paint.
                if (read != 1) {
                    useColour = false;
                    th::drawGlyph(grey, 1);
                } else if (useColour) {
                    revision = false;
                    result = th::colourCellFromBuffer(buffer.data(), buffer.size(), colour);
                } else {
                    const int16_t painted =
                        th::paintBilevelCell(buffer.data(), buffer.size(), grey);
                    result = painted;
                    // Result 2 is a good picture that also gets the revision mark; 5 and 6 have
                    // glyphs of their own, and other failures share glyph 1.
                    if (painted == 2) {
                        revision = true;
                    } else if (painted == 5 || painted == 6) {
                        th::drawGlyph(grey, painted);
                    } else if (painted != 1) {
                        th::drawGlyph(grey, 1);
                    }
                }
                if (read == 1) {
                    const std::size_t keep =
                        useColour ? th::kCellBufferBytes : th::kBilevelSourceBytes;
                    entry.data.assign(buffer.begin(),
                                      buffer.begin() + static_cast<std::ptrdiff_t>(keep));
                    entry.colour = useColour;
                    entry.revision = revision;
                }
            }
            th::Cell& shown = useColour ? colour : grey;
            if (!entry.data.empty()) {
                // The conversion makes the copy that the entry needs, as the scratch cell is
                // overwritten by the next item. It comes before glyph 3 is drawn, otherwise the
                // current item's frame would remain in the kept picture.
                entry.picture = cellImage(shown).convertToFormat(QImage::Format_RGB32);
            }
            if (item == d->listIndex) {
                th::drawGlyph(shown, 3);
            }
            painter.drawImage(origin, cellImage(shown));
            drawMarks(painter, origin, item, revision);
        }
    }
    return result;
}

void KVFPic::drawCurrentFrame(QPainter& painter, QPoint origin) {
    const QColor red(255, 0, 0);
    painter.fillRect(origin.x(), origin.y(), kCellWidth, 4, red);
    painter.fillRect(origin.x(), origin.y() + kCellHeight - 4, kCellWidth, 4, red);
    // The sides start 4 pixels down and are 8 shorter, because the top and bottom bars already
    // cover the corners.
    painter.fillRect(origin.x(), origin.y() + 4, 4, kCellHeight - 8, red);
    painter.fillRect(origin.x() + kCellWidth - 4, origin.y() + 4, 4, kCellHeight - 8, red);
}

// Drawn from the live flags over the finished cell, so a changed mark needs a repaint but no new
// thumbnail.
void KVFPic::drawMarks(QPainter& painter, QPoint origin, int item, bool revision) {
    const uint8_t flags = d->flags[item];
    const bool odd = item % 2 != 0;
    // The half-page mark sits at the left for odd positions in the list and at the right for even
    // ones, counted from 0.
    const QPoint half = origin + (odd ? QPoint(4, 131) : QPoint(84, 131));
    if (flags & kMarkPencil) {
        painter.drawPixmap(origin + QPoint(6, 6), d->icons.pencil());
    }
    if (revision) {
        painter.drawPixmap(origin + QPoint(6, 38), d->icons.pageStack());
    }
    if (flags & kMarkSelected) {
        painter.drawPixmap(origin + QPoint(84, 4), d->icons.checkMark());
    }
    if (flags & kMarkHalfLeft) {
        painter.drawPixmap(half, d->icons.halfPage(false));
    }
    if (flags & kMarkHalfRight) {
        painter.drawPixmap(half, d->icons.halfPage(true));
    }
}

// ---- Mouse --------------------------------------------------------------------

int KVFPic::hitTest(QPoint p, QPoint* inCell) const {
    // Negative positions are rejected first, since integer division rounds towards zero and would
    // place -5 in column 0.
    if (d->listCount == 0 || p.x() < 0 || p.y() < 0) {
        return -1;
    }
    const int cols = gridColumns();
    if (p.y() / kCellHeight >= gridRows() || p.x() / kCellWidth >= cols) {
        return -1;
    }
    // With 3 columns and top row 2, a point in the second visible row and third column is item (2
    // + 1) * 3 + 2 = 11.
    const int item = (d->topRow + p.y() / kCellHeight) * cols + p.x() / kCellWidth;
    if (item >= d->listCount) {
        return -1;
    }
    if (inCell != nullptr) {
        *inCell = QPoint(p.x() % kCellWidth, p.y() % kCellHeight);
    }
    return item;
}

// The area around the check mark, in cell coordinates; clicks in it toggle the selection while
// select mode is on.
static bool inMarkSquare(QPoint c) {
    return c.x() >= 81 && c.x() <= 119 && c.y() >= 1 && c.y() <= 40;
}

// Numbers without a case leave the cursor as it is.
void KVFPic::applyCursor(int kind) {
    switch (kind) {
    case 0:
    case 1:
        setCursor(Qt::ArrowCursor);
        break;
    case 2:
        setCursor(Qt::CrossCursor);
        break;
    case 4:
        setCursor(Qt::OpenHandCursor);
        break;
    case 5:
        setCursor(Qt::ClosedHandCursor);
        break;
    case 6:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 7:
        setCursor(Qt::SizeVerCursor);
        break;
    case 8:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 9:
        setCursor(Qt::SizeHorCursor);
        break;
    case 11:
        setCursor(Qt::WaitCursor);
        break;
    case 12:
        setCursor(Qt::ForbiddenCursor);
        break;
    case 20:
        setCursor(Qt::DragMoveCursor);
        break;
    case 21:
        setCursor(d->icons.checkCursor());
        break;
    default:
        break;
    }
}

void KVFPic::chooseCursor() {
    // The hover cursor is worked out from the last mouse position only while no item is pressed;
    // during a drag the kind set by mouseMoveEvent is applied again.
    if (d->pressItem < 0 && d->selectMode && !d->cellBitmap) {
        QPoint c;
        const bool mark = hitTest(d->mouse, &c) >= 0 && inMarkSquare(c);
        d->cursorKind = mark ? 21 : 0;
    }
    applyCursor(d->cursorKind);
}

void KVFPic::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    chooseCursor();
}

void KVFPic::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        d->buttonState = 1;
        if (!d->cellBitmap) {
            QPoint c;
            const int item = hitTest(p, &c);
            if (item < 0) {
                d->pressItem = -1;
            } else if (d->selectMode && inMarkSquare(c)) {
                d->cursorKind = 21;
                applyCursor(21);
                d->pressItem = -1;
            } else if (d->dragEnabled) {
                d->pressItem = item;
                d->press = p;
                setListIndex(static_cast<short>(item));
            } else {
                d->pressItem = -1;
            }
        }
    }
    emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), p.x(), p.y());
}

// Ends a left click or a drag. It is also called from mouseMoveEvent when the release itself was
// not seen.
void KVFPic::leftRelease(QPoint p) {
    d->buttonState = 0;
    if (d->cellBitmap) {
        emit Click();
        return;
    }
    QPoint c;
    const int item = hitTest(p, &c);
    if (item >= 0) {
        if (d->pressItem >= 0 && d->pressItem != item) {
            const QPoint delta = p - d->press;
            // A release over another item counts as a drop once the mouse has moved 5 pixels in
            // either direction. A shorter slip across a cell border gives neither Drop nor Click.
            if (std::abs(delta.x()) >= kDragSlack || std::abs(delta.y()) >= kDragSlack) {
                auto start = static_cast<short>(d->pressItem);
                auto end = static_cast<short>(item);
                emit Drop(start, end);
            }
        } else if (d->selectMode && inMarkSquare(c)) {
            SetSelectList(item, SelectList(item) ? 0 : 1);
            d->cursorKind = 21;
            applyCursor(21);
            update();
            return;
        } else {
            // The index is set before Click goes out, so a handler reading ListIndex gets the
            // clicked item.
            setListIndex(static_cast<short>(item));
            emit Click();
        }
    }
    d->pressItem = -1;
    d->cursorKind = 0;
    applyCursor(0);
}

void KVFPic::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        leftRelease(p);
    } else if (event->button() == Qt::RightButton) {
        d->buttonState = 0;
        d->pressItem = -1;
        chooseCursor();
    }
    emit MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), p.x(), p.y());
}

void KVFPic::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    d->mouse = p;
    // The button was let go without a release event arriving here, so the release is made up for
    // now.
    if (d->buttonState == 1 && !(event->buttons() & Qt::LeftButton)) {
        leftRelease(p);
    } else if (d->pressItem >= 0) {
        const QPoint delta = p - d->press;
        // While dragging, the cursor tells what a release would do: 12 where there is no item, 0
        // within the slack, 20 once the mouse has moved far enough.
        if (hitTest(p, nullptr) < 0) {
            d->cursorKind = 12;
        } else if (std::abs(delta.x()) < kDragSlack && std::abs(delta.y()) < kDragSlack) {
            d->cursorKind = 0;
        } else {
            d->cursorKind = 20;
        }
        applyCursor(d->cursorKind);
    } else if (!d->cellBitmap) {
        chooseCursor();
    }
    emit MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), p.x(), p.y());
}

} // namespace tvx::kvscan::controls
