// Writes the seed corpus of wavelet_decode_fuzz: small layers coded by our
// own encoder in the forms the codec writes and reads, each file a mode
// byte followed by the stream.
#include "codec/wavelet/Wavelet.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Out {
    std::vector<uint8_t> bytes;
};

int flushInto(void* user, const uint8_t* bytes, int64_t count) {
    static_cast<Out*>(user)->bytes.insert(static_cast<Out*>(user)->bytes.end(), bytes,
                                          bytes + count);
    return 0;
}

// Draws a smooth wave pattern, codes it in one call and returns the stream. An empty result means
// that the encoder refused the parameters or failed; main checks for it.
std::vector<uint8_t> code(int width, int height, int sampleType, int levels, bool strips,
                          int quality, int64_t budget, bool flush, int32_t resolution,
                          bool regions) {
    const int n = sampleType == kWaveletGrey ? 1 : 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * n));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * n; ++x) {
            pixels[static_cast<size_t>(y * width * n + x)] = static_cast<uint8_t>(
                128 + 100 * std::sin(x / 5.0) * std::cos(y / 7.0) + (x > width ? 40 : 0));
        }
    }
    WaveletImage img;
    img.width = width;
    img.height = height;
    img.samples = pixels.data();
    img.stride = width * n;
    img.sampleType = sampleType;
    img.resolutionX = resolution;
    img.resolutionY = resolution;
    WaveletEncodeParams p;
    p.levels = levels;
    p.stripMode = strips;
    p.qualityFloor = quality;
    p.byteBudget = budget;
    p.codingType = n == 1 ? kWaveletCodingGrey : kWaveletCodingPlain3;
    // Declared outside the `if` because `p` keeps a pointer to it until the encoder has run.
    const WaveletRegion region{2, 2, 10, 6};
    if (regions) {
        p.regions = &region;
        p.regionCount = 1;
        p.regionShift = 2;
    }
    Out out;
    // With flushing, 256 bytes are enough, since the encoder passes them to flushInto and goes on.
    // Without it this buffer has to take the whole stream, hence 1 MiB.
    std::vector<uint8_t> buffer(flush ? 256 : 1 << 20);
    p.output = buffer.data();
    p.outputCapacity = static_cast<int64_t>(buffer.size());
    if (flush) {
        p.flush = flushInto;
        p.callbackUser = &out;
    }
    WaveletState st;
    st.magic = tvx::wavelet::kStateMagic;
    if (Wavelet_EncodeInit(&img, &p, &st) != 0) {
        return {};
    }
    // The block's size is known only after Wavelet_EncodeInit has filled the state. The 16 extra
    // bytes leave room to round the address up to a multiple of 16: 0x1009 becomes 0x1010, and at
    // most 15 bytes are skipped.
    std::vector<uint8_t> block(static_cast<size_t>(tvx::wavelet::workingBlockSize(st)) + 16);
    auto at = reinterpret_cast<uintptr_t>(block.data());
    tvx::wavelet::attachWorkingBlock(st, reinterpret_cast<void*>((at + 15) & ~uintptr_t{15}));
    p.firstLine = 0;
    p.endLine = height;
    // All lines go in with this single call, so it is both the first and the last.
    p.flags = kWaveletFirstCall | kWaveletLastCall;
    if (Wavelet_Encode(&img, &p, &st) != 0) {
        return {};
    }
    // When flushing, `out` has already been filled by the callback; otherwise the stream is the
    // first `bytesWritten` bytes of the buffer.
    if (!flush) {
        out.bytes.assign(buffer.begin(), buffer.begin() + p.bytesWritten);
    }
    return out.bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wavelet_decode_corpus <folder>\n");
        return 2;
    }
    struct Seed {
        const char* name;
        uint8_t mode;
        std::vector<uint8_t> stream;
    };
    // In the mode byte, bit 0 asks the fuzz target for three-byte output, bit 1 for decoding in
    // line runs, and bit 2 for a quality limit taken from the bits above. 6 | (10 << 3) therefore
    // means grey, in runs, with limit 1 + 10 = 11.
    const Seed seeds[] = {
        {"grey_whole_lossless", 0, code(20, 20, kWaveletGrey, 3, false, 60, 0, true, 0, false)},
        {"colour_strips_budget", 1,
         code(33, 70, kWaveletThreeByte, 3, true, 42, 600, true, 50, false)},
        {"colour_strip_table", 3, code(24, 40, kWaveletThreeByte, 3, true, 43, 0, false, 0, false)},
        {"grey_regions", 2, code(30, 20, kWaveletGrey, 3, false, 60, 0, false, 0x480000, true)},
        {"grey_tall_strips", 6 | (10 << 3),
         code(9, 300, kWaveletGrey, 4, true, 30, 900, true, 0, false)},
        {"colour_tiny", 1, code(1, 1, kWaveletThreeByte, 3, false, 60, 0, true, 0, false)},
    };
    for (const Seed& s : seeds) {
        // Stops at the first seed that could not be coded; seeds before it are already on disk.
        if (s.stream.empty()) {
            std::fprintf(stderr, "could not code %s\n", s.name);
            return 1;
        }
        std::ofstream file(std::string(argv[1]) + "/" + s.name, std::ios::binary);
        file.put(static_cast<char>(s.mode));
        file.write(reinterpret_cast<const char*>(s.stream.data()),
                   static_cast<std::streamsize>(s.stream.size()));
    }
    return 0;
}
