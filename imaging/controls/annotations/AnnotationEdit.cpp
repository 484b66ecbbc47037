/*
 * Finds, reads and changes the entries of a slot's annotation block, and rebuilds a bilevel page
 * from its pixel-edit entries. A block starts with its 16-bit length, the letters ANNO, two more
 * bytes and, at byte 8, the entry count; entries follow from byte 10. Callers name an entry by its
 * byte offset, so 0 can mean none. Adding, deleting and replacing text build a fresh block and
 * swap it in, while moving and resizing write in place. Deleting an entry or changing its text
 * length shifts the offsets of the entries behind it. ensurePixelEditSource must have kept a copy
 * of the page before rebuildPixelEditRegions can work.
 */
#include "imaging/controls/annotations/AnnotationEdit.h"

#include "imaging/controls/annotations/AnnotationDrawing.h"
#include "imaging/controls/viewstate/ViewGeometry.h"
#include "imaging/core/annotations/AnnotationBlock.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan::annotations {

namespace {

// A view into the slot's memory that owns nothing. It is stale once the slot's block has been
// freed, as the functions that add, delete or replace do at their end.
struct Block {
    uint8_t* bytes = nullptr;
    std::size_t length = 0;
};

Block blockOf(int slot) {
    const ImageSlot* s = slot != 0 ? usedSlot(slot) : nullptr;
    if (s == nullptr || s->AnnotationBlock == nullptr) {
        return {};
    }
    uint8_t* b = globalLock(s->AnnotationBlock);
    if (b == nullptr) {
        return {};
    }
    const std::size_t size = globalSize(s->AnnotationBlock);
    // The smaller of the stored length and the real allocation, so that a wrong length field
    // cannot lead a walk past the memory.
    return {b, std::min<std::size_t>(le::u16(b), size)};
}

// The entry at `offset`, when one starts there.
uint8_t* entryAt(const Block& b, uint32_t offset) {
    uint8_t* found = nullptr;
    // Walks the entries and does not jump to the offset, so an offset that points into the middle
    // of an entry gives null.
    anno::forEachEntry(b.bytes, b.length, [&](uint8_t* e, std::size_t) {
        if (static_cast<uint32_t>(e - b.bytes) == offset) {
            found = e;
        }
    });
    return found;
}

} // namespace

// Gives the offset of the entry under a client point, or 0 when there is none or no page is shown.
uint32_t hitTestAnnotation(const view::ViewerState& s, int x, int y) {
    if (s.ShownSlot == 0 || s.BitmapWidth == 0 || s.BitmapHeight == 0) {
        return 0;
    }
    const Block b = blockOf(s.ShownSlot);
    uint32_t best = 0;
    int64_t bestArea = 0;
    anno::forEachEntry(b.bytes, b.length, [&](uint8_t* e, std::size_t) {
        view::ClientRect c =
            view::pageToClient(s, le::i16(e + 4), le::i16(e + 6), le::i16(e + 8), le::i16(e + 10));
        // A line drawn from right to left has its corners swapped; the test below needs them in
        // order.
        if (c.left > c.right) {
            std::swap(c.left, c.right);
        }
        if (c.top > c.bottom) {
            std::swap(c.top, c.bottom);
        }
        // The box is widened so that thin entries can be hit: one from x 100 to 200 answers from
        // 94 to 205.
        if (c.left - 6 <= x && x <= c.right + 5 && c.top - 7 <= y && y <= c.bottom + 3) {
            const int64_t area = int64_t(c.right - c.left) * (c.bottom - c.top);
            // The smallest box wins, so a note lying inside a large zone can still be picked. On
            // equal areas the earlier entry stays. A level or upright line has area 0 and beats
            // any larger box.
            if (best == 0 || area < bestArea) {
                best = static_cast<uint32_t>(e - b.bytes);
                bestArea = area;
            }
        }
    });
    return best;
}

