// The barcode reader side by side with zbar (loaded from libzbar at run
// time) on A4 pages holding one code among lines of text-like blocks: Code
// 39, Interleaved 2 of 5, Codabar and Code 128 at 200 and 300 dpi, 2 and 3
// pixels a module, placed clean and as simulated scans (skew up to 2
// degrees, blur, noise, threshold). The codes are made by an outside
// encoder, the zint command line (Debian package zint), so that both
// readers see symbols drawn by the same hand as real ones and not by our
// own generator; without zint the benchmark stops. Code 128 comes twice:
// data in one code set, and data whose runs of digits the encoder codes in
// set C between set B parts.
//
// First the Code 128 set of ZintCode128Set.h is read (600 symbols: digit
// runs of every length at the start, in the middle and at the end, set
// changes near the end, shifts, FNC1, FNC3, FNC4; 1-4 pixels a module,
// crisp and scanned with turn, blur, noise and specks), with read rate and
// wrong texts by kind for ours and both zbar setups; then each page set's
// read rates; then both readers are timed per page.
//
// The peers. Ours reads horizontal lines (codes turned a quarter only in
// its rotated pass, which is not asked for here). zbar_horizontal does
// exactly that work: zbar's image scanner with its vertical scan lines
// turned off (ZBAR_CFG_X_DENSITY 0, the spacing of the lines across x) and
// a horizontal line on every row (ZBAR_CFG_Y_DENSITY 1), one scanner kept
// for all pages as a program would. It is the strongest fair peer: every
// row is zbar's best read rate (a line every second row reads 81 % of the
// pages against 85 %, every third 79 %), and nothing in it is work ours
// does not do. zbar, its default setup (lines both ways on every row and
// column), is kept as a second line. The ratios are zbar's CPU time over
// ours for the same pages.

#include "bench/common/BenchSize.h"
#include "bench/common/RatioReporter.h"
#include "imaging/core/barcode/BarcodeReader.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/tests/BarcodeSymbols.h"
#include "imaging/core/tests/ZintCode128Set.h"
#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

// ---- zbar through its C interface --------------------------------------

struct Zbar {
    void* lib = nullptr;
    void* (*scannerCreate)() = nullptr;
    void (*scannerDestroy)(void*) = nullptr;
    int (*setConfig)(void*, int, int, int) = nullptr;
    void* (*imageCreate)() = nullptr;
    void (*imageDestroy)(void*) = nullptr;
    void (*setFormat)(void*, unsigned long) = nullptr;
    void (*setSize)(void*, unsigned, unsigned) = nullptr;
    void (*setData)(void*, const void*, unsigned long, void*) = nullptr;
    int (*scanImage)(void*, void*) = nullptr;
    const void* (*firstSymbol)(const void*) = nullptr;
    const void* (*nextSymbol)(const void*) = nullptr;
    const char* (*symbolData)(const void*) = nullptr;
    unsigned (*symbolLength)(const void*) = nullptr;

    bool load() {
        lib = dlopen("libzbar.so.0", RTLD_NOW);
        if (lib == nullptr) {
            return false;
        }
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        return get(scannerCreate, "zbar_image_scanner_create") &&
               get(scannerDestroy, "zbar_image_scanner_destroy") &&
               get(setConfig, "zbar_image_scanner_set_config") &&
               get(imageCreate, "zbar_image_create") && get(imageDestroy, "zbar_image_destroy") &&
               get(setFormat, "zbar_image_set_format") && get(setSize, "zbar_image_set_size") &&
               get(setData, "zbar_image_set_data") && get(scanImage, "zbar_scan_image") &&
               get(firstSymbol, "zbar_image_first_symbol") && get(nextSymbol, "zbar_symbol_next") &&
               get(symbolData, "zbar_symbol_get_data") &&
               get(symbolLength, "zbar_symbol_get_data_length");
    }
};

Zbar& zbar() {
    static Zbar z;
    static const bool loaded = z.load();
    if (!loaded) {
        std::fprintf(stderr, "bench_barcode: libzbar.so.0 not found\n");
        std::exit(1);
    }
    return z;
}

int zbarType(Symbology s) {
    switch (s) {
    case Symbology::Code39:
        return 39;
    case Symbology::Interleaved2of5:
        return 25;
    case Symbology::Codabar:
        return 38;
    case Symbology::Code128:
        return 128;
    }
    return 0;
}

