// Turning to a page: a 300-dpi A4 Group 4 page (2,480 x 3,508) loaded and
// shown whole in a 1600 x 1000 window, so every side paints a 707 x 1000
// picture of the same file: a text page, a dithered photograph and a
// halftoned one (the photo page). Ours sets the viewer's Filename.
//
// The peer, libtiff_box, is what a viewer built on libtiff would do for
// exactly this work, the way a careful engineer writes it: libtiff decodes
// the strips to 1 bit (its Group 4 decoder, nothing expanded to colour), a
// box filter takes each picture pixel's cell of the page straight to one
// of 256 greys, counting black pixels a byte of the page at a time through
// a table (white bytes skipped eight at a time) and dividing by a
// reciprocal, into the 32-bit picture the window paints; then the same
// paint. Nothing in it does more than the viewer does, so it is the
// strongest fair peer we know. libtiff_qimage, the usual shortcut
// (libtiff's RGBA reader, 35 MB of colour, and a smooth QImage scale of 8.7
// million pixels), is kept as a second line: it shows what the plain way
// costs, not what a fair one does. decode_only times each side's decoding
// alone (our loader filling a slot, libtiff's strips): the part of a turn
// that no display work shortens, and so the most a turn's ratio can be.
//
// Every iteration ends when the window has painted the new page: the
// events the turn left pending (deferred refreshes, paints, notices) are
// processed inside the iteration, and an iteration without a paint counts
// as an error. All run offscreen in one process, three times each; the
// ratios of the medians, by real and by CPU time, are printed at the end.

#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"
#include "imaging/core/load/LoadImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/KVView.h"
#include "testsupport/TempDir.h"

#include "bench/common/MedianRuns.h"
#include "bench/common/RatioReporter.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace sample = tvx::g4::sample;

constexpr int kDpi = 300;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

enum class Kind { Text, Dithered, Photo };

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Text:
        return "text";
    case Kind::Dithered:
        return "dithered";
    case Kind::Photo:
        return "photo";
    }
    return "";
}

const std::string& pageFile(Kind kind) {
    static tvx::test::TempDir dir("bench-viewer");
    static std::map<Kind, std::string> paths;
    std::string& path = paths[kind];
    if (path.empty()) {
        const int w = sample::a4Width(kDpi);
        const int h = sample::a4Height(kDpi);
        const sample::Bitmap page = kind == Kind::Text       ? sample::textPage(w, h)
                                    : kind == Kind::Dithered ? sample::ditheredPage(w, h)
                                                             : sample::halftonePage(w, h);
        const std::vector<std::uint8_t> tiff = tvx::g4::libtiff::writeTiff(page);
        path = (dir / (std::string(kindName(kind)) + ".tif")).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(tiff.data()),
                  static_cast<std::streamsize>(tiff.size()));
    }
    return path;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Lets the window do what the turn left pending, and checks that it
// painted.
bool settle(PaintCounter& counter) {
    const int before = counter.paints;
    QApplication::processEvents();
    return counter.paints > before;
}

void PageTurnOurs(benchmark::State& state, Kind kind) {
    KVView view;
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QApplication::processEvents();
    PaintCounter counter(view);
    const QString name = QString::fromStdString(pageFile(kind));
    for (auto _ : state) {
        view.setFilename(name);
        if (!settle(counter)) {
            state.SkipWithError("the viewer did not paint the page");
            break;
        }
    }
    if (view.hBmp() <= 0) {
        state.SkipWithError("the page did not load");
    }
    state.counters["shown_width"] = view.ImageWidth();
    state.counters["shown_height"] = view.ImageHeight();
}

class PictureWidget : public QWidget {
  public:
    QImage picture;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.drawImage(0, 0, picture);
    }
};

