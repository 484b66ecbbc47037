// Wavelet_EncodeInit and Wavelet_Encode: header, line intake with padding,
// the running transform, and coding each strip once its coefficients are
// final.
#include "codec/wavelet/EncoderState.h"
#include "codec/wavelet/SampleConversion.h"
#include "codec/wavelet/StreamHeader.h"
#include "codec/wavelet/Wavelet.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace tvx::wavelet;

namespace {

// Codes image lines into a wavelet layer stream as they arrive. Wavelet_EncodeInit checks the
// request and reports the region sizes; the first Wavelet_Encode call builds the EncoderState in
// the control region and writes a provisional header. Each line is converted into the transform's
// input row and passed to pushRow, which in strip mode also codes strips along the way through
// codeStrip. The last call runs finishLayer, which pads the layer, codes the remaining strips and,
// where the output can be revisited, rewrites the header with the real strip lengths and quality.
// Later calls rely on the state the first one left in the regions.
int sampleComponents(int sampleType) {
    return sampleType == kWaveletGrey ? 1 : (sampleType == kWaveletThreeByte ? 3 : 0);
}

// Runs in Wavelet_EncodeInit and again on the first Wavelet_Encode call, so samples and stride
// must already be set when the sizes are asked for.
Code checkImage(const WaveletImage& image, const WaveletEncodeParams& params) {
    if (image.width <= 0 || image.height <= 0) {
        return kBadGeometry;
    }
    const int comps = sampleComponents(image.sampleType);
    if (comps == 0 || image.maxValue >= 256 || image.maxValue < 0) {
        return kBadSampleType;
    }
    if (componentsOf(params.codingType) != comps) {
        return kBadCodingType;
    }
    // A matching component count is not enough: only coding type 1 for grey and 4 for three-byte
    // samples go through.
    const bool supported =
        (image.sampleType == kWaveletGrey && params.codingType == kWaveletCodingGrey) ||
        (image.sampleType == kWaveletThreeByte && params.codingType == kWaveletCodingPlain3);
    if (!supported) {
        return kBadSampleType;
    }
    if (image.samples == nullptr || image.stride < int64_t{image.width} * comps) {
        return kBadGeometry;
    }
    if (params.regionCount < 0 || params.regionCount > kMaxRegions || params.regionShift < 0 ||
        params.regionShift > kMaxRegionShift ||
        (params.regionCount > 0 && params.regions == nullptr)) {
        return kBadGeometry;
    }
    if (params.privateLength < 0 || params.privateLength > kMaxPrivateLength) {
        return kBadGeometry;
    }
    return kOk;
}

// Computed once for the region sizes and again when encoding starts. Image size, sample type,
// levels and strip mode must therefore be the same in both calls, or the layout would not match
// the memory obtained.
LayerGeometry geometryFor(const WaveletImage& image, const WaveletEncodeParams& params) {
    const int levels = std::clamp(params.levels, kMinLevels, kMaxLevels);
    return planGeometry(image.width, image.height, sampleComponents(image.sampleType), levels,
                        params.stripMode);
}

// Serves both the provisional and the final header. The second is written over the first, so both
// must come out equally long: the optional chunks have to be present in both or in neither.
HeaderFields headerFor(const EncoderState& e, const WaveletImage& image,
                       const WaveletEncodeParams& params, int quality) {
    HeaderFields f;
    f.geometry = e.geometry;
    f.codingType = e.codingType;
    f.regions = e.regions;
    f.regionCount = e.regionCount;
    f.regionShift = e.regionShift;
    f.quality = e.keepStripTable ? quality : 0;
    f.stripLengths = e.keepStripTable ? e.stripLengths : nullptr;
    f.resolutionX = image.resolutionX;
    f.resolutionY = image.resolutionY;
    f.maxValue = static_cast<uint32_t>(image.maxValue);
    f.privateData = params.privateData;
    // A length given without data counts as no private data.
    f.privateLength = params.privateData != nullptr ? params.privateLength : 0;
    return f;
}

// Shares what is left of the stream limit evenly among the strips still to code. With a limit of
// 10000, position 1000 and three strips left, this one gets 3000; bytes it leaves unused go into
// the shares of later strips, and the last strip may take all the rest.
Code codeStrip(EncoderState& e, int64_t strip) {
    const int64_t left = e.geometry.stripCount - e.stripsCoded;
    const int64_t unused = e.limit - e.stream.position();
    const int64_t budget = left <= 1 ? unused : unused / left;
    StripJob job;
    job.geometry = &e.geometry;
    job.coefficients = e.ring.slot(strip);
    job.stripTop = strip * e.geometry.stripHeight;
    job.codingType = e.codingType;
    job.stopPlane = stopPlaneOf(kStopByteDefault);
    job.regions = e.regions;
    job.regionCount = e.regionCount;
    job.regionShift = e.regionShift;
    job.tables = &e.tables;
    job.stream = &e.stream;
    const EncodedStrip done = encodeStrip(job, e.qualityFloor, budget, e.limit);
    if (done.code != kOk) {
        return done.code;
    }
    // Kept for the strip table that the final header carries.
    e.stripLengths[strip] = static_cast<uint32_t>(done.bytes);
    e.lowestQuality = std::min(e.lowestQuality, done.quality);
    ++e.stripsCoded;
    // A failed flush is held in the stream's status, so it is picked up here even when the strip
    // itself was coded without an error.
    return (e.stream.status() & kStatusFlushFailed) != 0 ? kFlushFailed : kOk;
}

// Pushes the row just placed in the transform's input, then codes the strip
// whose coefficients became final: strip n once strip n + 1 is complete.
Code pushRow(EncoderState& e) {
    e.transform.pushRow();
    ++e.rowsPushed;
    const int64_t h = e.geometry.stripHeight;
    // With 16 rows per strip, nothing is coded at row 16, strip 0 at row 32 and strip 1 at row 48.
    // Outside strip mode every strip waits for finishLayer.
    if (e.geometry.stripMode && e.rowsPushed % h == 0 && e.rowsPushed / h >= 2) {
        return codeStrip(e, e.rowsPushed / h - 2);
    }
    return kOk;
}

// Reads params again for the final header, so private data, resolution and maxValue must still be
// what the first call was given.
Code finishLayer(EncoderState& e, const WaveletImage& image, const WaveletEncodeParams& params) {
    const LayerGeometry& g = e.geometry;
    while (e.rowsPushed < g.paddedHeight) {
        int16_t* row = e.transform.inputRow();
        makePaddingRow(e.lastRow, g.width, g.components, g.paddedWidth, row);
        // Each padding row is derived from the one before it, so the new row becomes lastRow. The
        // copy is taken before pushRow hands the row to the transform.
        std::memcpy(e.lastRow, row, static_cast<size_t>(g.rowValues()) * 2);
        const Code code = pushRow(e);
        if (code != kOk) {
            return code;
        }
    }
    e.transform.finish();
    // In strip mode only the end of the layer is left at this point; otherwise this loop codes all
    // strips, in stream order.
    while (e.stripsCoded < g.stripCount) {
        const Code code = codeStrip(e, e.stripsCoded);
        if (code != kOk) {
            return code;
        }
    }
    e.finished = true;
    // Saved now because rewriting the header moves the stream position back to the start.
    e.streamEnd = e.stream.position();
    // Buffered strip data has to go out before the write position moves. Without a flush callback
    // the header is still in the output buffer and is overwritten there.
    if (params.flush != nullptr) {
        const Code code = e.stream.flush();
        if (code != kOk) {
            return code;
        }
    }
    // A seek that fails is not treated as an error: the stream then keeps its provisional header.
    if (e.keepStripTable && e.stream.seekTo(0) == kOk) {
        // The header again, in place: same chunks and sizes, now with the
        // strip lengths and the lowest quality reached.
        e.stream.setLimit(INT64_MAX / 4);
        // The quality is held to at least 1 because a value of 0 would leave QU out, making this
        // header shorter than the space reserved for it. The raised limit keeps the byte budget
        // from stopping a header whose bytes are already counted.
        const Code code = writeHeader(
            e.stream, headerFor(e, image, params, std::clamp(e.lowestQuality, 1, kFullQuality)));
        if (code != kOk) {
            return kFlushFailed;
        }
        if (params.flush != nullptr && e.stream.flush() != kOk) {
            return kFlushFailed;
        }
    }
    return kOk;
}

} // namespace

