// Group 4 decoding and coding of 300-dpi A4 pages, ours side by side with
// libtiff's codec in memory on the same bitmaps: a text page, an
// error-diffused (dithered) page and a halftoned photograph. Both decoders
// read the same code (libtiff's strip) into a bitmap of the same layout.
// Each case runs three times; the ratios of the medians are printed at the
// end.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"

#include "bench/common/MedianRuns.h"
#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

using tvx::g4::sample::Bitmap;
namespace sample = tvx::g4::sample;
namespace libtiff = tvx::g4::libtiff;

// Every page size comes from this value through a4Width and a4Height. The title main prints before
// the ratios spells out 300 dpi by itself, so the two have to change together.
constexpr int kDpi = 300;
const char* const kKinds[] = {"text", "dithered", "photo"};

// The bitmap is the input of both encoders and the reference each decoder's output is compared
// with. libtiffFile goes to libtiff's own reader, while decodeOurs takes the bare strip cut out of
// that same file.
struct Page {
    Bitmap bitmap;
    std::vector<std::uint8_t> libtiffCode; // libtiff's strip: the input of both decoders
    std::vector<std::uint8_t> libtiffFile;
};

// Builds a page on the first request for its kind and keeps it until the process ends, so drawing
// and libtiff's coding stay out of the timed loops. The reference stays valid while other kinds
// are added, because each Page sits behind its own pointer. There is no locking: call it from one
// thread.
const Page& page(const std::string& kind) {
    static std::map<std::string, std::unique_ptr<Page>> cache;
    // operator[] inserts a null pointer for a new kind, which is what marks it as not built yet.
    // The slot must be a reference, or the new page would not be kept in the map.
    auto& slot = cache[kind];
    if (!slot) {
        slot = std::make_unique<Page>();
        const int w = sample::a4Width(kDpi), h = sample::a4Height(kDpi);
        // Any kind other than the first two ends in the last branch, so a new name in kKinds
        // silently becomes a halftone page until it gets a branch here.
        slot->bitmap = kind == "text"       ? sample::textPage(w, h)
                       : kind == "dithered" ? sample::ditheredPage(w, h)
                                            : sample::halftonePage(w, h);
        slot->libtiffFile = libtiff::writeTiff(slot->bitmap);
        slot->libtiffCode = libtiff::rawStrip(slot->libtiffFile);
    }
    return *slot;
}

void decodeOurs(benchmark::State& state, const std::string& kind) {
    const Page& p = page(kind);
    // Allocated once before the loop, so the timing covers decoding into memory that already
    // exists.
    Bitmap out(p.bitmap.width, p.bitmap.height);
    for (auto _ : state) {
        tvx::g4::decodeStrip(p.libtiffCode, out.width, out.height, out.bits.data(),
                             static_cast<std::ptrdiff_t>(out.stride));
        benchmark::DoNotOptimize(out.bits.data());
    }
    // Comparing after the loop keeps it out of the measured time. It sees the bitmap as the last
    // iteration left it.
    if (out != p.bitmap) {
        state.SkipWithError("our decoding differs from the page");
    }
    state.counters["code_bytes"] = static_cast<double>(p.libtiffCode.size());
}

void decodeLibTiff(benchmark::State& state, const std::string& kind) {
    const Page& p = page(kind);
    Bitmap out(p.bitmap.width, p.bitmap.height);
    // The reader is set up once, outside the timing; each iteration asks it only for the strip.
    libtiff::MemoryTiffReader reader(p.libtiffFile);
    for (auto _ : state) {
        // After SkipWithError the loop has to be left at once, hence the break.
        if (!reader.decodeStrip(out.bits.data(), out.bits.size())) {
            state.SkipWithError("libtiff failed");
            break;
        }
        benchmark::DoNotOptimize(out.bits.data());
    }
    if (out != p.bitmap) {
        state.SkipWithError("libtiff's decoding differs from the page");
    }
    state.counters["code_bytes"] = static_cast<double>(p.libtiffCode.size());
}

void encodeOurs(benchmark::State& state, const std::string& kind) {
    const Page& p = page(kind);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The result is created and freed inside the loop, so its allocation counts as coding
        // time, just as the file vector does in encodeLibTiff.
        auto code =
            tvx::g4::encodePage(p.bitmap.bits.data(), static_cast<std::ptrdiff_t>(p.bitmap.stride),
                                p.bitmap.width, p.bitmap.height);
        bytes = code.size();
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void encodeLibTiff(benchmark::State& state, const std::string& kind) {
    const Page& p = page(kind);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // This makes a whole TIFF file, not just the strip, so the time and the byte count include
        // the file's wrapping.
        auto file = libtiff::writeTiff(p.bitmap);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

// Benchmarks are registered before the run starts, and MedianRuns comes before Initialize because
// Initialize reads the arguments it hands out. Ratios can be printed only once the run has filled
// the reporter.
int main(int argc, char** argv) {
    for (const char* kind : kKinds) {
        const std::string k = kind;
        // The two names of a pair differ only in the middle part, as in G4Decode/ours/text and
        // G4Decode/libtiff/text. The reporter is given "libtiff" as the peer, so that spelling
        // must match.
        benchmark::RegisterBenchmark(("G4Decode/ours/" + k).c_str(), decodeOurs, k)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("G4Decode/libtiff/" + k).c_str(), decodeLibTiff, k)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* kind : kKinds) {
        const std::string k = kind;
        benchmark::RegisterBenchmark(("G4Encode/ours/" + k).c_str(), encodeOurs, k)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("G4Encode/libtiff/" + k).c_str(), encodeLibTiff, k)
            ->Unit(benchmark::kMillisecond);
    }
    tvx::bench::MedianRuns runs(argc, argv);
    benchmark::Initialize(runs.argc(), runs.argv());
    tvx::bench::RatioReporter reporter("libtiff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(
        "libtiff CPU time / our CPU time, A4 at 300 dpi (decoding goal: at least 2.0)", true);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
