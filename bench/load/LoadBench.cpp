// Loading a Group 4 page file into an image slot with KVLoadImage, side by
// side with libtiff reading the same file's strip; the ratios are printed
// at the end.

#include "imaging/core/g4/tests/support/SamplePages.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"
#include "testsupport/TempDir.h"

#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace sample = tvx::g4::sample;

// Width and height travel with the path so that loadLibTiff can size its row buffer without asking
// the file.
struct PageFile {
    std::string path;
    int width = 0;
    int height = 0;
};

// One page file per kind and resolution, written by the library.
const PageFile& pageFile(const std::string& kind, int dpi) {
    // Both statics live until the process ends. The directory is constructed before the map and so
    // goes after it, and the paths handed out stay usable during all benchmarks.
    static tvx::test::TempDir dir("tvx-bench-load");
    static std::map<std::string, PageFile> files;
    // Kind and resolution run together into one key, such as "text200", which also becomes the
    // file's name.
    const std::string key = kind + std::to_string(dpi);
    auto it = files.find(key);
    if (it != files.end()) {
        return it->second;
    }
    const int w = sample::a4Width(dpi), h = sample::a4Height(dpi);
    const auto page = kind == "text" ? sample::textPage(w, h) : sample::ditheredPage(w, h);
    const int16_t slot = KVCreateImage(nullptr, w, h, dpi, dpi, nullptr, 0);
    const auto& s = *tvx::kvscan::usedSlot(slot);
    // Rows are addressed from the top through slotRowFromTop, so this loop does not depend on how
    // the slot orders its rows in memory.
    for (int y = 0; y < h; ++y) {
        std::memcpy(tvx::kvscan::slotRowFromTop(s, y), page.row(y), page.stride);
    }
    PageFile f{(dir / (key + ".tif")).string(), w, h};
    // Saving has to come before KVUnloadImage, which gives up the slot the pixels are in.
    KVSaveImage(nullptr, f.path.c_str(), slot, 4);
    KVUnloadImage(slot);
    // The assignment yields the map's element, so the caller gets a reference to the cached entry
    // and not to the local f.
    return files[key] = f;
}

// Fetching the file before the loop keeps its creation out of the timing. Each iteration then
// covers a full load and the release of the slot.
void loadOurs(benchmark::State& state, const std::string& kind, int dpi) {
    const PageFile& f = pageFile(kind, dpi);
    for (auto _ : state) {
        const int16_t slot = KVLoadImage(nullptr, f.path.c_str(), 1);
        // Only a positive slot number counts as success. Unloading in every iteration keeps slots
        // from piling up over a long run.
        if (slot <= 0) {
            state.SkipWithError("KVLoadImage failed");
            break;
        }
        KVUnloadImage(slot);
    }
}

void loadLibTiff(benchmark::State& state, const std::string& kind, int dpi) {
    const PageFile& f = pageFile(kind, dpi);
    // Switches off libtiff's warning output for the whole process, so nothing is printed inside
    // the timed loop.
    TIFFSetWarningHandler(nullptr);
    // Rows are one bit per pixel, rounded up to whole bytes: a width of 1654 gives (1654 + 7) / 8
    // = 207 bytes. The buffer is reused by every iteration.
    std::vector<uint8_t> rows(static_cast<std::size_t>((f.width + 7) / 8) * f.height);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(f.path.c_str(), "r");
        // The open is tested first, so a null handle never reaches the read. The buffer size
        // passed along limits how much libtiff may write, and a negative result means failure.
        if (!tif ||
            TIFFReadEncodedStrip(tif, 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0) {
            state.SkipWithError("libtiff failed");
            break;
        }
        TIFFClose(tif);
        benchmark::DoNotOptimize(rows.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    for (const char* kind : {"text", "dithered"}) {
        for (int dpi : {200, 300}) {
            const std::string tag =
                std::string("load_g4_") + kind + "_" + std::to_string(dpi) + "dpi";
            // The tag is the shared part of the pair, for example load_g4_text_200dpi/ours against
            // load_g4_text_200dpi/libtiff.
            benchmark::RegisterBenchmark((tag + "/ours").c_str(), loadOurs, kind, dpi)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((tag + "/libtiff").c_str(), loadLibTiff, kind, dpi)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Initialize takes its own flags out of argv and lowers argc, which is why it gets the
    // address.
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter("libtiff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("libtiff CPU time / KVLoadImage CPU time");
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