int16_t hitTestAnnotationEdges(const view::ViewerState& s, uint32_t offset, int x, int y) {
    const Block b = blockOf(s.ShownSlot);
    const uint8_t* e = entryAt(b, offset);
    if (e == nullptr) {
        return 0;
    }
    const view::ClientRect c =
        view::pageToClient(s, le::i16(e + 4), le::i16(e + 6), le::i16(e + 8), le::i16(e + 10));
    // The bits are 1 left, 2 right, 4 top and 8 bottom, the same ones that moveOrResizeAnnotation
    // reads from HitPart; 5 is the top left corner. The corners are not swapped here, so a bit
    // names the stored field that a resize changes.
    int16_t flags = 0;
    // With left at 100 the range is 94 to 102. Left is tried before right and top before bottom,
    // so on a very narrow box the first one wins.
    if (c.left - 6 <= x && x <= c.left + 2) {
        flags |= 1;
    } else if (c.right - 3 <= x && x <= c.right + 5) {
        flags |= 2;
    }
    if (c.top - 7 <= y && y <= c.top + 1) {
        flags |= 4;
    } else if (c.bottom - 5 <= y && y <= c.bottom + 3) {
        flags |= 8;
    }
    return flags;
}

// Zones are numbered from 1 in stored order, so deleting one renumbers those behind it. An offset
// that is no zone gives 0.
int16_t zoneNumberOf(int slot, uint32_t offset) {
    const Block b = blockOf(slot);
    int16_t number = 0;
    int16_t result = 0;
    anno::forEachEntry(b.bytes, b.length, [&](uint8_t* e, std::size_t) {
        if (le::u16(e + 2) == Zone) {
            ++number;
            if (static_cast<uint32_t>(e - b.bytes) == offset) {
                result = number;
            }
        }
    });
    return result;
}

bool readAnnotationHeader(int slot, uint32_t offset, EntryHeader& out) {
    const Block b = blockOf(slot);
    const uint8_t* e = entryAt(b, offset);
    if (e == nullptr) {
        return false;
    }
    out.size = le::u16(e);
    out.kind = le::u16(e + 2);
    out.left = le::i16(e + 4);
    out.top = le::i16(e + 6);
    out.right = le::i16(e + 8);
    out.bottom = le::i16(e + 10);
    // Only pixel-edit entries of at least 22 bytes carry a source point. For others, sourceX and
    // sourceY keep what the caller had in them.
    if (out.kind == PixelEdit && out.size >= 22) {
        out.sourceX = le::i16(e + 12);
        out.sourceY = le::i16(e + 14);
    }
    return true;
}

uint32_t addAnnotation(int slot, uint16_t kind, int l, int t, int r, int b,
                       const QByteArray& data) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return 0;
    }
    const std::size_t entry = 12 + static_cast<std::size_t>(data.size());
    const Block old = blockOf(slot);
    // A new block starts with its 10-byte header. A first entry with 5 data bytes takes 17, which
    // makes a block of 27 and returns offset 10; the next one returns 27.
    const std::size_t oldLength = old.bytes != nullptr ? old.length : 10;
    // Checked before anything is changed, as the total must fit the 16-bit length field. On this
    // or a failed allocation the old block stays in place.
    if (oldLength + entry > kMaxBlockBytes) {
        return 0;
    }
    GlobalMemory fresh(oldLength + entry);
    if (!fresh) {
        return 0;
    }
    uint8_t* p = fresh.data();
    if (old.bytes != nullptr) {
        std::memcpy(p, old.bytes, oldLength);
    } else {
        std::memcpy(p + 2, "ANNO", 4);
        p[6] = 1;
        p[7] = 0;
        le::put16(p + 8, 0);
    }
    uint8_t* e = p + oldLength;
    le::put16(e, static_cast<uint16_t>(entry));
    le::put16(e + 2, kind);
    le::put16(e + 4, static_cast<uint16_t>(static_cast<int16_t>(l)));
    le::put16(e + 6, static_cast<uint16_t>(static_cast<int16_t>(t)));
    le::put16(e + 8, static_cast<uint16_t>(static_cast<int16_t>(r)));
    le::put16(e + 10, static_cast<uint16_t>(static_cast<int16_t>(b)));
    if (!data.isEmpty()) {
        std::memcpy(e + 12, data.constData(), static_cast<std::size_t>(data.size()));
    }
    le::put16(p, static_cast<uint16_t>(oldLength + entry));
    le::put16(p + 8, static_cast<uint16_t>(le::i16(p + 8) + 1));
    // Only now, after the copy, may the old memory go; old.bytes is dead from here on.
    globalFree(s->AnnotationBlock);
    s->AnnotationBlock = fresh.release();
    return static_cast<uint32_t>(oldLength);
}

