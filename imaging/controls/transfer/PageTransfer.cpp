/*
 * Copies pixels between Qt images and the rows of image slots, with every row counted from the top
 * through slotRowFromTop. A bitmap coming in gets a newly allocated slot; the other functions look
 * up existing slots by number and give up when one is not in use. Bilevel rows hold a set bit for
 * black, leftmost pixel in the highest bit, and 24-bit rows hold blue, green, red. A cut first
 * copies the area and then has blankArea whiten it, so that order must stay. Functions that change
 * an existing slot set DisplayDirty, which tells the viewer that its rendered copy is out of date.
 */
#include "imaging/controls/transfer/PageTransfer.h"

#include "imaging/controls/annotations/AnnotationDrawing.h"
#include "imaging/controls/viewstate/ViewerState.h"
#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace tvx::kvscan::transfer {

namespace {

constexpr int kMaxWidth = 32767;
// The row count is later stored in 16 bits unsigned (RowsAppended), so this is the most it can
// hold.
constexpr int kMaxRows = 65535;
// Colour copies carry at most this many bytes of pixel data.
constexpr int64_t kMaxColourCopyBytes = 7999960;

// Pixel 10, for example, is in byte 1 under mask 0x20.
bool bitAt(const uint8_t* row, int x) {
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// Changes one pixel and leaves the other seven of its byte alone, so areas may start and end
// inside a byte.
void setBit(uint8_t* row, int x, bool black) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    if (black) {
        row[x >> 3] |= mask;
    } else {
        row[x >> 3] &= static_cast<uint8_t>(~mask);
    }
}

} // namespace

int16_t bitmapToImageSlot(const QImage& bitmap, int borderRows, bool monochrome) {
    if (bitmap.isNull() || bitmap.width() > kMaxWidth) {
        return rc::Refused;
    }
    const int border = std::abs(borderRows);
    const int width = bitmap.width();
    const int rows = bitmap.height() + border;
    if (rows > kMaxRows) {
        return rc::Refused;
    }
    // The picture moves down only for a border on top. With 100 bitmap rows, 20 puts the picture
    // on rows 20 to 119, while -20 puts it on rows 0 to 99 and the border below it.
    const int first = borderRows > 0 ? borderRows : 0;
    int16_t slot;
    if (monochrome) {
        slot = AllocImageSlot(width, rows, 1, 1, 0, 0);
    } else {
        slot = AllocImageSlot(width, rows, 8, 3, 0, 0);
    }
    if (slot < 0) {
        // The allocation's own code goes to the last result; the return value is the general
        // refusal.
        setLastResult(slot);
        return rc::Refused;
    }
    ImageSlot* s = usedSlot(slot);
    s->DpiX = s->DpiY = s->StoredDpiX = s->StoredDpiY = 90;
    // Only a top border is recorded; a bottom border leaves 0 here.
    s->BorderRows = static_cast<uint16_t>(borderRows > 0 ? borderRows : 0);
    if (monochrome) {
        // Black and white by the platform's reduction: a pixel darker than
        // middle gray is black.
        const QImage gray = bitmap.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < gray.height(); ++y) {
            uint8_t* row = slotRowFromTop(*s, first + y);
            const uint8_t* src = gray.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                // Only black pixels are written. White ones and the border rows keep the state in
                // which the slot was allocated.
                if (src[x] < 128) {
                    setBit(row, x, true);
                }
            }
        }
    } else {
        const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
        // In colour, white is 0xFF in every byte, so the border rows are filled explicitly. Those
        // at the bottom begin right after the picture's last row.
        for (int r = 0; r < border; ++r) {
            std::memset(slotRowFromTop(*s, borderRows > 0 ? r : rgb.height() + r), 0xFF,
                        static_cast<std::size_t>(width) * 3);
        }
        for (int y = 0; y < rgb.height(); ++y) {
            uint8_t* row = slotRowFromTop(*s, first + y);
            const uint8_t* src = rgb.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                // RGB888 stores red first and the slot stores blue first, so the outer two bytes
                // change places.
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
        }
    }
    // Every row exists, the white border rows included.
    s->RowsAppended = static_cast<uint16_t>(rows);
    return slot;
}

