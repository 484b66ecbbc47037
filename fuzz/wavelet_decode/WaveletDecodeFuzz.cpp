// Fuzz target: one wavelet layer stream through the decoder. The first byte
// chooses how it is read (output sample type, line runs, pass limit); the
// rest is the stream.
#include "codec/wavelet/Wavelet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Streams that would need more than this are refused here, not decoded:
// the decoder itself accepts up to its own (much larger) limit.
constexpr int64_t kMaxFuzzBytes = int64_t{48} << 20;

struct Aligned {
    explicit Aligned(int64_t bytes) : data(static_cast<size_t>(bytes) + 16) {}
    void* get() {
        auto p = reinterpret_cast<uintptr_t>(data.data());
        return reinterpret_cast<void*>((p + 15) & ~uintptr_t{15});
    }
    std::vector<uint8_t> data;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    const std::vector<uint8_t> stream(data + 1, data + size);

    WaveletState st;
    st.magic = tvx::wavelet::kStateMagic;
    if (Wavelet_DecodeReset(&st) != 0) {
        std::abort();
    }
    Aligned header(tvx::wavelet::workingBlockSize(st));
    tvx::wavelet::attachWorkingBlock(st, header.get());
    WaveletDecodeParams p;
    p.stream = stream.data();
    p.streamSize = static_cast<int64_t>(stream.size());
    p.highestQuality = (mode & 4) != 0 ? 1 + (mode >> 3) % 60 : 60;
    std::vector<uint8_t> privateData(64);
    p.privateData = privateData.data();
    p.privateCapacity = 64;
    WaveletStreamInfo info;
    if (Wavelet_DecodeOpen(&info, &p, &st) != 0) {
        return 0;
    }
    WaveletImage img;
    img.width = info.width;
    img.height = info.height;
    img.sampleType = (mode & 1) != 0 ? kWaveletThreeByte : kWaveletGrey;
    img.stride = int64_t{img.width} * ((mode & 1) != 0 ? 3 : 1);
    if (img.stride * img.height > kMaxFuzzBytes) {
        return 0;
    }
    if (Wavelet_DecodeInit(&img, &p, &st) != 0) {
        return 0;
    }
    const int64_t work = tvx::wavelet::workingBlockSize(st);
    if (work > kMaxFuzzBytes) {
        return 0;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(img.stride * img.height));
    img.samples = pixels.data();
    Aligned block(work);
    tvx::wavelet::attachWorkingBlock(st, block.get());
    const int step = (mode & 2) != 0 ? (1 << info.levels) : img.height;
    for (int first = 0; first < img.height; first += step) {
        p.firstLine = first;
        p.endLine = std::min(img.height, first + step);
        p.flags = first == 0 ? kWaveletFirstCall : 0;
        if (Wavelet_Decode(&img, &p, &st) != 0) {
            break;
        }
    }
    return 0;
}
