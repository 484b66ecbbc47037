/*
 * Builds test pictures, runs them through the codec in line ranges and measures what comes back.
 * The encoder's bytes are collected either in one large buffer or through callbacks that write
 * into the result; decoding opens such a stream and rebuilds a layer from it. In both directions
 * one state object links the codec calls, and the working block attached to it must outlive them.
 */
#include "WaveletTestSupport.h"

#include "codec/wavelet/LayerGeometry.h"
#include "platform/bytes/BigEndian.h"

#include <algorithm>
#include <cmath>

namespace tvx::wavelet::test {

// The returned image borrows the pixel memory, so the layer must stay alive and its vector must
// not be resized while the image is in use.
WaveletImage Layer::image() {
    WaveletImage img;
    img.width = width;
    img.height = height;
    img.samples = pixels.data();
    img.stride = stride();
    img.sampleType = sampleType;
    return img;
}

Layer randomLayer(int width, int height, int sampleType, uint32_t seed) {
    Layer l{width, height, sampleType, {}};
    std::mt19937 rng(seed);
    l.pixels.resize(static_cast<size_t>(l.stride() * height));
    for (auto& p : l.pixels) {
        p = static_cast<uint8_t>(rng());
    }
    return l;
}

Layer smoothLayer(int width, int height, int sampleType, uint32_t seed) {
    Layer l{width, height, sampleType, {}};
    std::mt19937 rng(seed);
    l.pixels.resize(static_cast<size_t>(l.stride() * height));
    const int n = l.bytesPerPixel();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < n; ++c) {
                // The waves stay within 38 to 218, and each channel runs 7 columns ahead of the
                // one before, so the channels differ.
                double v = 128 + 90 * std::sin((x + 7 * c) / 9.0) * std::cos(y / 13.0);
                if (x > width / 2 && y > height / 3) {
                    v = 40 + 20 * c;
                }
                // The cast to int comes first because the remainder is unsigned: a remainder of 0
                // must give -2, not wrap to a huge number.
                v += static_cast<int>(rng() % 5) - 2;
                l.pixels[static_cast<size_t>(y * l.stride() + x * n + c)] =
                    static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    return l;
}

Layer constantLayer(int width, int height, int sampleType, uint8_t value) {
    Layer l{width, height, sampleType, {}};
    l.pixels.assign(static_cast<size_t>(l.stride() * height), value);
    return l;
}

namespace {

struct Sink {
    std::vector<uint8_t>* out;
    std::vector<uint8_t>* buffer;
    size_t at = 0;
};

int flushInto(void* user, const uint8_t* bytes, int64_t count) {
    auto* sink = static_cast<Sink*>(user);
    // Grows the stream only when the write passes its end, so a write after a backward seek
    // replaces bytes: with 100 bytes held and at = 20, 8 new bytes replace 20 to 27 and the size
    // stays 100.
    if (sink->out->size() < sink->at + static_cast<size_t>(count)) {
        sink->out->resize(sink->at + static_cast<size_t>(count));
    }
    std::copy(bytes, bytes + count, sink->out->begin() + static_cast<std::ptrdiff_t>(sink->at));
    sink->at += static_cast<size_t>(count);
    return 0;
}

int seekTo(void* user, int64_t position) {
    static_cast<Sink*>(user)->at = static_cast<size_t>(position);
    return 0;
}

std::vector<uint8_t> alignedBlock(int64_t bytes) {
    return std::vector<uint8_t>(static_cast<size_t>(bytes) + 16);
}

// Rounds up to a multiple of 16, at most 15 bytes on, which the spare bytes of alignedBlock cover:
// an address ending in hex 5 moves to the next one ending in 0. The pointer goes stale if the
// vector reallocates.
void* aligned(std::vector<uint8_t>& v) {
    auto p = reinterpret_cast<uintptr_t>(v.data());
    return reinterpret_cast<void*>((p + 15) & ~uintptr_t{15});
}

} // namespace

Encoded encode(const Layer& layerIn, const EncodeSettings& s) {
    // image() is not const and hands out writable pixels, so it is called on a copy.
    Layer layer = layerIn;
    Encoded out;
    WaveletImage img = layer.image();
    img.resolutionX = s.resolutionX;
    img.resolutionY = s.resolutionY;
    WaveletEncodeParams p;
    p.levels = s.levels;
    p.stripMode = s.stripMode;
    p.qualityFloor = s.qualityFloor;
    p.byteBudget = s.budget;
    p.codingType = layer.sampleType == kWaveletGrey ? kWaveletCodingGrey : kWaveletCodingPlain3;
    p.regions = s.regions.empty() ? nullptr : s.regions.data();
    p.regionCount = static_cast<int32_t>(s.regions.size());
    p.regionShift = s.regionShift;
    if (!s.privateData.empty()) {
        p.privateData = s.privateData.data();
        p.privateLength = static_cast<int64_t>(s.privateData.size());
    }
    std::vector<uint8_t> buffer;
    Sink sink{&out.stream, &buffer};
    if (s.bufferSize > 0) {
        buffer.resize(static_cast<size_t>(s.bufferSize));
        p.flush = flushInto;
        p.seek = s.seekable ? seekTo : nullptr;
        p.callbackUser = &sink;
    } else {
        // Without a flush callback the whole stream has to fit, so the buffer allows three bytes
        // per padded sample, plus 64 KiB and the private data.
        const LayerGeometry g = planGeometry(layer.width, layer.height, layer.bytesPerPixel(),
                                             std::max(s.levels, 3), s.stripMode);
        buffer.resize(static_cast<size_t>(g.paddedWidth * g.paddedHeight * g.components * 3 +
                                          65536 + static_cast<int64_t>(s.privateData.size())));
    }
    p.output = buffer.data();
    p.outputCapacity = static_cast<int64_t>(buffer.size());
    WaveletState st;
    st.magic = kStateMagic;
    out.code = Wavelet_EncodeInit(&img, &p, &st);
    if (out.code != kOk) {
        return out;
    }
    auto block = alignedBlock(workingBlockSize(st));
    attachWorkingBlock(st, aligned(block));
    const int step = s.linesPerCall > 0 ? s.linesPerCall : layer.height;
    // A height of 100 with 32 lines per call gives 0-32, 32-64, 64-96 and 96-100; a single call
    // for all lines carries both the first and the last flag.
    for (int first = 0; first < layer.height; first += step) {
        p.firstLine = first;
        p.endLine = std::min(layer.height, first + step);
        p.flags = (first == 0 ? kWaveletFirstCall : 0) |
                  (p.endLine == layer.height ? kWaveletLastCall : 0);
        out.code = Wavelet_Encode(&img, &p, &st);
        if (out.code != kOk) {
            return out;
        }
    }
    out.quality = p.quality;
    out.bytesWritten = p.bytesWritten;
    if (s.bufferSize <= 0) {
        out.stream.assign(buffer.begin(), buffer.begin() + p.bytesWritten);
    }
    return out;
}

Decoded decode(const std::vector<uint8_t>& stream, int sampleType, int linesPerCall,
               std::vector<uint8_t>* privateData) {
    Decoded out;
    WaveletState st;
    st.magic = kStateMagic;
    out.code = Wavelet_DecodeReset(&st);
    auto header = alignedBlock(workingBlockSize(st));
    attachWorkingBlock(st, aligned(header));
    WaveletDecodeParams p;
    p.stream = stream.data();
    p.streamSize = static_cast<int64_t>(stream.size());
    if (privateData != nullptr) {
        p.privateData = privateData->data();
        p.privateCapacity = static_cast<int64_t>(privateData->size());
    }
    out.code = Wavelet_DecodeOpen(&out.info, &p, &st);
    // The vector's size on entry is the capacity offered to the codec; it comes back empty unless
    // the private data is reported complete.
    if (privateData != nullptr && !p.privateComplete) {
        privateData->clear();
    }
    if (out.code != kOk) {
        return out;
    }
    out.layer.width = out.info.width;
    out.layer.height = out.info.height;
    out.layer.sampleType = sampleType;
    out.layer.pixels.assign(static_cast<size_t>(out.layer.stride() * out.layer.height), 0xAB);
    WaveletImage img = out.layer.image();
    out.code = Wavelet_DecodeInit(&img, &p, &st);
    if (out.code != kOk) {
        return out;
    }
    // The size is asked for again because the state has changed since the header was opened; the
    // header's block stays allocated until the return.
    auto block = alignedBlock(workingBlockSize(st));
    attachWorkingBlock(st, aligned(block));
    const int step = linesPerCall > 0 ? linesPerCall : out.layer.height;
    for (int first = 0; first < out.layer.height; first += step) {
        p.firstLine = first;
        p.endLine = std::min(out.layer.height, first + step);
        p.flags = first == 0 ? kWaveletFirstCall : 0;
        out.code = Wavelet_Decode(&img, &p, &st);
        if (out.code != kOk) {
            return out;
        }
    }
    out.quality = p.quality;
    out.stripFailure = p.stripFailure;
    return out;
}

double psnr(const Layer& a, const Layer& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = static_cast<double>(a.pixels[i]) - static_cast<double>(b.pixels[i]);
        sum += d * d;
    }
    // Equal layers would divide by zero, so 99 stands for no difference; a difference of 1 in
    // every sample gives about 48.1. The second layer needs at least as many samples as the first.
    if (sum == 0) {
        return 99.0;
    }
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.pixels.size()) / sum);
}

int countEndWords(const std::vector<uint8_t>& stream, int64_t dataOffset) {
    int ends = 0;
    for (size_t i = static_cast<size_t>(dataOffset); i + 4 <= stream.size(); i += 4) {
        const uint32_t w = tvx::be::u32(stream.data() + i);
        // Words that follow an escape are stepped over, so an FFFFFFFF among them is not counted:
        // one word after FFFFFF00, two after FFFFFF01 to FFFFFFFD, none after FFFFFFFE.
        if (w == 0xFFFFFFFFu) {
            ++ends;
        } else if (w == 0xFFFFFF00u) {
            i += 4;
        } else if (w > 0xFFFFFF00u && w != 0xFFFFFFFEu) {
            i += 8;
        }
    }
    return ends;
}

} // namespace tvx::wavelet::test