// libtiff decodes the page to 1 bit; a box filter turns it into the
// picture at the fitted size, 256 greys; the window paints it.
class BoxFilter {
  public:
    BoxFilter(int pageWidth, int pageHeight, int width, int height)
        : pageWidth_(pageWidth), pageBytes_((pageWidth + 7) / 8), width_(width), height_(height),
          counts_(static_cast<std::size_t>(pageBytes_) * 8 + 8), spread_(256) {
        for (int c = 0; c <= width; ++c) {
            columns_.push_back(static_cast<int>(static_cast<int64_t>(c) * pageWidth / width));
        }
        for (int r = 0; r <= height; ++r) {
            rows_.push_back(static_cast<int>(static_cast<int64_t>(r) * pageHeight / height));
        }
        // A byte of the page spread to eight counters, one a pixel.
        for (int b = 0; b < 256; ++b) {
            uint64_t lanes = 0;
            for (int k = 0; k < 8; ++k) {
                if (b & (0x80 >> k)) {
                    lanes |= uint64_t{1} << (8 * k);
                }
            }
            spread_[static_cast<std::size_t>(b)] = lanes;
        }
        // 255 * black / area as a multiply and a shift.
        const int maxArea = (pageWidth / width + 2) * (pageHeight / height + 2);
        for (int area = 0; area <= maxArea; ++area) {
            reciprocal_.push_back(area == 0 ? 0 : (255u << 16) / static_cast<uint32_t>(area));
        }
    }

    // `page`: rows of 1 bit, 1 = black; `out`: the picture, 32-bit pixels.
    void reduce(const uint8_t* page, QImage& out) {
        uint8_t* counts = counts_.data();
        for (int r = 0; r < height_; ++r) {
            std::fill(counts_.begin(), counts_.end(), 0);
            for (int y = rows_[static_cast<std::size_t>(r)];
                 y < rows_[static_cast<std::size_t>(r) + 1]; ++y) {
                const uint8_t* row = page + static_cast<std::size_t>(y) * pageBytes_;
                int i = 0;
                for (; i + 8 <= pageBytes_; i += 8) {
                    uint64_t word;
                    std::memcpy(&word, row + i, 8);
                    if (word == 0) {
                        continue; // 64 white pixels
                    }
                    for (int k = 0; k < 8; ++k) {
                        addByte(counts + 8 * (i + k), row[i + k]);
                    }
                }
                for (; i < pageBytes_; ++i) {
                    addByte(counts + 8 * i, row[i]);
                }
            }
            const int cellRows =
                rows_[static_cast<std::size_t>(r) + 1] - rows_[static_cast<std::size_t>(r)];
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(r));
            for (int c = 0; c < width_; ++c) {
                const int x0 = columns_[static_cast<std::size_t>(c)];
                const int x1 = columns_[static_cast<std::size_t>(c) + 1];
                uint32_t black = 0;
                for (int x = x0; x < x1; ++x) {
                    black += counts[x];
                }
                const uint32_t area = static_cast<uint32_t>((x1 - x0) * cellRows);
                const uint32_t grey = 255 - ((black * reciprocal_[area]) >> 16);
                line[c] = 0xFF000000u | grey << 16 | grey << 8 | grey;
            }
        }
    }

  private:
    void addByte(uint8_t* counts, uint8_t b) const {
        if (b == 0) {
            return;
        }
        uint64_t lanes;
        std::memcpy(&lanes, counts, 8);
        lanes += spread_[b];
        std::memcpy(counts, &lanes, 8);
    }

    int pageWidth_;
    int pageBytes_;
    int width_;
    int height_;
    std::vector<uint8_t> counts_; // black pixels per page column over the cell's rows
    std::vector<uint64_t> spread_;
    std::vector<uint32_t> reciprocal_;
    std::vector<int> columns_;
    std::vector<int> rows_;
};

