/*
 * Draws the annotation entries of a page slot with a QPainter, scaled from page pixels to the size
 * the caller asks for. drawAnnotations walks the block once to see whether it holds anything but
 * zones, then once per pass so that the kinds stack in a fixed order. Each entry's corners go
 * through scaled(), and the text kinds go on to drawText, which uses the shared annotation font
 * and the note code page. Painter state is saved and restored around each entry, so one entry's
 * pen or composition mode does not reach the next. The tracking shapes are separate and work on
 * plain coordinates without a slot.
 */
#include "imaging/controls/annotations/AnnotationDrawing.h"

#include "imaging/core/annotations/AnnotationBlock.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/startup/Language.h"
#include "platform/codepage/QtCodePage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tvx::kvscan::annotations {

namespace {

const QColor kNoteColour(0, 0, 127);
constexpr int kNoteCodePage = 1252;

// Scales a page coordinate with rounding, then subtracts the offset. With size 500 and pageSize
// 1000, value 3 gives (1500 + 500) / 1000 = 2. The 64-bit product cannot overflow, but the result
// is cut to 16 bits. pageSize must not be 0; drawAnnotations checks that first.
int16_t scaled(int value, int size, int pageSize, int offset) {
    const int64_t q = (int64_t(value) * size + pageSize / 2) / pageSize;
    return static_cast<int16_t>(static_cast<int16_t>(q) - offset);
}

// Entries may be stored with their corners swapped. A QRect made from two points includes both, so
// 10 and 20 give a width of 11.
QRect ordered(int l, int t, int r, int b) {
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r), std::max(t, b)));
}

// The filled box of a GDI rectangle drawn without a pen: right and bottom
// edges excluded.
QRect fillBox(int l, int t, int r, int b) {
    // For edges 10 and 20 the width of 11 becomes 10, which fills pixels 10 to 19. Equal edges
    // give width 0 and fill nothing.
    const QRect o = ordered(l, t, r, b);
    return QRect(o.left(), o.top(), o.width() - 1, o.height() - 1);
}

// The pencil mark that tells the page carries annotations, 32 x 32.
void drawPencil(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    QPainterPath body;
    body.moveTo(6, 22);
    body.lineTo(22, 6);
    body.lineTo(26, 10);
    body.lineTo(10, 26);
    body.closeSubpath();
    p.fillPath(body, QColor(255, 200, 0));
    p.drawPath(body);
    QPainterPath tip;
    tip.moveTo(6, 22);
    tip.lineTo(10, 26);
    tip.lineTo(4, 28);
    tip.closeSubpath();
    p.fillPath(tip, QColor(240, 220, 180));
    p.drawPath(tip);
    p.restore();
}

void drawText(QPainter& p, const QRect& box, const QByteArray& text, int pixelHeight,
              int orientation) {
    // The clip, font, pen and transform set here end with the matching restore.
    p.save();
    p.setClipRect(box, Qt::IntersectClip); // the text stays inside its box
    p.setFont(annotationFont(std::max(1, pixelHeight)));
    p.setPen(kNoteColour);
    const QString s = noteTextOf(text);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    if (orientation == 90 || orientation == 180 || orientation == 270) {
        // The text runs along the turned page: lay it out in the unturned
        // box and turn it about the box.
        QTransform t;
        QRect unturned = box;
        switch (orientation) {
        // The origin moves to the box's top right corner; after the turn, x runs down and y runs
        // left. QRect::right() is the last pixel inside, hence the + 1: a box at 100 with width 50
        // has right() 149 and its origin goes to 150. Width and height swap for the layout.
        case 90:
            t.translate(box.right() + 1, box.top());
            t.rotate(90);
            unturned = QRect(0, 0, box.height(), box.width());
            break;
        case 180:
            t.translate(box.right() + 1, box.bottom() + 1);
            t.rotate(180);
            unturned = QRect(0, 0, box.width(), box.height());
            break;
        // Only 270 gets here because of the test above. The origin is the bottom left corner and
        // the text runs upwards.
        default:
            t.translate(box.left(), box.bottom() + 1);
            t.rotate(270);
            unturned = QRect(0, 0, box.height(), box.width());
            break;
        }
        // Combined with the painter's present transform, not put in its place, so a scale or shift
        // set by the caller still applies.
        p.setTransform(t, true);
        p.drawText(unturned, flags, s);
    } else {
        p.drawText(box, flags, s);
    }
    p.restore();
}

} // namespace