// Moves or resizes an entry of the shown page by a mouse distance in client pixels. HitPart 0
// moves the whole entry, other values drag the edges named by its bits. The block keeps its size,
// so offsets stay good.
void moveOrResizeAnnotation(view::ViewerState& s, uint32_t offset, int dx, int dy) {
    if (offset == 0 || s.ShownSlot == 0 || s.ImageWidth == 0 || s.ImageHeight == 0) {
        return;
    }
    const ImageSlot* page = usedSlot(s.ShownSlot);
    const Block b = blockOf(s.ShownSlot);
    uint8_t* e = entryAt(b, offset);
    if (page == nullptr || e == nullptr) {
        return;
    }
    dx = view::clientDeltaToPageX(s, dx);
    dy = view::clientDeltaToPageY(s, dy);
    const int W = page->Width;
    const int H = page->Height;
    // Such an entry copies pixels from a source point, and that point has to follow some of the
    // changes below.
    const bool region = le::u16(e + 2) == PixelEdit && le::u16(e) >= 22;
    int l = le::i16(e + 4), t = le::i16(e + 6), r = le::i16(e + 8), bt = le::i16(e + 10);
    int sx = region ? le::i16(e + 12) : 0;
    int sy = region ? le::i16(e + 14) : 0;
    // Shortens the distance d so that v + d stays within 0 and limit - 1: with limit 1000, v 990
    // and d 20 it gives 9.
    auto keepOn = [](int d, int v, int limit) {
        if (v + d < 0) {
            d = -v;
        }
        if (v + d > limit - 1) {
            d = limit - 1 - v;
        }
        return d;
    };
    if (s.HitPart == 0) {
        // Limited by both edges in turn and then applied to both, so the entry keeps its size at
        // the page border. A region's source point stays, so the same pixels land in a new place.
        dx = keepOn(dx, l, W);
        dx = keepOn(dx, r, W);
        l += dx;
        r += dx;
        dy = keepOn(dy, t, H);
        dy = keepOn(dy, bt, H);
        t += dy;
        bt += dy;
    } else {
        if (s.HitPart & 1) {
            dx = keepOn(dx, l, W);
            // Dragging the left edge shifts the source by the same distance, so the pixels already
            // shown stay where they are. With l 100, sx 40 and dx -50 the source would fall to
            // -10, so dx becomes -40. A region also keeps its left edge below its right; other
            // kinds may be turned inside out.
            if (region) {
                if (sx + dx < 0) {
                    dx = -sx;
                } else if (l + dx > r - 1) {
                    dx = r - 1 - l;
                }
                sx += dx;
            }
            l += dx;
        } else if (s.HitPart & 2) {
            dx = keepOn(dx, r, W);
            if (region && r + dx < l + 1) {
                dx = l + 1 - r;
            }
            r += dx;
        }
        if (s.HitPart & 4) {
            dy = keepOn(dy, t, H);
            if (region) {
                if (sy + dy < 0) {
                    dy = -sy;
                } else if (t + dy > bt - 1) {
                    dy = bt - 1 - t;
                }
                sy += dy;
            }
            t += dy;
        } else if (s.HitPart & 8) {
            dy = keepOn(dy, bt, H);
            if (region && bt + dy < t + 1) {
                dy = t + 1 - bt;
            }
            bt += dy;
        }
        if (region) {
            // The source area must end on the page too. With W 1000, sx 900, l 100 and r 250 the
            // sum is 1051, so r becomes 199 and the area ends at the last column.
            if ((r - l) + sx + 1 > W) {
                r = W - sx + l - 1;
            }
            if ((bt - t) + sy + 1 > H) {
                bt = H - sy + t - 1;
            }
        }
    }
    auto put = [](uint8_t* at, int v) {
        le::put16(at, static_cast<uint16_t>(static_cast<int16_t>(v)));
    };
    put(e + 4, l);
    put(e + 6, t);
    put(e + 8, r);
    put(e + 10, bt);
    if (region) {
        put(e + 12, sx);
        put(e + 14, sy);
    }
}

