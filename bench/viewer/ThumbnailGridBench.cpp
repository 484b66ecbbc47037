// A 30-cell thumbnail strip of KVFPic repainted warm: every cell comes from
// the control's cell cache, with no file opened (counted and checked).
// Beside it the same strip painted cold, each cell's thumbnail read from its
// page file, as a fresh control does; the ratio is printed at the end.

#include "imaging/core/tests/ThumbFixtures.h"
#include "imaging/include/KVFPic.h"
#include "testsupport/TempDir.h"

#include "bench/common/RatioReporter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using tvx::kvscan::controls::KVFPic;

constexpr int kColumns = 6;
constexpr int kRows = 5;
constexpr int kItems = kColumns * kRows;

// 30 page files with their thumbnail pages.
const QString& archive() {
    static tvx::test::TempDir dir("tvx-bench-thumbs");
    static const QString folder = [] {
        for (int k = 1; k <= kItems; ++k) {
            tvx::kvscan::test::writeBilevelPageFile(
                tvx::kvscan::test::thumbPagePath(dir.path(), k), 1700, 2200,
                [k](int x, int y) { return (x / (8 + k) + y / 12) % 3 == 0; });
        }
        return QString::fromStdString(dir.path().string() + "/");
    }();
    return folder;
}

std::unique_ptr<KVFPic> strip() {
    auto list = std::make_unique<KVFPic>();
    list->resize(kColumns * KVFPic::kCellWidth, kRows * KVFPic::kCellHeight);
    list->setPath(archive());
    for (int k = 1; k <= kItems; ++k) {
        list->AddItem(k);
    }
    list->setListIndex(4);
    return list;
}

void paint(KVFPic& list, QImage& target) {
    QPainter painter(&target);
    list.render(&painter);
}

void warm(benchmark::State& state) {
    auto list = strip();
    QImage target(list->size(), QImage::Format_RGB32);
    paint(*list, target); // fills the cell cache
    const quint64 before = KVFPic::sourceReads();
    for (auto _ : state) {
        list->Refresh();
        paint(*list, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (KVFPic::sourceReads() != before) {
        state.SkipWithError("a warm repaint opened thumbnail files");
    }
    state.counters["files_opened"] = static_cast<double>(KVFPic::sourceReads() - before);
}

void cold(benchmark::State& state) {
    QImage target(kColumns * KVFPic::kCellWidth, kRows * KVFPic::kCellHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        auto list = strip();
        paint(*list, target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    archive();
    benchmark::RegisterBenchmark("ThumbnailGrid/ours", warm)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ThumbnailGrid/cold_reads", cold)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter("cold_reads", tvx::bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(
        "cold strip (30 thumbnails read) / warm strip (no file opened), real time");
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