QString noteTextOf(const QByteArray& bytes) {
    return codepage::toQString(std::string_view(bytes.constData(), bytes.size()), kNoteCodePage);
}

QByteArray noteBytesOf(const QString& text) {
    const std::string bytes = codepage::fromQString(text, kNoteCodePage);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QFont annotationFont(int pixelHeight) {
    const LanguageSettings& l = languageSettings();
    QFont f(l.textFont.empty() ? QStringLiteral("Sans Serif")
                               : codepage::toQString(l.textFont, kNoteCodePage));
    // In pixels, not points, so that the text follows the page scale and not the device
    // resolution. Qt accepts only sizes above 0, hence the lower bound of 1.
    f.setPixelSize(std::max(1, pixelHeight));
    return f;
}

void drawTrackingShape(QPainter& p, int shape, int x1, int y1, int x2, int y2) {
    switch (shape) {
    case 1:
        // Drawing an outline adds one pixel at the right and bottom, so 1 is taken off first: 10
        // and 30 give a QRect of width 20 whose outline runs from 10 to 30.
        p.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                         QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)));
        break;
    case 2:
    case 3: {
        p.save();
        QPen pen = p.pen();
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(x1, y1, x2, y2);
        if (shape == 3) {
            pen.setWidth(1);
            p.setPen(pen);
            // The ticks stand at right angles to the line and reach 15 pixels to each side. For dx
            // 30 and dy 40 the length is 50, tx is 625 / 50 = 12 and ty is 475 / 50 = 9, so a tick
            // runs along (24, -18). The minimum length of 1 avoids a division by zero when both
            // ends coincide.
            const int dx = x2 - x1;
            const int dy = y2 - y1;
            const int len = std::max(
                1, static_cast<int>(std::lround(std::sqrt(double(dx) * dx + double(dy) * dy))));
            const int tx = (15 * dy + len / 2) / len;
            const int ty = (15 * dx + len / 2) / len;
            p.drawLine(x1 - tx, y1 + ty, x1 + tx, y1 - ty);
            p.drawLine(x2 - tx, y2 + ty, x2 + tx, y2 - ty);
        }
        p.restore();
        break;
    }
    default:
        break;
    }
}