void deleteAnnotation(int slot, uint32_t offset) {
    ImageSlot* s = usedSlot(slot);
    const Block b = blockOf(slot);
    uint8_t* e = entryAt(b, offset);
    if (s == nullptr || e == nullptr) {
        return;
    }
    // With the last entry the whole block goes, and the slot's null pointer then means no
    // annotations.
    if (le::i16(b.bytes + 8) <= 1) {
        globalFree(s->AnnotationBlock);
        s->AnnotationBlock = nullptr;
        return;
    }
    const std::size_t size = le::u16(e);
    GlobalMemory fresh(b.length - size);
    if (!fresh) {
        return;
    }
    uint8_t* p = fresh.data();
    // Joins what lies before and after the entry: in a block of 60 bytes, an entry of 20 at offset
    // 27 leaves 27 + 13 = 40.
    std::memcpy(p, b.bytes, offset);
    std::memcpy(p + offset, b.bytes + offset + size, b.length - offset - size);
    le::put16(p, static_cast<uint16_t>(b.length - size));
    le::put16(p + 8, static_cast<uint16_t>(le::i16(p + 8) - 1));
    globalFree(s->AnnotationBlock);
    s->AnnotationBlock = fresh.release();
}

// Returns the raw bytes after the 12-byte entry header without looking at the kind; for a Text
// entry they would begin with the two height bytes.
QByteArray noteText(int slot, uint32_t offset) {
    const Block b = blockOf(slot);
    const uint8_t* e = entryAt(b, offset);
    if (e == nullptr) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(e + 12),
                      static_cast<qsizetype>(le::u16(e) - 12));
}

bool replaceNoteText(int slot, uint32_t offset, const QByteArray& text) {
    ImageSlot* s = usedSlot(slot);
    const Block b = blockOf(slot);
    const uint8_t* e = entryAt(b, offset);
    if (s == nullptr || e == nullptr) {
        return false;
    }
    const std::size_t oldSize = le::u16(e);
    const std::size_t newSize = 12 + static_cast<std::size_t>(text.size());
    // Replacing an entry of 17 bytes in a block of 60 by one with 8 text bytes gives 60 - 17 + 20
    // = 63.
    const std::size_t length = b.length - oldSize + newSize;
    if (length > kMaxBlockBytes) {
        return false;
    }
    GlobalMemory fresh(length);
    if (!fresh) {
        return false;
    }
    uint8_t* p = fresh.data();
    // The first copy takes in the entry's own header, so kind and corners are kept. The entry
    // count does not change; only the two lengths are written anew.
    std::memcpy(p, b.bytes, offset + 12);
    std::memcpy(p + offset + 12, text.constData(), static_cast<std::size_t>(text.size()));
    std::memcpy(p + offset + newSize, b.bytes + offset + oldSize, b.length - offset - oldSize);
    le::put16(p, static_cast<uint16_t>(length));
    le::put16(p + offset, static_cast<uint16_t>(newSize));
    globalFree(s->AnnotationBlock);
    s->AnnotationBlock = fresh.release();
    return true;
}