// libtiff's decoding of the page's strips to 1 bit, 1 = black.
bool decodeWithLibtiff(const std::string& path, std::vector<uint8_t>& page, uint32_t& w,
                       uint32_t& h) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) {
        return false;
    }
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const std::size_t size = static_cast<std::size_t>((w + 7) / 8) * h;
    page.resize(size);
    std::size_t at = 0;
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tif) && at < size; ++strip) {
        const tmsize_t n =
            TIFFReadEncodedStrip(tif, strip, page.data() + at, static_cast<tmsize_t>(size - at));
        if (n < 0) {
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    TIFFClose(tif);
    if (photometric == PHOTOMETRIC_MINISBLACK) {
        for (uint8_t& b : page) {
            b = static_cast<uint8_t>(~b);
        }
    }
    return at == size;
}

void PageTurnLibtiffBox(benchmark::State& state, Kind kind) {
    PictureWidget widget;
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(kViewWidth, kViewHeight);
    widget.show();
    QApplication::processEvents();
    PaintCounter counter(widget);
    const std::string& path = pageFile(kind);
    std::vector<uint8_t> page;
    for (auto _ : state) {
        uint32_t w = 0;
        uint32_t h = 0;
        if (!decodeWithLibtiff(path, page, w, h)) {
            state.SkipWithError("libtiff did not read the page");
            break;
        }
        // The page fitted into the window, its shape kept.
        const double fit =
            std::min(static_cast<double>(kViewWidth) / w, static_cast<double>(kViewHeight) / h);
        const int pw = std::max(1, static_cast<int>(w * fit));
        const int ph = std::max(1, static_cast<int>(h * fit));
        if (widget.picture.width() != pw || widget.picture.height() != ph) {
            widget.picture = QImage(pw, ph, QImage::Format_RGB32);
        }
        BoxFilter box(static_cast<int>(w), static_cast<int>(h), pw, ph);
        box.reduce(page.data(), widget.picture);
        widget.update();
        if (!settle(counter)) {
            state.SkipWithError("the window did not paint the page");
            break;
        }
    }
    state.counters["shown_width"] = widget.picture.width();
    state.counters["shown_height"] = widget.picture.height();
}

void PageTurnLibtiffQImage(benchmark::State& state, Kind kind) {
    PictureWidget widget;
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(kViewWidth, kViewHeight);
    widget.show();
    QApplication::processEvents();
    PaintCounter counter(widget);
    const std::string& path = pageFile(kind);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        uint32_t w = 0;
        uint32_t h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        QImage page(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGBA8888);
        TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(page.bits()),
                                  ORIENTATION_TOPLEFT, 0);
        TIFFClose(tif);
        widget.picture =
            page.scaled(kViewWidth, kViewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        widget.update();
        if (!settle(counter)) {
            state.SkipWithError("the window did not paint the page");
            break;
        }
    }
    state.counters["shown_width"] = widget.picture.width();
    state.counters["shown_height"] = widget.picture.height();
}
// The decoding alone, each side's part of a turn that no display work can
// shorten: our loader putting the page into a slot, and libtiff's strips as
// the peer reads them.
void DecodeOurs(benchmark::State& state, Kind kind) {
    const std::string& path = pageFile(kind);
    for (auto _ : state) {
        const int16_t slot = tvx::kvscan::load::loadImage(nullptr, path.c_str(), 1);
        if (slot <= 0) {
            state.SkipWithError("the page did not load");
            break;
        }
        tvx::kvscan::FreeImageSlot(slot, false);
    }
}

void DecodeLibtiff(benchmark::State& state, Kind kind) {
    const std::string& path = pageFile(kind);
    std::vector<uint8_t> page;
    for (auto _ : state) {
        uint32_t w = 0;
        uint32_t h = 0;
        if (!decodeWithLibtiff(path, page, w, h)) {
            state.SkipWithError("libtiff did not read the page");
            break;
        }
        benchmark::DoNotOptimize(page.data());
    }
}

// CPU time is the whole process's: QImage's smooth scaling spreads over
// worker threads, which a CPU time of the calling thread alone would miss.
void registerPageTurns() {
    for (Kind kind : {Kind::Text, Kind::Dithered, Kind::Photo}) {
        const std::string base = std::string("PageTurn/") + kindName(kind) + "/";
        for (auto [side, fn] :
             {std::pair{"ours", &PageTurnOurs}, std::pair{"libtiff_box", &PageTurnLibtiffBox},
              std::pair{"libtiff_qimage", &PageTurnLibtiffQImage}}) {
            benchmark::RegisterBenchmark((base + side).c_str(), fn, kind)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
        for (auto [side, fn] : {std::pair{"decode_only/ours", &DecodeOurs},
                                std::pair{"decode_only/libtiff_box", &DecodeLibtiff}}) {
            benchmark::RegisterBenchmark((base + side).c_str(), fn, kind)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    registerPageTurns();
    tvx::bench::MedianRuns runs(argc, argv);
    benchmark::Initialize(runs.argc(), runs.argv());
    tvx::bench::RatioReporter reporter(std::vector<std::string>{"libtiff_box", "libtiff_qimage"},
                                       tvx::bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("Page turn, the peer's time / ours (goal: at least 3 against libtiff_box, "
                         "ours under 5 ms)",
                         true);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