void drawAnnotations(const view::ViewerState& state, QPainter& p, int slot, int width, int height,
                     int offsetX, int offsetY, bool forPrint) {
    // Slot 0 stands for no page. Without a used slot or a block nothing is drawn, not even the
    // pencil.
    const ImageSlot* page = slot != 0 ? usedSlot(slot) : nullptr;
    if (page == nullptr || page->AnnotationBlock == nullptr) {
        return;
    }
    uint8_t* block = globalLock(page->AnnotationBlock);
    const std::size_t available = globalSize(page->AnnotationBlock);
    if (block == nullptr) {
        return;
    }
    const int W = page->Width;
    const int H = page->Height;
    bool anyMarked = false;
    // Runs before the visibility test, so the pencil mark still shows on the screen when the
    // annotations themselves are hidden.
    anno::forEachEntry(block, available, [&](uint8_t* e, std::size_t) {
        if (le::u16(e + 2) != Zone) {
            anyMarked = true;
        }
    });
    // On paper the slot's own size is what counts: a page printed while the
    // viewer shows another one (or none) still gets its annotations.
    const bool viewKnown = forPrint || (state.BitmapWidth != 0 && state.BitmapHeight != 0);
    if (state.HideAnnotations == 0 && viewKnown && W != 0 && H != 0) {
        // The passes set the stacking order, whatever the order in the block: white boxes lie
        // under black ones, and highlighters under notes and lines. Within a kind the stored order
        // holds. 1234 is not a kind but a last pass over all entries for the selection frames. A
        // kind missing from this list is not drawn.
        static constexpr uint16_t kPasses[] = {4, 3, 17, 5, 6, 18, 7, 16, 19, 1234};
        for (uint16_t pass : kPasses) {
            anno::forEachEntry(block, available, [&](uint8_t* e, std::size_t size) {
                const uint16_t kind = le::u16(e + 2);
                if (pass != 1234 && kind != pass) {
                    return;
                }
                // An entry holds its size at byte 0, kind at 2, left, top, right and bottom at 4
                // to 10, and data of its own kind from 12 on.
                const int L = scaled(le::i16(e + 4), width, W, offsetX);
                const int T = scaled(le::i16(e + 6), height, H, offsetY);
                const int R = scaled(le::i16(e + 8), width, W, offsetX);
                const int B = scaled(le::i16(e + 10), height, H, offsetY);
                p.save();
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                if (pass == 1234) {
                    // Frames appear only on the screen and in mouse modes 8 and 9. This branch
                    // returns early, so it needs its own restore.
                    if (!forPrint && (state.MouseMode == 8 || state.MouseMode == 9)) {
                        p.setPen(QPen(QColor(0, 255, 255), 2));
                        p.setBrush(Qt::NoBrush);
                        const QRect o = ordered(L, T, R, B);
                        p.drawRect(kind == Line ? o.adjusted(-2, -2, 3, 3)
                                                : o.adjusted(-1, -1, 1, 1));
                    }
                    p.restore();
                    return;
                }
                switch (kind) {
                case BlackBox:
                    p.fillRect(fillBox(L, T, R, B), Qt::black);
                    break;
                case WhiteBox:
                    p.fillRect(fillBox(L, T, R, B), Qt::white);
                    break;
                case Highlighter:
                    // The bitwise AND keeps the print readable: white under yellow turns yellow,
                    // black stays black, and a grey of 200 becomes (200, 200, 0).
                    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                    p.fillRect(fillBox(L, T, R, B), QColor(255, 255, 0));
                    break;
                case TextNote: {
                    const QByteArray text(reinterpret_cast<const char*>(e + 12),
                                          static_cast<qsizetype>(size - 12));
                    // 66 page pixels, scaled like the page: with W 1700 shown at width 850 this is
                    // 56950 / 1700 = 33.
                    const int fontHeight = static_cast<int>((66LL * width + W / 2) / W);
                    drawText(p, ordered(L, T, R, B), text, fontHeight, page->Orientation);
                    break;
                }
                case Text:
                    // This kind has its text height at byte 12 and its text from 14. The height is
                    // used as stored, without scaling, and the text is not turned with the page.
                    if (size >= 14) {
                        const QByteArray text(reinterpret_cast<const char*>(e + 14),
                                              static_cast<qsizetype>(size - 14));
                        drawText(p, ordered(L, T, R, B), text, le::i16(e + 12), 0);
                    }
                    break;
                case Line:
                    p.setPen(QPen(forPrint ? Qt::black : QColor(255, 0, 0), 2));
                    // The corners are not ordered here, because that would lose the direction of
                    // the slope.
                    p.drawLine(L, T, R, B);
                    break;
                case Zone:
                    if (!forPrint) {
                        p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(QRect(QPoint(L - 1, T - 1), QPoint(R - 1, B - 1)));
                    }
                    break;
                case PixelEdit:
                    if (!forPrint) {
                        p.setPen(QPen(QColor(255, 0, 0), 1));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(QRect(QPoint(L - 1, T - 1), QPoint(R - 1, B - 1)));
                    }
                    break;
                case Polyline:
                    if (!forPrint) {
                        p.setPen(QPen(Qt::black, 2));
                        // The four corner fields hold the first two points here, not a bounding
                        // box. Further points follow from byte 12, 4 bytes each: an entry of 24
                        // bytes has 3 of them and gives four segments.
                        QPoint last(L, T);
                        p.drawLine(last, QPoint(R, B));
                        last = QPoint(R, B);
                        const std::size_t points = (size - 12) / 4;
                        for (std::size_t i = 0; i < points; ++i) {
                            const QPoint next(scaled(le::i16(e + 12 + 4 * i), width, W, offsetX),
                                              scaled(le::i16(e + 14 + 4 * i), height, H, offsetY));
                            p.drawLine(last, next);
                            last = next;
                        }
                    }
                    break;
                default:
                    break;
                }
                p.restore();
            });
        }
    }
    // Drawn last, so it lies on top, and at the painter's origin without regard to the page
    // offset.
    if (!forPrint && anyMarked) {
        drawPencil(p);
    }
}

} // namespace tvx::kvscan::annotations
