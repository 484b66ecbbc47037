// Turning to a page: a 300-dpi A4 Group 4 page (2,480 x 3,508) loaded and
// shown whole in a 1600 x 1000 window, so both sides paint a 707 x 1000
// picture of the same file. Ours sets the viewer's Filename; the peer is
// the usual way, libtiff's RGBA reader, a smooth QImage scale and a paint.
// Every iteration ends when the window has painted the new page: the
// events the turn left pending (deferred refreshes, paints, notices) are
// processed inside the iteration, and an iteration without a paint counts
// as an error. Both run offscreen in one process, three times each; the
// ratios of the medians, by real and by CPU time, are printed at the end.

#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"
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

#include <fstream>
#include <string>

namespace {

namespace sample = tvx::g4::sample;

constexpr int kDpi = 300;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

const std::string& pageFile() {
    static tvx::test::TempDir dir("bench-viewer");
    static const std::string path = [] {
        const sample::Bitmap page = sample::textPage(sample::a4Width(kDpi), sample::a4Height(kDpi));
        const std::vector<std::uint8_t> tiff = tvx::g4::libtiff::writeTiff(page);
        const std::string p = (dir / "page.tif").string();
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(tiff.data()),
                  static_cast<std::streamsize>(tiff.size()));
        return p;
    }();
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

void PageTurnOurs(benchmark::State& state) {
    KVView view;
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QApplication::processEvents();
    PaintCounter counter(view);
    const QString name = QString::fromStdString(pageFile());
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
// CPU time is the whole process's: QImage's smooth scaling spreads over
// worker threads, which a CPU time of the calling thread alone would miss.
BENCHMARK(PageTurnOurs)
    ->Name("PageTurn/ours")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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

void PageTurnLibtiffQImage(benchmark::State& state) {
    PictureWidget widget;
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(kViewWidth, kViewHeight);
    widget.show();
    QApplication::processEvents();
    PaintCounter counter(widget);
    const std::string& path = pageFile();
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
BENCHMARK(PageTurnLibtiffQImage)
    ->Name("PageTurn/libtiff_qimage")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    tvx::bench::MedianRuns runs(argc, argv);
    benchmark::Initialize(runs.argc(), runs.argv());
    tvx::bench::RatioReporter reporter("libtiff_qimage", tvx::bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(
        "Page turn, libtiff + QImage time / ours (goal: at least 8, ours under 10 ms)", true);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