// zbar's configuration numbers (zbar.h): the scan line densities, the
// spacing in pixels of the image scanner's vertical lines (X) and of its
// horizontal lines (Y); 0 turns that direction off.
constexpr int kZbarXDensity = 0x100;
constexpr int kZbarYDensity = 0x101;

// How zbar is set up: its defaults (lines both ways, every pixel), or
// only the horizontal lines that cross a code printed level, as ours reads.
enum class ZbarLines { Both, Horizontal };

// ---- Codes made by zint ----------------------------------------------------

int zintType(Symbology s) {
    switch (s) {
    case Symbology::Code39:
        return 8;
    case Symbology::Interleaved2of5:
        return 3;
    case Symbology::Codabar:
        return 18;
    case Symbology::Code128:
        return 20;
    }
    return 0;
}

[[noreturn]] void zintFailed(const std::string& why) {
    std::fprintf(stderr,
                 "bench_barcode: the codes are made with the zint command line "
                 "(Debian package zint: apt-get install zint).\n%s\n",
                 why.c_str());
    std::exit(1);
}

// The symbol as zint renders it, `px` pixels a module and `height` pixels
// high, without human-readable text or quiet zones, as 8-bit grey.
QImage zintSymbol(Symbology sym, const std::string& text, int px, int height) {
    // zint gives Codabar no start and stop characters of its own.
    const std::string data = sym == Symbology::Codabar ? "A" + text + "B" : text;
    // zint's raster output draws a module 2 pixels wide at scale 1 and
    // measures the height in modules.
    const QStringList args{
        QStringLiteral("--barcode=%1").arg(zintType(sym)),
        QStringLiteral("--data=%1").arg(QString::fromStdString(data)),
        QStringLiteral("--scale=%1").arg(px / 2.0),
        QStringLiteral("--height=%1").arg(height / px),
        QStringLiteral("--notext"),
        QStringLiteral("--noquietzones"),
        QStringLiteral("--filetype=PNG"),
        QStringLiteral("--direct"),
    };
    QProcess zint;
    zint.start(QStringLiteral("zint"), args);
    if (!zint.waitForStarted()) {
        zintFailed("zint could not be started: " + zint.errorString().toStdString());
    }
    if (!zint.waitForFinished(30000) || zint.exitStatus() != QProcess::NormalExit ||
        zint.exitCode() != 0) {
        zintFailed("zint failed on \"" + data +
                   "\": " + zint.readAllStandardError().trimmed().toStdString());
    }
    QImage image;
    if (!image.loadFromData(zint.readAllStandardOutput(), "PNG")) {
        zintFailed("zint's output for \"" + data + "\" is not a PNG image");
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    if (image.width() % px != 0) {
        zintFailed("zint drew \"" + data + "\" " + std::to_string(image.width()) +
                   " pixels wide, not whole modules of " + std::to_string(px) + " pixels");
    }
    return image;
}

bool symbolBlack(const QImage& image, int x, int y) {
    return image.constScanLine(y)[x] < 128;
}

// ---- Pages -----------------------------------------------------------------

struct Page {
    std::string text;          // what the code holds
    std::vector<uint8_t> grey; // 0 black, 255 white, for zbar
    std::vector<uint8_t> bits; // for ours: rows top first, 1 = black
    int stride = 0;
    int dpi = 0;
    int width = 0;
    int height = 0;
};

struct Set {
    Symbology sym;
    int dpi;
    int px;
    bool scanned;
    bool setChanges; // Code 128 data with runs of digits: the encoder switches sets
    std::vector<Page> pages;
    std::string name() const {
        static const char* names[] = {"", "code39", "i2of5", "codabar", "code128"};
        return std::string(names[static_cast<int>(sym)]) + (setChanges ? "BC" : "") + "_" +
               std::to_string(dpi) + "dpi_" + std::to_string(px) + "px_" +
               (scanned ? "scan" : "clean");
    }
};

// Code 128 data that an encoder codes in set B with set C for its runs of
// digits: letters, four to eight digits, letters, and digits again.
std::string setChangeText(std::mt19937& rng) {
    auto pick = [&](const char* alphabet, int n) {
        std::string s;
        const int len = static_cast<int>(std::strlen(alphabet));
        for (int i = 0; i < n; ++i) {
            s.push_back(alphabet[rng() % static_cast<unsigned>(len)]);
        }
        return s;
    };
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+/";
    const char* digits = "0123456789";
    return pick(letters, 1 + static_cast<int>(rng() % 3)) +
           pick(digits, 4 + static_cast<int>(rng() % 5)) +
           pick(letters, 1 + static_cast<int>(rng() % 2)) +
           pick(digits, 4 + 2 * static_cast<int>(rng() % 2));
}

std::string randomText(Symbology sym, std::mt19937& rng) {
    auto pick = [&](const char* alphabet, int n) {
        std::string s;
        const int len = static_cast<int>(std::strlen(alphabet));
        for (int i = 0; i < n; ++i) {
            s.push_back(alphabet[rng() % static_cast<unsigned>(len)]);
        }
        return s;
    };
    switch (sym) {
    case Symbology::Code39:
        return pick("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. ", 8);
    case Symbology::Interleaved2of5:
        return pick("0123456789", 10);
    case Symbology::Codabar:
        return pick("0123456789-$", 8);
    case Symbology::Code128:
        return pick("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+/", 10);
    }
    return {};
}

void drawTextBlocks(TestPage& page, int dpi, int avoidTop, int avoidBottom, std::mt19937& rng) {
    // Lines of word-like blocks, 1/6 inch apart, letters 1/12 inch high.
    const int lineStep = dpi / 6;
    const int letter = dpi / 12;
    for (int y = dpi / 2; y + letter < page.height - dpi / 2; y += lineStep) {
        if (y + letter >= avoidTop && y <= avoidBottom) {
            continue;
        }
        int x = dpi / 2;
        while (x < page.width - dpi / 2) {
            const int word = letter * static_cast<int>(2 + rng() % 8) / 2;
            for (int dy = 0; dy < letter; ++dy) {
                for (int dx = 0; dx < word && x + dx < page.width - dpi / 2; ++dx) {
                    // Letters: thin strokes with gaps.
                    if ((dx % (letter / 2 + 1)) < 2 || dy == 0 || dy == letter - 1) {
                        page.set(x + dx, y + dy);
                    }
                }
            }
            x += word + letter / 2;
        }
    }
}

Set makeSet(Symbology sym, int dpi, int px, bool scanned, bool setChanges, int pages,
            uint32_t seed) {
    Set set{sym, dpi, px, scanned, setChanges, {}};
    std::mt19937 rng(seed);
    const int w = dpi * 827 / 100;  // 8.27 inches
    const int h = dpi * 1169 / 100; // 11.69 inches
    for (int i = 0; i < pages; ++i) {
        Page p;
        p.text = setChanges ? setChangeText(rng) : randomText(sym, rng);
        TestPage page(w, h);
        const QImage code = zintSymbol(sym, p.text, px, dpi / 2);
        const int codeHeight = code.height();
        const int x = dpi + static_cast<int>(rng() % static_cast<unsigned>(dpi * 2));
        const int y = dpi + static_cast<int>(rng() % static_cast<unsigned>(h - 3 * dpi));
        drawTextBlocks(page, dpi, y - dpi / 4, y + codeHeight + dpi / 4, rng);
        if (scanned) {
            ScanDefects d;
            d.angleDegrees = (static_cast<int>(rng() % 401) - 200) / 100.0; // -2 .. +2
            d.blur = 1;
            d.noise = 25;
            d.threshold = 110 + static_cast<int>(rng() % 40);
            d.seed = rng();
            drawScannedCode(page, code.width(), codeHeight, x, y, d, [&](double u, double v) {
                return symbolBlack(code, static_cast<int>(u), static_cast<int>(v));
            });
            // Scattered specks over the page.
            for (int k = 0; k < w * h / 4000; ++k) {
                page.set(static_cast<int>(rng() % static_cast<unsigned>(w)),
                         static_cast<int>(rng() % static_cast<unsigned>(h)));
            }
        } else {
            for (int dy = 0; dy < code.height(); ++dy) {
                for (int dx = 0; dx < code.width(); ++dx) {
                    if (symbolBlack(code, dx, dy)) {
                        page.set(x + dx, y + dy);
                    }
                }
            }
        }
        p.width = w;
        p.height = h;
        p.grey.resize(static_cast<std::size_t>(w) * h);
        for (int yy = 0; yy < h; ++yy) {
            for (int xx = 0; xx < w; ++xx) {
                p.grey[static_cast<std::size_t>(yy) * w + xx] = page.get(xx, yy) ? 0 : 255;
            }
        }
        p.bits = page.bits;
        p.stride = page.stride;
        p.dpi = dpi;
        set.pages.push_back(std::move(p));
    }
    return set;
}

// ---- Reading -----------------------------------------------------------------

// The page goes into a slot as a scanning client would put it there; the
// slot is freed again (32 slots hold far fewer pages than a run needs).
std::string readOurs(const Set& set, const Page& p, int16_t* count = nullptr) {
    const int16_t slot = KVCreateImage(nullptr, p.width, p.height, p.dpi, p.dpi, nullptr, 0);
    if (slot <= 0) {
        std::abort();
    }
    const ImageSlot& s = *usedSlot(slot);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(slotRowFromTop(s, y), p.bits.data() + static_cast<std::size_t>(y) * p.stride,
                    static_cast<std::size_t>(p.stride));
    }
    std::array<uint8_t, barcode::kRequestBytes> req{};
    tvx::le::put16(req.data(), static_cast<uint16_t>(static_cast<int>(set.sym) |
                                                     (set.sym == Symbology::Code128 ? 0x20 : 0)));
    tvx::le::put16(req.data() + 2, 1);
    const int16_t n = KVImage2Barcode(slot, req.data());
    KVUnloadImage(slot);
    if (count != nullptr) {
        *count = n;
    }
    if (n == 0 || n < -5 || n > 5) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(req.data() + 4),
                       tvx::le::u16(req.data() + 84));
}

