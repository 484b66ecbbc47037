// Turning to a page: a 300-dpi A4 Group 4 page loaded and painted fitted
// into a 1600 x 1000 viewer. Ours loads it into a slot and paints the
// display slot the scaler fills; the peer is the usual way, libtiff's RGBA
// reader, a smooth QImage scale and a paint. Both run offscreen in one
// process; the ratio is printed at the end.

#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"
#include "imaging/include/KVView.h"
#include "testsupport/TempDir.h"

#include "bench/common/RatioReporter.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

namespace sample = tvx::g4::sample;

constexpr int kDpi = 300;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

const std::string& pageFile() {
    static tvx::test::TempDir dir("bench-viewer");
    static const std::string path = [] {
        const sample::Bitmap page = sample::textPage(2480, 3508);
        const std::vector<std::uint8_t> tiff = tvx::g4::libtiff::writeTiff(page);
        const std::string p = (dir / "page.tif").string();
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(tiff.data()),
                  static_cast<std::streamsize>(tiff.size()));
        return p;
    }();
    return path;
}

void PageTurnOurs(benchmark::State& state) {
    KVView view;
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QApplication::processEvents();
    const QString name = QString::fromStdString(pageFile());
    for (auto _ : state) {
        view.setFilename(name);
        view.repaint();
    }
    if (view.hBmp() <= 0) {
        state.SkipWithError("the page did not load");
    }
    (void)kDpi;
}
BENCHMARK(PageTurnOurs)->Name("PageTurn/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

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
    widget.resize(kViewWidth, kViewHeight);
    widget.show();
    QApplication::processEvents();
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
        widget.repaint();
    }
}
BENCHMARK(PageTurnLibtiffQImage)
    ->Name("PageTurn/libtiff_qimage")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter("libtiff_qimage", tvx::bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("Page turn (libtiff + QImage time / ours):");
    benchmark::Shutdown();
    return 0;
}
