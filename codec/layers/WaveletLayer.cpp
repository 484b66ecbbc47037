/*
 * Runs the wavelet coder over one whole layer in either direction and maps its failures to the
 * codec's own codes. In both directions a coder call first prepares the state, the state then
 * tells how much working memory it needs, and that memory is attached before the next coder call.
 * Encoding does this once; decoding does it twice, for reading the stream's header and again for
 * the samples, once the stream's size has been checked.
 */
#include "codec/layers/WaveletLayer.h"

#include "codec/Result.h"
#include "codec/wavelet/Wavelet.h"

#include <algorithm>

namespace pvc {

namespace {

// Returns 1 when the writer fails. A negative count is refused first, since the cast would turn it
// into a huge length.
int flushToWriter(void* user, const uint8_t* bytes, int64_t count) {
    auto* out = static_cast<ByteWriter*>(user);
    return count < 0 || !out->append(bytes, static_cast<size_t>(count)) ? 1 : 0;
}

// The coder's working regions in one block from the caller's allocator.
int attachRegions(const Allocator& allocator, WaveletState& state, Block& block) {
    // The size is read from the state, so the coder's init or open call must come before this.
    const int64_t bytes = tvx::wavelet::workingBlockSize(state);
    if (bytes < 0 || bytes > tvx::wavelet::kMaxWorkingBytes) {
        return kErrBadData;
    }
    if (bytes == 0) {
        return kOk;
    }
    block.bind(&allocator);
    // The 16 spare bytes leave room for the shift below: a base address ending in 4 moves on by
    // 12. The state points into the block afterwards, so callers keep the block alive while they
    // use the state.
    int rc = block.allocate(static_cast<size_t>(bytes) + 16);
    if (rc != 0) {
        return rc;
    }
    // Regions are 16-byte aligned inside the block.
    uint8_t* base = block.data();
    const uintptr_t misalign = reinterpret_cast<uintptr_t>(base) & 15u;
    tvx::wavelet::attachWorkingBlock(state, base + (misalign == 0 ? 0 : 16 - misalign));
    return kOk;
}

} // namespace

int waveletEncodeLayer(const Allocator& allocator, const LayerEncodeRequest& rq, ByteWriter& out) {
    WaveletImage image;
    image.height = rq.height;
    image.width = rq.width;
    // Decoding writes through the same field, so it is not const and the cast is needed here.
    image.samples = const_cast<uint8_t*>(rq.samples);
    image.stride = static_cast<int64_t>(rq.width) * rq.channels;
    image.sampleType = rq.channels == 3 ? kWaveletThreeByte : kWaveletGrey;
    image.resolutionX = rq.resolution;
    image.resolutionY = rq.resolution;
    image.maxValue = 255;

    WaveletEncodeParams params;
    params.firstLine = 0;
    params.endLine = rq.height;
    // Both flags are set because one call codes every line of the layer.
    params.flags = kWaveletFirstCall | kWaveletLastCall;
    params.output = rq.buffer;
    params.outputCapacity = static_cast<int64_t>(rq.capacity);
    params.flush = flushToWriter;
    params.callbackUser = &out;
    params.byteBudget = rq.budget;
    params.qualityFloor = rq.qualityFloor;
    // A request for 1 level is coded with 3, and one for 12 with 10.
    params.levels = std::clamp(rq.levels, kMinWaveletLevels, kMaxWaveletLevels);
    params.stripMode = rq.stripMode;
    params.codingType = rq.channels == 3 ? kWaveletCodingPlain3 : kWaveletCodingGrey;

    WaveletState state;
    state.magic = tvx::wavelet::kStateMagic;
    if (Wavelet_EncodeInit(&image, &params, &state) < 0) {
        return kErrCoder;
    }
    Block work;
    int rc = attachRegions(allocator, state, work);
    if (rc != 0) {
        // Bad data is a reading code; an impossible working size while writing counts as a coder
        // failure. Allocator codes pass through.
        return rc == kErrBadData ? kErrCoder : rc;
    }
    // The writer's own flag is tested too, so lost output is reported whatever the coder returns.
    if (Wavelet_Encode(&image, &params, &state) < 0 || out.failed) {
        return kErrCoder;
    }
    return kOk;
}

int waveletDecodeLayer(const Allocator& allocator, const uint8_t* stream, size_t count, int width,
                       int height, int channels, int resolutionX, int resolutionY,
                       const AbortPoll& abort, Block& out, LayerDecodeResult& result) {
    WaveletState state;
    state.magic = tvx::wavelet::kStateMagic;
    if (Wavelet_DecodeReset(&state) < 0) {
        return kErrBadData;
    }
    Block header;
    int rc = attachRegions(allocator, state, header);
    if (rc != 0) {
        return rc;
    }
    WaveletDecodeParams params;
    params.stream = stream;
    params.streamSize = static_cast<int64_t>(count);
    params.highestQuality = 60;
    WaveletStreamInfo info;
    if (Wavelet_DecodeOpen(&info, &params, &state) < 0) {
        return kErrBadData;
    }
    // The stream must describe the layer its directory names.
    if (info.width != width || info.height != height) {
        return kErrBadData;
    }
    // The samples are allocated only after the size check, so a mismatched stream fails before
    // that memory is claimed.
    rc = out.allocate(static_cast<size_t>(width) * height * channels);
    if (rc != 0) {
        return rc;
    }
    WaveletImage image;
    image.height = height;
    image.width = width;
    image.samples = out.data();
    image.stride = static_cast<int64_t>(width) * channels;
    image.sampleType = channels == 3 ? kWaveletThreeByte : kWaveletGrey;
    image.resolutionX = resolutionX;
    image.resolutionY = resolutionY;
    params.firstLine = 0;
    params.endLine = height;
    if (Wavelet_DecodeInit(&image, &params, &state) < 0) {
        return kErrBadData;
    }
    Block work;
    rc = attachRegions(allocator, state, work);
    if (rc != 0) {
        return rc;
    }
    // Without a poll the layer is decoded in one run. With one, runs are 2^levels lines, so the
    // poll gets its turn between them: 5 levels and 100 lines give 0-32, 32-64, 64-96 and 96-100.
    // The clamp keeps the shift count valid.
    const int run = abort.fn == nullptr ? height : (1 << std::clamp(info.levels, 0, 16));
    for (int first = 0; first < height; first += run) {
        const int end = std::min(height, first + run);
        params.firstLine = first;
        params.endLine = end;
        params.flags =
            (first == 0 ? kWaveletFirstCall : 0u) | (end == height ? kWaveletLastCall : 0u);
        if (Wavelet_Decode(&image, &params, &state) < 0) {
            return kErrBadData;
        }
        // The poll is not asked after the last run, so a finished layer is not thrown away.
        if (end < height && abort.stop()) {
            return kErrAborted;
        }
    }
    // The result is filled in only on success; on an error it keeps what the caller had in it.
    result.levels = info.levels;
    result.quality = params.quality;
    return kOk;
}

} // namespace pvc