Code Wavelet_EncodeInit(const WaveletImage* image, const WaveletEncodeParams* params,
                        WaveletState* state) {
    if (state == nullptr || state->magic != kStateMagic) {
        return kBadStateMagic;
    }
    if (image == nullptr || params == nullptr) {
        return kBadGeometry;
    }
    const Code check = checkImage(*image, *params);
    if (check != kOk) {
        return check;
    }
    const LayerGeometry g = geometryFor(*image, *params);
    // The header holds the strip count in 16 bits, so 65535 strips are the most it can state.
    if (g.stripCount > 0xFFFF || g.paddedWidth > 0xFFFFFFF || g.paddedHeight > 0xFFFFFFF) {
        return kBadGeometry;
    }
    int64_t sizes[kWaveletRegions];
    sizes[kEncControl] = static_cast<int64_t>(sizeof(EncoderState));
    sizes[kEncCoefficients] = g.ringValues() * 2;
    sizes[kEncNodes] = coderTablesSize(g, true);
    // One extra row follows the transform's memory; Wavelet_Encode places lastRow there, at the
    // same offset.
    sizes[kEncTransform] = ForwardTransform::memorySize(g) + alignUp(g.rowValues() * 2);
    // Strip lengths of 4 bytes each come first, then the copied regions, in the order
    // Wavelet_Encode cuts them.
    sizes[kEncTables] =
        alignUp(g.stripCount * 4) + alignUp(int64_t{params->regionCount} * sizeof(WaveletRegion));
    int64_t total = 0;
    for (int64_t s : sizes) {
        total += s;
    }
    if (total > kMaxWorkingBytes) {
        return kBadGeometry;
    }
    for (int i = 0; i < kWaveletRegions; ++i) {
        state->regionSize[i] = sizes[i];
        state->region[i] = nullptr;
    }
    return kOk;
}

