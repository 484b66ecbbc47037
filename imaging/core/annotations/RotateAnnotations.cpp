/*
 * Turns the coordinates of annotation entries in place, without changing their sizes or order.
 * Polylines go point by point and other kinds as a rectangle, with two extra anchors for pixel
 * edits. A turn of 270 is done as 180 followed by 90, so those steps must stay in this order.
 */
#include "imaging/core/annotations/RotateAnnotations.h"

#include "imaging/core/annotations/AnnotationBlock.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <utility>

namespace tvx::kvscan {

namespace {
struct Point {
    int32_t x;
    int32_t y;
};

int32_t get(const uint8_t* p) {
    return le::i16(p);
}
// Coordinates stay 16-bit; a value the turn pushes out of range is held at
// the limit instead of wrapping to the far side of the page.
void put(uint8_t* p, int32_t v) {
    le::put16(p, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))));
}

// w and h are the page size before the turn. On a 100 x 200 page, (10, 20) goes to (180, 10) at 90
// and, by way of (90, 180), to (20, 90) at 270.
Point turnPoint(Point p, int turn, int w, int h) {
    if (turn == 180 || turn == 270) {
        p = {w - p.x, h - p.y};
    }
    if (turn == 90 || turn == 270) {
        p = {h - p.y, p.x};
    }
    return p;
}

void moveRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b, Point to) {
    int32_t w = r - l;
    int32_t h = b - t;
    l = to.x;
    t = to.y;
    r = to.x + w;
    b = to.y + h;
}

// Polylines are turned point by point, every point, so the path keeps its
// order and shape.
void turnPolyline(uint8_t* e, std::size_t size, int turn, int w, int h) {
    // Points start right after size and kind; an incomplete pair at the end is left alone.
    for (std::size_t at = 4; at + 4 <= size; at += 4) {
        Point p = turnPoint({get(e + at), get(e + at + 2)}, turn, w, h);
        put(e + at, p.x);
        put(e + at + 2, p.y);
    }
}

void turnEntry(uint8_t* e, std::size_t size, int turn, int w, int h) {
    const uint16_t kind = le::u16(e + 2);
    if (kind == anno::kPolyline) {
        turnPolyline(e, size, turn, w, h);
        return;
    }
    int32_t l = get(e + 4);
    int32_t t = get(e + 6);
    int32_t r = get(e + 8);
    int32_t b = get(e + 10);
    // The walk only guarantees the 12-byte header, so a pixel edit too short for its anchors is
    // turned as a plain rectangle.
    const bool pixelEdit = kind == anno::kPixelEdit && size >= anno::minimumEntrySize(kind);
    Point anchorA{};
    Point anchorB{};
    uint8_t moved = 0;
    if (pixelEdit) {
        anchorA = {get(e + 12), get(e + 14)};
        anchorB = {get(e + 16), get(e + 18)};
        moved = e[20];
        // While the flag is 0 the rectangle's own corner serves as anchor B, whatever the entry
        // stored there.
        if (moved == 0) {
            anchorB = {l, t};
        }
        moveRect(l, t, r, b, anchorB);
    }
    // The offset from B to A is a direction, so it turns without the page size.
    Point d{anchorA.x - anchorB.x, anchorA.y - anchorB.y};
    if (turn == 180 || turn == 270) {
        int32_t l2 = w - r;
        int32_t r2 = w - l;
        int32_t t2 = h - b;
        int32_t b2 = h - t;
        l = l2;
        r = r2;
        t = t2;
        b = b2;
        d = {-d.x, -d.y};
    }
    if (turn == 90 || turn == 270) {
        int32_t l2 = h - b;
        int32_t r2 = h - t;
        // Top and bottom come out reversed for an ordered rectangle, which the swaps below put
        // right.
        int32_t t2 = r;
        int32_t b2 = l;
        l = l2;
        r = r2;
        t = t2;
        b = b2;
        d = {-d.y, d.x};
    }
    // A line's corners are its end points, and sorting them would flip its slant. On a 100 x 200
    // page, (10, 20) to (30, 60) turns by 90 into (140, 30) to (180, 10).
    if (kind != anno::kLine && kind != anno::kLineLike) {
        if (t > b) {
            std::swap(t, b);
        }
        if (l > r) {
            std::swap(l, r);
        }
    }
    if (pixelEdit) {
        // The turned rectangle stood at B, so its new corner is the new B, and A follows from the
        // turned offset.
        anchorB = {l, t};
        anchorA = {anchorB.x + d.x, anchorB.y + d.y};
        if (moved == 1) {
            moveRect(l, t, r, b, anchorA);
        }
        put(e + 12, anchorA.x);
        put(e + 14, anchorA.y);
        put(e + 16, anchorB.x);
        put(e + 18, anchorB.y);
    }
    put(e + 4, l);
    put(e + 6, t);
    put(e + 8, r);
    put(e + 10, b);
}
} // namespace

void rotateAnnotationBlock(uint8_t* block, std::size_t available, int turn, int width, int height) {
    anno::forEachEntry(block, available, [&](uint8_t* e, std::size_t size) {
        turnEntry(e, size, turn, width, height);
    });
}

int16_t RotateAnnotations(int slot, int turn, int width, int height) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || s->AnnotationBlock == nullptr) {
        return rc::Ok;
    }
    uint8_t* block = globalLock(s->AnnotationBlock);
    if (block == nullptr) {
        return rc::Refused;
    }
    // The slot's own size is right only while it is still the size before the turn;
    // setSlotAnnotations passes height and width exchanged for a page already at 90 or 270.
    rotateAnnotationBlock(block, globalSize(s->AnnotationBlock), turn,
                          width == 0 ? s->Width : width, height == 0 ? s->Height : height);
    return rc::Ok;
}

} // namespace tvx::kvscan
