// The imaging core against what a user would otherwise reach for: the
// thumbnail and the display reduction of a 300-dpi A4 page against
// QImage::scaled (smooth) from a mono image, and a quarter turn against
// QImage::transformed. The ratios are printed at the end.

#include "bench/common/RatioReporter.h"
#include "imaging/core/display/RenderMinipic.h"
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"

#include <QImage>
#include <QTransform>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

using namespace tvx::kvscan;

namespace {

constexpr int kWidth = 2480; // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr int kDisplayWidth = 620; // a quarter of the page
// Both sides divide by four without remainder (2480 / 4 = 620, 3508 / 4 = 877), so the page keeps
// its proportions.
constexpr int kDisplayHeight = 877;

// A page of text lines: short dark strokes on white, margins left free.
std::vector<std::vector<uint8_t>> textPage() {
    // The fixed seed gives the same page in every run, which keeps timings comparable between
    // runs.
    std::mt19937 random(42);
    // 2480 pixels take 310 bytes. The rows carry no padding, so code that copies them must go row
    // by row wherever the target's rows are longer.
    const int rowBytes = (kWidth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(
        kHeight, std::vector<uint8_t>(static_cast<std::size_t>(rowBytes)));
    // Lines are 40 pixels high with a gap of 20. The loop bounds also keep the writes inside the
    // page: x stays below 2180 and a stroke adds at most 21.
    for (int line = 300; line + 40 < kHeight - 300; line += 60) {
        for (int x = 300; x < kWidth - 300; x += 28) {
            if (random() % 7 == 0) {
                continue; // a space between words
            }
            for (int y = line; y < line + 40; ++y) {
                for (int k = 0; k < 22; ++k) {
                    if (random() % 3 == 0) {
                        // The leftmost pixel is the highest bit, and a set bit is dark. Pixel 301,
                        // for example, is byte 37, bit 0x80 >> 5 = 0x04.
                        rows[y][(x + k) / 8] |= static_cast<uint8_t>(0x80 >> ((x + k) % 8));
                    }
                }
            }
        }
    }
    return rows;
}

// Built on the first call and then shared, so both sides work on identical pixels. The benchmarks
// reach it through their set-up, before the timed loop.
const std::vector<std::vector<uint8_t>>& page() {
    static const auto rows = textPage();
    return rows;
}

// The caller owns the returned slot and must give it back with KVUnloadImage, as each benchmark
// does after its loop.
int16_t pageSlot() {
    int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 300, 300, nullptr, 0);
    const ImageSlot& s = *usedSlot(slot);
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(slotRowFromTop(s, y), page()[y].data(), page()[y].size());
    }
    return slot;
}

QImage monoImage() {
    QImage image(kWidth, kHeight, QImage::Format_Mono);
    // The page uses 1 for dark, so index 0 has to be white and index 1 black.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < kHeight; ++y) {
        // QImage pads each scan line to four bytes, here 312 for the 310 in use. One copy of the
        // whole page would shift every row after the first.
        std::memcpy(image.scanLine(y), page()[y].data(), page()[y].size());
    }
    return image;
}

void minipicOurs(benchmark::State& state) {
    int16_t slot = pageSlot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderMinipic(slot));
    }
    KVUnloadImage(slot);
}

void minipicQImage(benchmark::State& state) {
    QImage image = monoImage();
    for (auto _ : state) {
        // The box is filled exactly despite KeepAspectRatio: 159 * 2480 / 3508 is 112 in whole
        // pixels.
        QImage thumb = image.scaled(112, 159, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(thumb.constBits());
    }
}

void displayOurs(benchmark::State& state) {
    int16_t slot = pageSlot();
    int16_t display = AllocGraySlot(kDisplayWidth, kDisplayHeight, 8, slot, 0);
    // The zoomed size equals the region requested in the loop, so each call covers the whole page
    // at 620 by 877.
    usedSlot(display)->ZoomedWidth = kDisplayWidth;
    usedSlot(display)->ZoomedHeight = kDisplayHeight;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ScaleSlotRegion(display, slot, 0, 0, kDisplayWidth, kDisplayHeight, 0));
    }
    FreeImageSlot(display, true);
    KVUnloadImage(slot);
}

void displayQImage(benchmark::State& state) {
    QImage image = monoImage();
    for (auto _ : state) {
        QImage shown = image.scaled(kDisplayWidth, kDisplayHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void quarterTurnOurs(benchmark::State& state) {
    int16_t slot = pageSlot();
    int16_t angle = 0;
    for (auto _ : state) {
        // Alternating between 90 and 0 makes each call ask for a real change. With a constant
        // angle only the first call would.
        angle = static_cast<int16_t>(angle == 0 ? 90 : 0);
        benchmark::DoNotOptimize(KVSetOrientation(slot, angle));
    }
    KVUnloadImage(slot);
}

void quarterTurnQImage(benchmark::State& state) {
    QImage image = monoImage();
    for (auto _ : state) {
        // Each round turns the untouched original, so the source is always the upright page.
        QImage turned = image.transformed(QTransform().rotate(90));
        benchmark::DoNotOptimize(turned.constBits());
    }
}

} // namespace

int main(int argc, char** argv) {
    // The part before the slash must be the same on both sides, and the peer's part must be the
    // name given to the reporter, because pairs are found by name.
    benchmark::RegisterBenchmark("minipic_a4_300dpi/ours", minipicOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("minipic_a4_300dpi/qimage", minipicQImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("display_quarter_size/ours", displayOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("display_quarter_size/qimage", displayQImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("quarter_turn/ours", quarterTurnOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("quarter_turn/qimage", quarterTurnQImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    // The default ratio is peer over ours: 12 ms for QImage and 4 ms for ours print as 3.00.
    tvx::bench::RatioReporter reporter("qimage", tvx::bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("QImage time / our time (above 1.0: ours is faster)");
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
