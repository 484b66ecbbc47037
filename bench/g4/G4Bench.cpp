// Group 4 decoding and coding of A4 pages, ours side by side with libtiff's
// codec in memory on the same bitmaps; the ratios are printed at the end.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"

#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using tvx::g4::sample::Bitmap;
namespace sample = tvx::g4::sample;
namespace libtiff = tvx::g4::libtiff;

struct Page {
    Bitmap bitmap;
    std::vector<std::uint8_t> libtiffCode; // libtiff's strip: the input of both decoders
    std::vector<std::uint8_t> libtiffFile;
};

const Page& page(const std::string& kind, int dpi) {
    static std::map<std::string, std::unique_ptr<Page>> cache;
    const std::string key = kind + std::to_string(dpi);
    auto& slot = cache[key];
    if (!slot) {
        slot = std::make_unique<Page>();
        const int w = sample::a4Width(dpi), h = sample::a4Height(dpi);
        slot->bitmap = kind == "text" ? sample::textPage(w, h) : sample::ditheredPage(w, h);
        slot->libtiffFile = libtiff::writeTiff(slot->bitmap);
        slot->libtiffCode = libtiff::rawStrip(slot->libtiffFile);
    }
    return *slot;
}

void decodeOurs(benchmark::State& state, const std::string& kind, int dpi) {
    const Page& p = page(kind, dpi);
    Bitmap out(p.bitmap.width, p.bitmap.height);
    for (auto _ : state) {
        tvx::g4::decodeStrip(p.libtiffCode, out.width, out.height, out.bits.data(),
                             static_cast<std::ptrdiff_t>(out.stride));
        benchmark::DoNotOptimize(out.bits.data());
    }
    if (out != p.bitmap) {
        state.SkipWithError("our decoding differs from the page");
    }
}

void decodeLibTiff(benchmark::State& state, const std::string& kind, int dpi) {
    const Page& p = page(kind, dpi);
    Bitmap out(p.bitmap.width, p.bitmap.height);
    libtiff::MemoryTiffReader reader(p.libtiffFile);
    for (auto _ : state) {
        if (!reader.decodeStrip(out.bits.data(), out.bits.size())) {
            state.SkipWithError("libtiff failed");
            break;
        }
        benchmark::DoNotOptimize(out.bits.data());
    }
}

void encodeOurs(benchmark::State& state, const std::string& kind, int dpi) {
    const Page& p = page(kind, dpi);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto code =
            tvx::g4::encodePage(p.bitmap.bits.data(), static_cast<std::ptrdiff_t>(p.bitmap.stride),
                                p.bitmap.width, p.bitmap.height);
        bytes = code.size();
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void encodeLibTiff(benchmark::State& state, const std::string& kind, int dpi) {
    const Page& p = page(kind, dpi);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto file = libtiff::writeTiff(p.bitmap);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

int main(int argc, char** argv) {
    for (const char* kind : {"text", "dithered"}) {
        for (int dpi : {200, 300}) {
            const std::string tag = std::string(kind) + "_" + std::to_string(dpi) + "dpi";
            benchmark::RegisterBenchmark(("decode_" + tag + "/ours").c_str(), decodeOurs, kind, dpi)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("decode_" + tag + "/libtiff").c_str(), decodeLibTiff,
                                         kind, dpi)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("encode_" + tag + "/ours").c_str(), encodeOurs, kind, dpi)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("encode_" + tag + "/libtiff").c_str(), encodeLibTiff,
                                         kind, dpi)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    tvx::bench::RatioReporter reporter("libtiff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("libtiff CPU time / our CPU time (goal: at least 2.0)");
    benchmark::Shutdown();
    return 0;
}