void ensurePixelEditSource(int slot) {
    ImageSlot* s = usedSlot(slot);
    // A source that is still in use is kept: a second copy would be taken from a page that may
    // have been rebuilt already.
    if (s == nullptr || s->BitsPerPixel != 1 ||
        (s->PixelEditSource != 0 && usedSlot(s->PixelEditSource) != nullptr)) {
        return;
    }
    const int16_t copy = AllocGraySlot(s->Width, s->Height, 1, slot, 0);
    if (copy <= 0) {
        return;
    }
    // Looked up again, so that no slot pointer is held across the allocation.
    s = usedSlot(slot);
    ImageSlot* c = usedSlot(copy);
    for (int r = 0; r < s->Height; ++r) {
        // Copies the page's stride for each row, which relies on both slots having the same row
        // length.
        std::memcpy(slotRowFromTop(*c, r), slotRowFromTop(*s, r), s->Stride);
    }
    c->Orientation = s->Orientation;
    c->RowsAppended = s->Height;
    s->PixelEditSource = copy;
}

// Repaints the page from its kept source, region by region. Returns -1 with the page untouched
// when there is no block, no source or either one is not bilevel, otherwise 1.
int16_t rebuildPixelEditRegions(int slot) {
    ImageSlot* s = usedSlot(slot);
    const Block b = blockOf(slot);
    const ImageSlot* src =
        s != nullptr && s->PixelEditSource != 0 ? usedSlot(s->PixelEditSource) : nullptr;
    if (s == nullptr || b.bytes == nullptr || src == nullptr || src->BitsPerPixel != 1 ||
        s->BitsPerPixel != 1) {
        return -1;
    }
    for (int r = 0; r < s->Height; ++r) {
        // The page starts out with all bits 0, so whatever no region covers ends up clear.
        std::memset(slotRowFromTop(*s, r), 0, s->Stride);
    }
    anno::forEachEntry(b.bytes, b.length, [&](uint8_t* e, std::size_t size) {
        if (le::u16(e + 2) != PixelEdit || size < 22) {
            return;
        }
        const int l = std::min(le::i16(e + 4), le::i16(e + 8));
        const int r = std::max(le::i16(e + 4), le::i16(e + 8));
        const int t = std::min(le::i16(e + 6), le::i16(e + 10));
        const int bt = std::max(le::i16(e + 6), le::i16(e + 10));
        const int sx = le::i16(e + 12);
        const int sy = le::i16(e + 14);
        // Rows top + 1 .. bottom take source rows sy + 1 .. (the area rule).
        for (int i = 1; i <= bt - t; ++i) {
            // With t 10, bt 13 and sy 50, page rows 11 to 13 take source rows 51 to 53. Rows
            // outside either page are skipped one by one, so a region that hangs over the edge is
            // still drawn in part.
            const int from = sy + i;
            const int to = t + i;
            if (from < 0 || from >= src->Height || to < 0 || to >= s->Height) {
                continue;
            }
            const uint8_t* in = slotRowFromTop(*src, from);
            uint8_t* out = slotRowFromTop(*s, to);
            // Columns follow another rule than rows: they start at the left edge itself and leave
            // out the right one, so l 20, r 24 and sx 5 fill columns 20 to 23 from 5 to 8.
            for (int x = 0; x < r - l; ++x) {
                const int fx = sx + x;
                const int tx = l + x;
                if (fx < 0 || fx >= src->Width || tx < 0 || tx >= s->Width) {
                    continue;
                }
                // The leftmost pixel is the highest bit: column 10 is byte 1, mask 0x20. Bits are
                // only set, not cleared, so overlapping regions add up whatever their order.
                if (in[fx >> 3] & (0x80 >> (fx & 7))) {
                    out[tx >> 3] |= static_cast<uint8_t>(0x80 >> (tx & 7));
                }
            }
        }
    });
    s->DisplayDirty = 1;
    return 1;
}

} // namespace tvx::kvscan::annotations
