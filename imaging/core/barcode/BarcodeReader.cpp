#include "imaging/core/barcode/BarcodeReader.h"

#include "imaging/core/barcode/BarcodeTables.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slotops/SlotOperations.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tvx::kvscan::barcode {

namespace {

struct LineRead {
    std::vector<int> values;
    int left = 0;
    int right = 0;
    int row = 0;
};

struct Cluster {
    std::vector<int> values;
    bool checked = true; // its Code 128 check symbol fits
    int reads = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Run widths of one row: white, black, white ... (the first may be 0).
void rowRuns(const uint8_t* row, int width, std::vector<int>& runs) {
    runs.clear();
    int colour = 0;
    int length = 0;
    int x = 0;
    while (x < width) {
        const uint8_t b = row[x >> 3];
        if ((x & 7) == 0 && x + 8 <= width && (b == 0 || b == 0xFF) && (b != 0) == (colour != 0)) {
            length += 8;
            x += 8;
            continue;
        }
        const int bit = (b >> (7 - (x & 7))) & 1;
        if (bit != colour) {
            runs.push_back(length);
            colour = bit;
            length = 0;
        }
        ++length;
        ++x;
    }
    runs.push_back(length);
}

void readLine(Symbology sym, const std::vector<int>& runs, int row, bool reversed, int width,
              std::vector<LineRead>& reads) {
    // runs[0] is white; bars sit at the odd indices.
    const int n = static_cast<int>(runs.size());
    std::vector<int> start(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        start[static_cast<std::size_t>(i) + 1] =
            start[static_cast<std::size_t>(i)] + runs[static_cast<std::size_t>(i)];
    }
    ElementRead r;
    for (int b = 1; b < n; b += 2) {
        if (!readElements(sym, runs.data() + b, n - b, runs[static_cast<std::size_t>(b) - 1], r)) {
            continue;
        }
        LineRead lr;
        lr.values = r.values;
        int x0 = start[static_cast<std::size_t>(b)];
        int x1 = start[static_cast<std::size_t>(b + r.elements)];
        if (reversed) {
            // Read from the right: a code printed upside down, in its own
            // order.
            std::swap(x0, x1);
            x0 = width - x0;
            x1 = width - x1;
        }
        lr.left = x0;
        lr.right = x1;
        lr.row = row;
        reads.push_back(std::move(lr));
        b += r.elements - 1;
        if (b % 2 == 0) {
            ++b;
        }
    }
}

// Whether a Code 128 read's check symbol fits its data.
bool code128CheckFits(const std::vector<int>& values) {
    if (values.size() < 3) {
        return false;
    }
    const std::size_t checkAt = values.size() - 2;
    int total = values[0];
    for (std::size_t i = 1; i < checkAt; ++i) {
        total += values[i] * static_cast<int>(i);
    }
    return total % 103 == values[checkAt];
}

// Whether two reads spanning the same columns, with as many symbols and
// most of them alike, come from one code.
bool sameCode(const Cluster& a, const Cluster& b) {
    const int tolerance = std::max(4, (b.right - b.left) / 50);
    if (std::abs(a.left - b.left) > tolerance || std::abs(a.right - b.right) > tolerance ||
        a.values.size() != b.values.size()) {
        return false;
    }
    std::size_t differ = 0;
    for (std::size_t k = 0; k < a.values.size(); ++k) {
        differ += a.values[k] != b.values[k] ? 1 : 0;
    }
    return differ * 2 <= a.values.size();
}

// Reads of one code on several lines become one cluster.
std::vector<Cluster> clusterReads(Symbology sym, const std::vector<LineRead>& reads, int rowGap) {
    std::vector<Cluster> clusters;
    for (const LineRead& r : reads) {
        Cluster* into = nullptr;
        for (Cluster& c : clusters) {
            if (c.values == r.values && r.left < c.right && c.left < r.right &&
                r.row <= c.bottom + rowGap) {
                into = &c;
                break;
            }
        }
        if (into == nullptr) {
            const bool checked = sym != Symbology::Code128 || code128CheckFits(r.values);
            clusters.push_back({r.values, checked, 0, r.left, r.right, r.row, r.row});
            into = &clusters.back();
        }
        ++into->reads;
        into->left = std::min(into->left, r.left);
        into->right = std::max(into->right, r.right);
        into->top = std::min(into->top, r.row);
        into->bottom = std::max(into->bottom, r.row);
    }
    // A read that disagrees with a better-read code in the same place is a
    // misread of it; a Code 128 read whose check symbol fits is better than
    // any whose does not, however often that one was read. A read whose
    // check fails is also a misread of a code that passed it farther up or
    // down when both span the same columns and mostly agree: a tall code's
    // lines may be read wrong above a stretch that gave nothing at all.
    std::vector<Cluster> kept;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const Cluster& c = clusters[i];
        bool beaten = false;
        for (std::size_t j = 0; j < clusters.size() && !beaten; ++j) {
            const Cluster& o = clusters[j];
            const bool overlap = c.left < o.right && o.left < c.right &&
                                 c.top <= o.bottom + rowGap && o.top <= c.bottom + rowGap;
            const bool better = o.checked != c.checked
                                    ? o.checked
                                    : (o.reads > c.reads || (o.reads == c.reads && j < i));
            beaten = j != i && better && (overlap || (o.checked && !c.checked && sameCode(c, o)));
        }
        if (!beaten) {
            kept.push_back(c);
        }
    }
    return kept;
}

// The text of Code 128 symbol values, start, check and stop symbols left
// out: "?" for an unreadable symbol, 179 for a start symbol met inside the
// data. Control characters (set A) and DEL (set B) are data like any
// other; FNC1 in the first place marks GS1 data and is left out, elsewhere
// it separates fields and gives GS (29); FNC4 adds 128 to the character
// after it, two in a row do so until the next two; FNC2 and FNC3 speak to
// the reader and give nothing.
std::string code128Text(const std::vector<int>& values) {
    constexpr char kGroupSeparator = 29;
    std::string text;
    int set = -1; // 0 A, 1 B, 2 C
    int shift = -1;
    bool extendedNext = false;
    bool extendedLatch = false;
    bool lastWasFnc4 = false;
    bool first = true; // no data symbol read since the start symbol
    for (int v : values) {
        if (v == 254) {
            text.push_back('?');
            first = false;
            continue;
        }
        if (set < 0) {
            if (v >= 103 && v <= 105) {
                set = v - 103;
            } else {
                text.push_back('?');
                first = false;
            }
            continue;
        }
        if (v == 106) {
            break; // the stop symbol
        }
        const bool wasFnc4 = lastWasFnc4;
        lastWasFnc4 = false;
        if (v == 102) {
            if (!first) {
                text.push_back(kGroupSeparator);
            }
            first = false;
            continue;
        }
        first = false;
        if (v >= 103) {
            text.push_back(kInnerStart);
            continue;
        }
        const int current = shift >= 0 ? shift : set;
        shift = -1;
        auto character = [&](int c) {
            if (extendedNext != extendedLatch) {
                c += 128;
            }
            extendedNext = false;
            text.push_back(static_cast<char>(c));
        };
        auto fnc4 = [&] {
            if (wasFnc4) {
                extendedLatch = !extendedLatch;
                extendedNext = false;
            } else {
                extendedNext = true;
                lastWasFnc4 = true;
            }
        };
        switch (current) {
        case 0:
            if (v < 64) {
                character(v + 32);
            } else if (v < 96) {
                character(v - 64);
            } else if (v == 98) {
                shift = 1;
            } else if (v == 99) {
                set = 2;
            } else if (v == 100) {
                set = 1;
            } else if (v == 101) {
                fnc4();
            }
            break;
        case 1:
            if (v < 96) {
                character(v + 32);
            } else if (v == 98) {
                shift = 0;
            } else if (v == 99) {
                set = 2;
            } else if (v == 100) {
                fnc4();
            } else if (v == 101) {
                set = 0;
            }
            break;
        default:
            if (v <= 99) {
                text.push_back(static_cast<char>('0' + v / 10));
                text.push_back(static_cast<char>('0' + v % 10));
            } else if (v == 100) {
                set = 1;
            } else if (v == 101) {
                set = 0;
            }
            break;
        }
    }
    return text;
}

// Text of a cluster without start and stop, after the check character is
// verified when asked; `checkFailed` reports a failed verification.
std::string textOf(Symbology sym, std::vector<int> values, bool verify, bool& checkFailed) {
    checkFailed = false;
    std::string text;
    switch (sym) {
    case Symbology::Code39: {
        std::vector<int> data(values.begin() + 1, values.end() - 1);
        if (verify && !data.empty()) {
            int total = 0;
            for (std::size_t i = 0; i + 1 < data.size(); ++i) {
                total += data[i];
            }
            if (total % 43 == data.back()) {
                data.pop_back();
            } else {
                checkFailed = true;
            }
        }
        for (int v : data) {
            text.push_back(kCode39Chars[static_cast<std::size_t>(v)]);
        }
        break;
    }
    case Symbology::Interleaved2of5: {
        std::vector<int> data(values.begin() + 1, values.end() - 1);
        if (verify && !data.empty()) {
            int total = 0;
            for (std::size_t i = 0; i + 1 < data.size(); ++i) {
                total += data[i] * (i % 2 == 0 ? 3 : 1);
            }
            if ((10 - total % 10) % 10 == data.back()) {
                data.pop_back();
            } else {
                checkFailed = true;
            }
        }
        for (int v : data) {
            text.push_back(static_cast<char>('0' + v));
        }
        break;
    }
    case Symbology::Codabar: {
        // The standard rule: all characters, start, stop and the check
        // character included, add up to a multiple of 16.
        if (verify && values.size() >= 3) {
            int total = 0;
            for (int v : values) {
                total += v;
            }
            if (total % 16 == 0) {
                values.erase(values.end() - 2);
            } else {
                checkFailed = true;
            }
        }
        for (std::size_t i = 1; i + 1 < values.size(); ++i) {
            text.push_back(kCodabarChars[static_cast<std::size_t>(values[i])]);
        }
        break;
    }
    case Symbology::Code128: {
        // A Code 128 symbol always carries its check symbol, and it is never
        // data: it is verified and taken out whether the check was asked for
        // or not, or it would read as one more character (two more digits in
        // set C) at the end of the text.
        if (values.size() >= 3) {
            const std::size_t checkAt = values.size() - 2;
            if (code128CheckFits(values)) {
                values.erase(values.begin() + static_cast<std::ptrdiff_t>(checkAt));
            } else {
                checkFailed = true;
                values[checkAt] = 254;
            }
        }
        text = code128Text(values);
        break;
    }
    }
    if (text.size() > kMaxTextChars) {
        text.resize(kMaxTextChars);
    }
    return text;
}

int dataCharacters(Symbology sym, const std::vector<int>& values) {
    (void)sym;
    return static_cast<int>(values.size()) - 2;
}

BilevelImage transposed(const BilevelImage& in) {
    // Turned a quarter: row y of the result is column y of the page, read
    // from the bottom up.
    BilevelImage out;
    out.width = in.height;
    out.height = in.width;
    out.stride = (out.width + 7) / 8;
    out.bits.assign(static_cast<std::size_t>(out.stride) * out.height, 0);
    out.rowStep = 1;
    out.dpi = in.dpi;
    for (int y = 0; y < in.height; ++y) {
        const uint8_t* row = in.bits.data() + static_cast<std::size_t>(y) * in.stride;
        const int ox = in.height - 1 - y;
        for (int xb = 0; xb < in.stride; ++xb) {
            uint8_t b = row[xb];
            while (b != 0) {
                const int k = __builtin_clz(static_cast<unsigned>(b)) - 24;
                b = static_cast<uint8_t>(b & ~(0x80 >> k));
                const int x = xb * 8 + k;
                if (x < in.width) {
                    out.bits[static_cast<std::size_t>(x) * out.stride + (ox >> 3)] |=
                        static_cast<uint8_t>(0x80 >> (ox & 7));
                }
            }
        }
    }
    return out;
}

void whitenVertically(BilevelImage& image) {
    // A pixel stays black only when it is black in its row and the four
    // rows below it.
    for (int y = 0; y + 4 < image.height; ++y) {
        uint8_t* row = image.bits.data() + static_cast<std::size_t>(y) * image.stride;
        for (int k = 1; k <= 4; ++k) {
            const uint8_t* below = row + static_cast<std::size_t>(k) * image.stride;
            for (int i = 0; i < image.stride; ++i) {
                row[i] &= below[i];
            }
        }
    }
}

struct PassResult {
    std::vector<BarcodeFound> found;
    int signedCount() const {
        int n = static_cast<int>(found.size());
        for (const auto& f : found) {
            if (!f.certain) {
                return -n;
            }
        }
        return n;
    }
};

int score(const PassResult& p) {
    int s = 0;
    for (const auto& f : p.found) {
        if (f.text.find('?') != std::string::npos) {
            s += 1;
        } else if (f.text.size() == 1) {
            s += 2;
        } else {
            s += 6;
        }
    }
    return s;
}

} // namespace