Code Wavelet_Encode(const WaveletImage* image, WaveletEncodeParams* params, WaveletState* state) {
    if (state == nullptr || state->magic != kStateMagic) {
        return kBadStateMagic;
    }
    if (image == nullptr || params == nullptr) {
        return kBadGeometry;
    }
    if (!allRegionsAttached(*state)) {
        return kBadGeometry;
    }
    auto* e = static_cast<EncoderState*>(state->region[kEncControl]);
    if ((params->flags & kWaveletFirstCall) != 0) {
        const Code check = checkImage(*image, *params);
        if (check != kOk) {
            return check;
        }
        // Until the first call the control region is raw memory, so the first-call flag has to be
        // set on the call that starts a layer.
        e = std::construct_at(e);
        e->geometry = geometryFor(*image, *params);
        const LayerGeometry& g = e->geometry;
        e->codingType = params->codingType;
        e->qualityFloor = params->qualityFloor;
        e->limit = params->byteBudget > 0 ? std::min(params->byteBudget, kNoLimit) : kNoLimit;
        // With a flush but no seek callback, a header once handed over cannot be revisited. QU and
        // ST are then left out, since their values are known only at the end.
        e->keepStripTable = !(params->flush != nullptr && params->seek == nullptr);
        e->regionCount = params->regionCount;
        e->regionShift = params->regionShift;
        e->ring.base = static_cast<int16_t*>(state->region[kEncCoefficients]);
        e->ring.stripHeight = g.stripHeight;
        e->ring.rowValues = g.rowValues();
        e->ring.slots = g.ringSlots();
        layoutCoderTables(static_cast<uint8_t*>(state->region[kEncNodes]), g, true, e->codingType,
                          e->tables);
        auto* transformBlock = static_cast<uint8_t*>(state->region[kEncTransform]);
        e->transform.layout(transformBlock, g, e->ring);
        e->lastRow = reinterpret_cast<int16_t*>(transformBlock + ForwardTransform::memorySize(g));
        auto* tables = static_cast<uint8_t*>(state->region[kEncTables]);
        e->stripLengths = reinterpret_cast<uint32_t*>(tables);
        // The provisional header writes these zeros as its strip table, which reserves the space
        // for the real lengths.
        std::fill(e->stripLengths, e->stripLengths + g.stripCount, 0u);
        e->regions = reinterpret_cast<WaveletRegion*>(tables + alignUp(g.stripCount * 4));
        // The regions are copied, so the caller's array is needed only during this call.
        std::copy(params->regions, params->regions + params->regionCount, e->regions);

        StreamOpen how;
        how.buffer = params->output;
        how.capacity = params->outputCapacity;
        how.limit = e->limit;
        how.flush = params->flush;
        how.seek = params->seek;
        how.user = params->callbackUser;
        how.mode = StreamMode::Write;
        // Gives the stream the place where the buffer address is kept, since a flush callback may
        // put another buffer there.
        how.bufferSource = &params->output;
        const Code opened = e->stream.open(how);
        if (opened != kOk) {
            return opened;
        }
        // Quality 1 is a placeholder that makes the QU chunk appear when the strip table is kept.
        const Code written = writeHeader(e->stream, headerFor(*e, *image, *params, 1));
        if (written != kOk) {
            return written;
        }
        e->headerLength = e->stream.position();
    }
    // Once finishLayer has completed the strips, a further call is refused unless it starts a new
    // layer.
    if (e->finished) {
        return kBadGeometry;
    }
    // Each call may bring a different params object, so the stream must not go on reading the
    // address from the previous one.
    e->stream.setBufferSource(&params->output);
    const LayerGeometry& g = e->geometry;
    // The first call counts from 0 so that the header is included in bytesWritten.
    const int64_t before = (params->flags & kWaveletFirstCall) != 0 ? 0 : e->stream.position();
    if (params->firstLine != e->linesIn || params->endLine < params->firstLine ||
        params->endLine > g.height) {
        return kBadGeometry;
    }
    Code code = kOk;
    for (int64_t y = params->firstLine; y < params->endLine && code == kOk; ++y) {
        int16_t* row = e->transform.inputRow();
        convertInputLine(image->samples + y * image->stride, g.width, g.components, g.paddedWidth,
                         row);
        // The last real line seeds the padding below the image. It is saved before pushRow, while
        // the input row still holds the samples.
        if (y == g.height - 1) {
            std::memcpy(e->lastRow, row, static_cast<size_t>(g.rowValues()) * 2);
        }
        ++e->linesIn;
        code = pushRow(*e);
    }
    if (code == kOk && (params->flags & kWaveletLastCall) != 0) {
        // The last call is accepted only when every line of the image has come in; padding starts
        // right after the final one.
        code = e->linesIn == g.height ? finishLayer(*e, *image, *params) : kBadGeometry;
    }
    // If the first call ends at position 600 and the last call closes the stream at 900, they add
    // 600 and 300. After finishing, streamEnd is used because the position may stand just behind
    // the rewritten header.
    params->bytesWritten += (e->finished ? e->streamEnd : e->stream.position()) - before;
    params->quality = e->lowestQuality;
    // Catches a flush that failed without any step above returning an error for it.
    if (code == kOk && (e->stream.status() & kStatusFlushFailed) != 0) {
        code = kFlushFailed;
    }
    return code;
}