// One image scanner for each symbology and setup, made once, as a program
// reading many pages keeps it.
void* zbarScanner(Symbology sym, ZbarLines lines) {
    static std::map<std::pair<int, int>, void*> scanners;
    void*& scanner = scanners[{static_cast<int>(sym), static_cast<int>(lines)}];
    if (scanner == nullptr) {
        Zbar& z = zbar();
        scanner = z.scannerCreate();
        z.setConfig(scanner, 0, 0, 0); // everything off
        z.setConfig(scanner, zbarType(sym), 0, 1);
        if (lines == ZbarLines::Horizontal) {
            z.setConfig(scanner, 0, kZbarXDensity, 0);
            z.setConfig(scanner, 0, kZbarYDensity, 1);
        }
    }
    return scanner;
}

// The text of the first code zbar finds in an 8-bit grey picture, its
// length as zbar gives it (a NUL may be data).
std::string readZbar(Symbology sym, const uint8_t* grey, int width, int height, ZbarLines lines) {
    Zbar& z = zbar();
    void* scanner = zbarScanner(sym, lines);
    void* image = z.imageCreate();
    z.setFormat(image, 'Y' | ('8' << 8) | ('0' << 16) | (static_cast<unsigned long>('0') << 24));
    z.setSize(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    z.setData(image, grey, static_cast<unsigned long>(width) * static_cast<unsigned long>(height),
              nullptr);
    std::string text;
    if (z.scanImage(scanner, image) > 0) {
        const void* symbol = z.firstSymbol(image);
        if (symbol != nullptr) {
            text.assign(z.symbolData(symbol), z.symbolLength(symbol));
        }
    }
    z.imageDestroy(image);
    // zbar gives Codabar with its start and stop characters.
    if (sym == Symbology::Codabar && text.size() >= 2) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

std::string readZbar(const Set& set, const Page& p, ZbarLines lines) {
    return readZbar(set.sym, p.grey.data(), p.width, p.height, lines);
}

std::vector<Set>& sets() {
    static std::vector<Set> all;
    return all;
}

enum class Reader { Ours, Zbar, ZbarHorizontal };

std::string readWith(Reader reader, const Set& set, const Page& p, int16_t* count = nullptr) {
    switch (reader) {
    case Reader::Ours:
        return readOurs(set, p, count);
    case Reader::Zbar:
        return readZbar(set, p, ZbarLines::Both);
    case Reader::ZbarHorizontal:
        return readZbar(set, p, ZbarLines::Horizontal);
    }
    return {};
}

void timeReader(benchmark::State& state, Symbology sym, int dpi, Reader reader) {
    std::vector<const Set*> group;
    for (const Set& s : sets()) {
        if (s.sym == sym && s.dpi == dpi) {
            group.push_back(&s);
        }
    }
    std::size_t pages = 0;
    for (auto _ : state) {
        for (const Set* s : group) {
            for (const Page& p : s->pages) {
                benchmark::DoNotOptimize(readWith(reader, *s, p));
                ++pages;
            }
        }
    }
    state.counters["pages"] =
        static_cast<double>(pages) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// Bytes outside printable ASCII shown as <hex>, for the list of wrong reads.
std::string visible(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// The Code 128 set made by zint (digit runs of every length, set changes
// near the end, shifts, FNC1, FNC3, FNC4; 1-4 pixels a module; crisp and
// scanned), read by ours and both zbar setups: read rate and wrong texts
// by kind of data.
void readZintSet(int count) {
    using tvx::kvscan::test::ZintSample;
    const std::vector<ZintSample> set =
        tvx::kvscan::test::zintCode128Set(tvx::kvscan::test::kZintSetSeed, count);
    struct Tally {
        int n = 0;
        std::array<int, 3> right{};
        std::array<int, 3> wrong{};
        int oursWrongFlagged = 0; // of ours' wrong texts, those the count marks uncertain
        int oursWrongWhereZbarRight = 0;
    };
    std::map<std::string, Tally> byKind;
    Tally all;
    const bool verbose = std::getenv("TVX_BENCH_VERBOSE") != nullptr;
    for (const ZintSample& s : set) {
        if (s.modules.empty()) {
            zintFailed("zint refused \"" + visible(s.args.back()) + "\"");
        }
        const TestPage page = tvx::kvscan::test::drawZintSample(s);
        Page p;
        p.text = s.text;
        p.width = page.width;
        p.height = page.height;
        p.stride = page.stride;
        p.dpi = s.dpi;
        p.bits = page.bits;
        p.grey.resize(static_cast<std::size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                p.grey[static_cast<std::size_t>(y) * p.width + x] = page.get(x, y) ? 0 : 255;
            }
        }
        const Set code128{Symbology::Code128, s.dpi, s.px, s.scanned, true, {}};
        std::array<std::string, 3> read;
        int16_t count16 = 0;
        read[0] = readWith(Reader::Ours, code128, p, &count16);
        read[1] = readWith(Reader::Zbar, code128, p);
        read[2] = readWith(Reader::ZbarHorizontal, code128, p);
        for (Tally* t : {&byKind[s.kind], &all}) {
            ++t->n;
            for (std::size_t r = 0; r < 3; ++r) {
                t->right[r] += read[r] == s.text ? 1 : 0;
                t->wrong[r] += !read[r].empty() && read[r] != s.text ? 1 : 0;
            }
            t->oursWrongFlagged += !read[0].empty() && read[0] != s.text && count16 < 0 ? 1 : 0;
            t->oursWrongWhereZbarRight +=
                read[0] != s.text && (read[1] == s.text || read[2] == s.text) ? 1 : 0;
        }
        if (verbose && (read[0] != s.text || read[1] != s.text)) {
            std::fprintf(stderr,
                         "%s, %d px, %d dpi, %s: \"%s\" read as ours \"%s\" (%d), zbar \"%s\"\n",
                         s.kind.c_str(), s.px, s.dpi, s.scanned ? "scanned" : "crisp",
                         visible(s.text).c_str(), visible(read[0]).c_str(), count16,
                         visible(read[1]).c_str());
        }
    }
    std::printf("Code 128 made by zint, %d symbols (seed %u): read rate and wrong texts\n", count,
                tvx::kvscan::test::kZintSetSeed);
    std::printf("  %-30s %5s %8s %6s %8s %8s %6s %8s %6s %s\n", "kind", "n", "ours", "wrong",
                "flagged", "zbar", "wrong", "zbar_h", "wrong", "ours missed, zbar right");
    auto line = [](const std::string& name, const Tally& t) {
        std::printf("  %-30s %5d %7.1f%% %6d %8d %7.1f%% %6d %7.1f%% %6d %d\n", name.c_str(), t.n,
                    100.0 * t.right[0] / t.n, t.wrong[0], t.oursWrongFlagged,
                    100.0 * t.right[1] / t.n, t.wrong[1], 100.0 * t.right[2] / t.n, t.wrong[2],
                    t.oursWrongWhereZbarRight);
    };
    for (const auto& [kind, t] : byKind) {
        line(kind, t);
    }
    line("all", all);
    std::printf("  (flagged: of ours' wrong texts, those answered with a negative count, as a "
                "code that failed its check is; zbar_h: zbar with horizontal scan lines only; "
                "zbar leaves FNC4 out, so it reads Latin-1 letters 128 too low)\n\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv); // for running zint
    // A smoke run (CI) reads one page a set and a few zint symbols.
    const bool smoke = tvx::bench::smokeRun();
    const int pagesPerSet = smoke ? 1 : 6;
    readZintSet(smoke ? 16 : 600);
    uint32_t seed = 1;
    for (Symbology sym :
         {Symbology::Code39, Symbology::Interleaved2of5, Symbology::Codabar, Symbology::Code128}) {
        for (bool setChanges : {false, true}) {
            if (setChanges && sym != Symbology::Code128) {
                continue;
            }
            for (int dpi : {200, 300}) {
                for (int px : {2, 3}) {
                    for (bool scanned : {false, true}) {
                        sets().push_back(
                            makeSet(sym, dpi, px, scanned, setChanges, pagesPerSet, seed++));
                    }
                }
            }
        }
    }
    std::printf("Read rates (%d A4 pages a set; wrong = a different text returned; zbar_h = "
                "zbar with horizontal scan lines only)\n",
                pagesPerSet);
    std::printf("  %-28s %8s %8s %8s %8s %8s %8s\n", "set", "ours", "zbar", "zbar_h", "wrong",
                "wrong", "wrong");
    std::array<int, 3> total{};
    std::array<double, 3> ms{};
    int pagesTotal = 0;
    int below = 0;
    for (const Set& s : sets()) {
        std::array<int, 3> right{};
        std::array<int, 3> wrong{};
        for (const Page& p : s.pages) {
            for (std::size_t r = 0; r < 3; ++r) {
                const auto t0 = std::chrono::steady_clock::now();
                int16_t count = 0;
                const std::string text = readWith(static_cast<Reader>(r), s, p, &count);
                ms[r] +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                right[r] += text == p.text ? 1 : 0;
                wrong[r] += !text.empty() && text != p.text ? 1 : 0;
                if (r == 0 && !text.empty() && text != p.text &&
                    std::getenv("TVX_BENCH_VERBOSE") != nullptr) {
                    std::fprintf(stderr, "%s: ours read \"%s\" (count %d) for \"%s\"\n",
                                 s.name().c_str(), text.c_str(), count, p.text.c_str());
                }
            }
        }
        const int n = static_cast<int>(s.pages.size());
        std::printf("  %-28s %7.0f%% %7.0f%% %7.0f%% %8d %8d %8d\n", s.name().c_str(),
                    100.0 * right[0] / n, 100.0 * right[1] / n, 100.0 * right[2] / n, wrong[0],
                    wrong[1], wrong[2]);
        for (std::size_t r = 0; r < 3; ++r) {
            total[r] += right[r];
        }
        pagesTotal += n;
        below += right[0] < std::max(right[1], right[2]) ? 1 : 0;
    }
    std::printf("  %-28s %7.1f%% %7.1f%% %7.1f%%   sets where ours reads fewer: %d\n", "all",
                100.0 * total[0] / pagesTotal, 100.0 * total[1] / pagesTotal,
                100.0 * total[2] / pagesTotal, below);
    std::printf("  time a page: ours %.1f ms, zbar %.1f ms, zbar_h %.1f ms (goal: ours under 100 "
                "ms)\n\n",
                ms[0] / pagesTotal, ms[1] / pagesTotal, ms[2] / pagesTotal);
    std::fflush(stdout);

    for (Symbology sym :
         {Symbology::Code39, Symbology::Interleaved2of5, Symbology::Codabar, Symbology::Code128}) {
        static const char* names[] = {"", "code39", "i2of5", "codabar", "code128"};
        for (int dpi : {200, 300}) {
            const std::string tag =
                std::string(names[static_cast<int>(sym)]) + "_" + std::to_string(dpi) + "dpi";
            for (auto [suffix, reader] : {std::pair{"/ours", Reader::Ours},
                                          std::pair{"/zbar_horizontal", Reader::ZbarHorizontal},
                                          std::pair{"/zbar", Reader::Zbar}}) {
                benchmark::RegisterBenchmark((tag + suffix).c_str(), timeReader, sym, dpi, reader)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter(std::vector<std::string>{"zbar_horizontal", "zbar"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(
        "zbar CPU time / our CPU time for the same pages (goal: at least 2 against "
        "zbar_horizontal; ours under 100 ms an A4 page)");
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