QImage copyAreaToImage(const view::ViewerState& state, int slot, int x0, int y0, int x1, int y1,
                       bool cut, bool withAnnotations) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || x1 == x0 || y1 == y0) {
        return {};
    }
    const int W = s->Width;
    const int H = s->Height;
    // The corners may come in either order, as when an area is dragged up or to the left.
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    x0 = std::clamp(x0, 0, W);
    x1 = std::clamp(x1, 0, W);
    // Rows y0 + 1 to y1 are copied, so -1 is the value that includes the top row: with H = 100, -1
    // and 99 give all 100 rows.
    y0 = std::clamp(y0, -1, H - 1);
    y1 = std::clamp(y1, -1, H - 1);
    // Checked again because an area entirely outside the page collapses to nothing when it is
    // clamped.
    if (x1 == x0 || y1 == y0) {
        return {};
    }
    QImage image;
    if (s->BitsPerPixel != 24) {
        if (s->BitsPerPixel != 1) {
            return {};
        }
        // Both edges widen to whole bytes: x0 = 13 and x1 = 30 give start 8 and a width of 24,
        // columns 8 to 31.
        const int start = x0 & ~7;
        const int w = ((x1 + 7) & ~7) - start;
        const int h = y1 - y0;
        image = QImage(w, h, QImage::Format_RGB32);
        for (int i = 0; i < h; ++i) {
            const uint8_t* row = slotRowFromTop(*s, y0 + 1 + i);
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(i));
            for (int x = 0; x < w; ++x) {
                const int px = start + x;
                // The widened right edge can pass the page's last column. Those pixels become
                // white, and the px < W test keeps the row from being read there.
                dst[x] = px < W && bitAt(row, px) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
        }
        if (cut) {
            // Blanks the columns asked for, not the widened ones, so neighbouring pixels that came
            // along in the copy stay on the page.
            blankArea(slot, x0, y0 + 1, x1, y1 + 1);
        }
    } else {
        const int w = x1 - x0;
        // Bytes per row padded to a multiple of four: 5 pixels take 15 bytes and count as 16.
        const int64_t bpr = (3 * int64_t(w) + 3) & ~int64_t(3);
        int h = y1 - y0;
        if (h * bpr >= kMaxColourCopyBytes + 1) {
            // Too tall a copy loses its bottom rows. At 2000 columns a row takes 6000 bytes, which
            // leaves 1333 rows.
            h = static_cast<int>(kMaxColourCopyBytes / bpr);
        }
        image = QImage(w, h, QImage::Format_RGB32);
        for (int i = 0; i < h; ++i) {
            const uint8_t* row = slotRowFromTop(*s, y0 + 1 + i) + 3 * x0;
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(i));
            for (int x = 0; x < w; ++x) {
                dst[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            }
        }
        if (cut) {
            // Ends after the h rows really copied, so rows dropped by the size limit are not
            // erased from the page.
            blankArea(slot, x0, y0 + 1, x1, y0 + 1 + h);
        }
    }
    if (withAnnotations) {
        QPainter p(&image);
        // The left origin is rounded just as the copy was (~0 changes nothing for colour), so the
        // annotations line up with the pixels below them.
        annotations::drawAnnotations(state, p, slot, W, H, x0 & (s->BitsPerPixel == 24 ? ~0 : ~7),
                                     y0, false);
    }
    return image;
}