std::vector<BarcodeFound> scanImage(const BilevelImage& image, uint16_t flags, int wanted) {
    const auto sym = static_cast<Symbology>(flags & 0x1F);
    const bool verify = (flags & kVerifyCheck) != 0;
    const int minimum = (flags >> 8) & 0x7F;
    // One line every 1/60 inch of the page, whatever its resolution.
    const int step = std::max(1, image.dpi / 60) * image.rowStep;
    std::vector<LineRead> reads;
    std::vector<int> runs;
    std::vector<int> reversed;
    std::vector<uint8_t> majority(static_cast<std::size_t>(image.stride));
    const int r = image.rowStep;
    for (int y = 0; y < image.height; y += step) {
        const uint8_t* row = image.bits.data() + static_cast<std::size_t>(y) * image.stride;
        // Each line is read as it is, and as the majority of itself and the
        // scanned rows above and below it, which clears specks and ragged
        // edges.
        for (int pass = 0; pass < 2; ++pass) {
            const uint8_t* line = row;
            if (pass == 1) {
                if (y < r || y + r >= image.height) {
                    break;
                }
                const uint8_t* a = row - static_cast<std::ptrdiff_t>(r) * image.stride;
                const uint8_t* c = row + static_cast<std::ptrdiff_t>(r) * image.stride;
                for (int i = 0; i < image.stride; ++i) {
                    majority[static_cast<std::size_t>(i)] =
                        static_cast<uint8_t>((a[i] & row[i]) | (a[i] & c[i]) | (row[i] & c[i]));
                }
                line = majority.data();
            }
            const std::size_t before = reads.size();
            rowRuns(line, image.width, runs);
            readLine(sym, runs, y, false, image.width, reads);
            reversed.assign(runs.rbegin(), runs.rend());
            if (reversed.size() % 2 == 0) {
                reversed.insert(reversed.begin(), 0); // begin with white
            }
            readLine(sym, reversed, y, true, image.width, reads);
            if (pass == 0 && reads.size() > before) {
                // The line read as it is, unless every Code 128 read of it
                // fails its check: the majority may read it whole.
                bool fits = sym != Symbology::Code128;
                for (std::size_t k = before; k < reads.size() && !fits; ++k) {
                    fits = code128CheckFits(reads[k].values);
                }
                if (fits) {
                    break;
                }
            }
        }
    }
    std::vector<Cluster> clusters = clusterReads(sym, reads, 8 * step);
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.top < b.top; });
    std::vector<BarcodeFound> found;
    for (const Cluster& c : clusters) {
        if (static_cast<int>(found.size()) >= wanted) {
            break;
        }
        if (minimum > 0 && dataCharacters(sym, c.values) < minimum) {
            continue;
        }
        bool checkFailed = false;
        BarcodeFound f;
        // The check is verified also for a code read on one line only.
        f.text = textOf(sym, c.values, verify, checkFailed);
        f.certain = c.reads >= 2 && !checkFailed;
        f.left = c.left;
        f.right = c.right;
        f.top = c.top;
        f.bottom = c.bottom;
        found.push_back(std::move(f));
    }
    // Codes on one text line are given left to right.
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            const bool sameLine =
                found[j].top <= found[i].bottom && found[i].top <= found[j].bottom;
            if (sameLine && found[j].left < found[i].left) {
                std::swap(found[i], found[j]);
            }
        }
    }
    return found;
}