int16_t pasteImageSlot(int target, int source, int x, int y) {
    ImageSlot* t = usedSlot(target);
    ImageSlot* src = usedSlot(source);
    if (t == nullptr || src == nullptr) {
        return rc::BadSlot;
    }
    const bool colour = t->BitsPerPixel == 24;
    if ((colour && src->BitsPerPixel != 24) ||
        (!colour && (t->BitsPerPixel != 1 || src->BitsPerPixel != 1))) {
        return rc::BadArgument;
    }
    const int W = t->Width;
    const int H = t->Height;
    x = std::clamp(x, 0, W - 1);
    // -1 pastes from the top row on. At H - 1 no row is left below, so nothing is copied and the
    // result is still Ok.
    y = std::clamp(y, -1, H - 1);
    int sw = src->Width;
    if (x + sw > W) {
        sw = W - x;
    }
    const int sh = std::min<int>(src->Height, H - 1 - y);
    for (int i = 0; i < sh; ++i) {
        uint8_t* trow = slotRowFromTop(*t, y + 1 + i);
        const uint8_t* srow = slotRowFromTop(*src, src->Height - sh + i);
        if (colour) {
            std::memcpy(trow + 3 * x, srow, static_cast<std::size_t>(sw) * 3);
        } else {
            // Bit by bit, because x need not lie on a byte boundary.
            for (int c = 0; c < sw; ++c) {
                setBit(trow, x + c, bitAt(srow, c));
            }
        }
    }
    t->DisplayDirty = 1;
    return rc::Ok;
}

int16_t blankArea(int slot, int x0, int firstRow, int x1, int lastRow) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (s->BitsPerPixel != 1 && s->BitsPerPixel != 24) {
        return rc::Unsupported;
    }
    // After clamping, a reversed range or one outside the page is simply empty: nothing is written
    // and the result is Ok.
    x0 = std::clamp(x0, 0, int(s->Width));
    x1 = std::clamp(x1, 0, int(s->Width));
    firstRow = std::clamp(firstRow, 0, int(s->Height));
    lastRow = std::clamp(lastRow, 0, int(s->Height));
    for (int r = firstRow; r < lastRow; ++r) {
        uint8_t* row = slotRowFromTop(*s, r);
        if (s->BitsPerPixel == 24) {
            // Without this test a negative width would turn into a huge unsigned byte count for
            // memset.
            if (x1 > x0) {
                std::memset(row + 3 * x0, 0xFF, static_cast<std::size_t>(x1 - x0) * 3);
            }
        } else {
            for (int x = x0; x < x1; ++x) {
                setBit(row, x, false);
            }
        }
    }
    s->DisplayDirty = 1;
    return rc::Ok;
}

QImage slotRowsToImage(int slot, int firstRow, int rows) {
    const ImageSlot* s = usedSlot(slot);
    // The rows must lie wholly on the page; a range that runs over its end is refused, not
    // shortened.
    if (s == nullptr || rows <= 0 || firstRow < 0 || firstRow + rows > s->Height) {
        return {};
    }
    QImage image(s->Width, rows, QImage::Format_RGB32);
    for (int i = 0; i < rows; ++i) {
        const uint8_t* row = slotRowFromTop(*s, firstRow + i);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(i));
        for (int x = 0; x < s->Width; ++x) {
            if (s->BitsPerPixel == 24) {
                dst[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            } else if (s->BitsPerPixel == 1) {
                dst[x] = bitAt(row, x) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            } else {
                // Remaining depths are read as one gray byte per pixel.
                dst[x] = qRgb(row[x], row[x], row[x]);
            }
        }
    }
    return image;
}

int16_t imageToSlotRows(const QImage& picture, int slot, int firstRow) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || picture.isNull()) {
        return rc::BadSlot;
    }
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Unlike slotRowsToImage, this cuts what does not fit: a picture larger than the page loses
    // its right columns and bottom rows, and a smaller one leaves the rest of the page unchanged.
    const int rows = std::min(image.height(), int(s->Height) - firstRow);
    const int w = std::min(image.width(), int(s->Width));
    for (int i = 0; i < rows; ++i) {
        uint8_t* row = slotRowFromTop(*s, firstRow + i);
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(i));
        for (int x = 0; x < w; ++x) {
            if (s->BitsPerPixel == 24) {
                row[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
                row[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
            } else if (s->BitsPerPixel == 1) {
                // The same threshold as in bitmapToImageSlot: gray 127 becomes black, 128 white.
                setBit(row, x, qGray(src[x]) < 128);
            } else {
                row[x] = static_cast<uint8_t>(qGray(src[x]));
            }
        }
    }
    s->DisplayDirty = 1;
    return rc::Ok;
}

} // namespace tvx::kvscan::transfer