int16_t readBarcodes(int slot, uint8_t* request) {
    const ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    if (request == nullptr) {
        return rc::BadArgument;
    }
    const uint16_t flags = le::u16(request);
    const int wanted = std::clamp<int>(le::i16(request + 2), 1, kMaxResults);
    for (int i = 0; i < wanted; ++i) {
        std::memset(request + 4 + i * kResultBytes, 0, kResultBytes);
    }
    const int sym = flags & 0x1F;
    if (sym < 1 || sym > 4) {
        return 0;
    }

    // A colour or grey page is read through a bilevel copy; the slot itself
    // is never changed.
    int16_t copy = 0;
    if (page->BitsPerPixel != 1) {
        copy = bilevelCopy(slot);
        if (copy < 0) {
            return copy;
        }
        page = usedSlot(copy);
    }
    BilevelImage image;
    image.width = page->Width;
    image.height = page->Height;
    image.stride = (page->Width + 7) / 8;
    image.rowStep = hasDoubledRows(*page) ? 2 : 1;
    image.dpi = page->DpiY != 0 ? page->DpiY : (page->DpiX != 0 ? page->DpiX : 200);
    image.bits.resize(static_cast<std::size_t>(image.stride) * image.height);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(image.bits.data() + static_cast<std::size_t>(y) * image.stride,
                    slotRowFromTop(*page, y), static_cast<std::size_t>(image.stride));
    }
    const int dpiX = page->DpiX != 0 ? page->DpiX : image.dpi;
    if (copy > 0) {
        FreeImageSlot(copy, false);
        page = nullptr;
    }
    if (image.width % 8 != 0) {
        const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - image.width % 8));
        for (int y = 0; y < image.height; ++y) {
            image.bits[static_cast<std::size_t>(y) * image.stride + image.stride - 1] &= mask;
        }
    }
    if (flags & kVerticalWhitening) {
        whitenVertically(image);
    }

    PassResult a{scanImage(image, flags, wanted)};
    PassResult chosen = a;
    if ((flags & kRotatedPass) && static_cast<int>(a.found.size()) < wanted) {
        BilevelImage turned = transposed(image);
        if (flags & kVerticalWhitening) {
            whitenVertically(turned);
        }
        turned.dpi = dpiX;
        PassResult b{scanImage(turned, flags, wanted)};
        const int na = static_cast<int>(a.found.size());
        const int nb = static_cast<int>(b.found.size());
        if (nb == wanted || na == 0) {
            chosen = b;
        } else if (nb == 0) {
            chosen = a;
        } else if (na + nb <= wanted) {
            chosen = a;
            chosen.found.insert(chosen.found.end(), b.found.begin(), b.found.end());
        } else {
            chosen = score(a) < score(b) ? b : a;
        }
    }
    for (std::size_t i = 0; i < chosen.found.size() && static_cast<int>(i) < wanted; ++i) {
        uint8_t* r = request + 4 + i * kResultBytes;
        const std::string& t = chosen.found[i].text;
        std::memcpy(r, t.data(), t.size());
        le::put16(r + 80, static_cast<uint16_t>(t.size()));
    }
    return static_cast<int16_t>(chosen.signedCount());
}

} // namespace tvx::kvscan::barcode
