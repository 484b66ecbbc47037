// Wavelet_DecodeReset, Wavelet_DecodeOpen, Wavelet_DecodeInit and
// Wavelet_Decode: the header, then strips decoded on demand as the inverse
// transform asks for their rows, and the layer's lines converted out.
#include "codec/wavelet/DecoderState.h"
#include "codec/wavelet/SampleConversion.h"
#include "codec/wavelet/Wavelet.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace tvx::wavelet;

namespace {

// Turns a wavelet layer stream back into image lines, pulling the work from the output end.
// Wavelet_DecodeOpen parses the header into the record kept in the header region,
// Wavelet_DecodeInit derives the sizes of the other regions from that record, and Wavelet_Decode
// cuts those regions up on its first call and then produces lines. Each line is a nextRow of the
// inverse transform, which gets its coefficient rows through DecoderProgress::row; that decodes
// further strips into the ring when needed. DecoderProgress sits at the start of the transform
// region and carries the position from one Wavelet_Decode call to the next.
int64_t progressBytes() {
    return alignUp(static_cast<int64_t>(sizeof(DecoderProgress)));
}

Code openStream(BitStream& stream, const WaveletDecodeParams& params) {
    StreamOpen how;
    // The stream is only read; the cast lets one type serve both directions.
    how.buffer = const_cast<uint8_t*>(params.stream);
    // For an empty stream the capacity is raised to 1 while valid stays 0, so no byte counts as
    // present.
    how.capacity = std::max<int64_t>(params.streamSize, 1);
    how.valid = params.streamSize;
    how.limit = params.byteBudget > 0 ? params.byteBudget : INT64_MAX / 4;
    how.mode = StreamMode::Read;
    return stream.open(how);
}

HeaderRecord* headerOf(WaveletState* state) {
    return static_cast<HeaderRecord*>(state->region[kDecHeader]);
}

} // namespace

namespace tvx::wavelet {

// Strips are decoded strictly in order, since each starts where the stream stands after the one
// before. With 16 rows per strip, row 40 lies in strip 2; if only strip 0 is decoded, the loop
// runs twice. Rows of strips already decoded come straight from the ring.
const int16_t* DecoderProgress::row(int64_t r) {
    const int64_t strip = r / geometry.stripHeight;
    while (stripsDecoded <= strip) {
        decodeNextStrip();
    }
    return ring.row(r);
}

void DecoderProgress::decodeNextStrip() {
    // The count advances before anything can fail, so a failing strip is counted too and the loop
    // in row() still ends.
    const int64_t n = stripsDecoded++;
    int16_t* slot = ring.slot(n);
    const int64_t values = geometry.stripHeight * geometry.rowValues();
    // The slot may hold an earlier strip, and after a failure this clearing is all a strip gets.
    // The factor 2 is the size of one int16_t.
    std::memset(slot, 0, static_cast<size_t>(values) * 2);
    if (!failed) {
        const ParsedHeader& h = record->header;
        StripJob job;
        job.geometry = &geometry;
        job.coefficients = slot;
        job.stripTop = n * geometry.stripHeight;
        job.codingType = h.codingType;
        job.stopPlane = stopPlaneOf(h.stopByte);
        job.regions = regions;
        job.regionCount = h.regionCount;
        job.regionShift = h.regionShift;
        job.tables = &tables;
        job.stream = &record->stream;
        const int64_t start = record->stream.position();
        // Without a strip table no length is known and 0 is passed.
        const int64_t length = h.hasStripTable ? stripLengths[n] : 0;
        const DecodedStrip done = decodeStrip(job, passLimit, start, length);
        if (done.code != kOk) {
            // Later strips keep all coefficients 0; the lines still come out.
            failed = true;
            failure = done.code;
        } else {
            // Only strips that decoded without a failure lower the reported quality; the code of
            // the first failure is kept in its own field.
            lowestQuality = std::min(lowestQuality, done.quality);
        }
    }
    signMagnitudeToTwos(slot, values);
}

} // namespace tvx::wavelet

// Forgets all region addresses without releasing them, so the caller must keep its own pointers to
// earlier blocks. Only the header region gets a size, which makes workingBlockSize ask for that
// one alone.
Code Wavelet_DecodeReset(WaveletState* state) {
    if (state == nullptr || state->magic != kStateMagic) {
        return kBadStateMagic;
    }
    for (int i = 0; i < kWaveletRegions; ++i) {
        state->regionSize[i] = 0;
        state->region[i] = nullptr;
    }
    state->regionSize[kDecHeader] = kHeaderRegionBytes;
    return kOk;
}

Code Wavelet_DecodeOpen(WaveletStreamInfo* info, WaveletDecodeParams* params, WaveletState* state) {
    if (state == nullptr || state->magic != kStateMagic) {
        return kBadStateMagic;
    }
    if (info == nullptr || params == nullptr || state->region[kDecHeader] == nullptr) {
        return kBadGeometry;
    }
    // The region is raw memory until here. The record's opened flag is set only at the very end,
    // and Wavelet_DecodeInit and Wavelet_Decode refuse a record without it.
    HeaderRecord* record = std::construct_at(headerOf(state));
    if (params->stream == nullptr || params->streamSize <= 0) {
        return kHeaderTruncated;
    }
    const Code opened = openStream(record->stream, *params);
    if (opened != kOk) {
        return opened;
    }
    ParsedHeader& h = record->header;
    HeaderTables tables;
    tables.privateData = params->privateData;
    tables.privateCapacity = params->privateCapacity;
    const Code parsed = parseHeader(record->stream, h, tables);
    *info = WaveletStreamInfo{};
    // Filled before the result is tested, so that a caller refused with kUnsupportedVersion can
    // still see which version the stream has.
    info->version = h.version;
    if (parsed != kOk) {
        return parsed;
    }
    // The header's sizes are unsigned 32-bit values; without the cap, one of 0x80000000 or more
    // would turn negative in info.
    info->height = static_cast<int32_t>(std::min<uint32_t>(h.height, INT32_MAX));
    info->width = static_cast<int32_t>(std::min<uint32_t>(h.width, INT32_MAX));
    // With coded data starting at offset 120 and strip lengths adding up to 5000, the total is
    // 5120.
    info->totalLength = h.hasStripTable ? h.dataOffset + h.stripLengthSum : 0;
    info->quality = h.quality;
    info->resolutionX = h.resolutionX;
    info->resolutionY = h.resolutionY;
    info->codingType = h.codingType;
    info->flags = h.flags;
    info->levels = h.levels;
    info->protectionLevel = h.protectionLevel;
    info->maxValue =
        h.maxValue != 0 ? static_cast<int32_t>(std::min<uint32_t>(h.maxValue, INT32_MAX)) : 255;
    info->privateLength = h.privateLength;
    params->privateComplete = h.privateCopied;
    LayerGeometry g;
    const Code checked = checkedGeometry(h, g);
    // The geometry itself is dropped; only the verdict counts. On refusal info is already filled
    // in, but the record is not marked as opened.
    if (checked != kOk) {
        return checked;
    }
    record->opened = true;
    return kOk;
}

Code Wavelet_DecodeInit(const WaveletImage* image, const WaveletDecodeParams* params,
                        WaveletState* state) {
    if (state == nullptr || state->magic != kStateMagic) {
        return kBadStateMagic;
    }
    if (image == nullptr || params == nullptr || state->region[kDecHeader] == nullptr ||
        !headerOf(state)->opened) {
        return kBadGeometry;
    }
    const ParsedHeader& h = headerOf(state)->header;
    LayerGeometry g;
    const Code checked = checkedGeometry(h, g);
    if (checked != kOk) {
        return checked;
    }
    if (image->width != g.width || image->height != g.height) {
        return kBadGeometry;
    }
    if (!outputSupported(image->sampleType, h.codingType)) {
        return kBadSampleType;
    }
    const int64_t bytesPerPixel = image->sampleType == kWaveletGrey ? 1 : 3;
    // A three-byte image 100 pixels wide needs a stride of at least 300. Negative strides fail
    // here as well.
    if (image->stride < g.width * bytesPerPixel) {
        return kBadGeometry;
    }
    int64_t sizes[kWaveletRegions] = {};
    sizes[kDecCoefficients] = g.ringValues() * 2;
    sizes[kDecNodes] = coderTablesSize(g, false);
    // The progress object comes first and the transform's memory follows it; Wavelet_Decode splits
    // the region at the same progressBytes() offset, so both must change together.
    sizes[kDecTransform] = progressBytes() + InverseTransform::memorySize(g);
    sizes[kDecTables] =
        alignUp(g.stripCount * 4) + alignUp(int64_t{h.regionCount} * sizeof(WaveletRegion));
    int64_t total = 0;
    // Region 0 is skipped here and below: it holds the header record, which must outlive this
    // call.
    for (int i = 1; i < kWaveletRegions; ++i) {
        total += sizes[i];
    }
    if (total > kMaxWorkingBytes) {
        return kMalformedHeader;
    }
    // Sizes are stored only after every check has passed. Clearing the addresses makes
    // workingBlockSize count these regions again.
    for (int i = 1; i < kWaveletRegions; ++i) {
        state->regionSize[i] = sizes[i];
        state->region[i] = nullptr;
    }
    return kOk;
}

Code Wavelet_Decode(WaveletImage* image, WaveletDecodeParams* params, WaveletState* state) {
    if (state == nullptr || state->magic != kStateMagic) {
        return kBadStateMagic;
    }
    if (image == nullptr || params == nullptr) {
        return kBadGeometry;
    }
    if (!allRegionsAttached(*state)) {
        return kBadGeometry;
    }
    HeaderRecord* record = headerOf(state);
    if (!record->opened) {
        return kBadGeometry;
    }
    auto* transformBlock = static_cast<uint8_t*>(state->region[kDecTransform]);
    // On later calls this reads the object the first call built, so the block must neither move
    // nor be altered between calls.
    auto* p = reinterpret_cast<DecoderProgress*>(transformBlock);
    if ((params->flags & kWaveletFirstCall) != 0) {
        p = std::construct_at(p);
        p->record = record;
        ParsedHeader& h = record->header;
        const Code checked = checkedGeometry(h, p->geometry);
        if (checked != kOk) {
            return checked;
        }
        const LayerGeometry& g = p->geometry;
        if (image->width != g.width || image->height != g.height || image->samples == nullptr ||
            !outputSupported(image->sampleType, h.codingType)) {
            return kBadGeometry;
        }
        auto* tables = static_cast<uint8_t*>(state->region[kDecTables]);
        p->stripLengths = reinterpret_cast<uint32_t*>(tables);
        p->regions = reinterpret_cast<WaveletRegion*>(tables + alignUp(g.stripCount * 4));
        // The header once more from the start, now keeping the strip table
        // and the regions.
        Code code = openStream(record->stream, *params);
        if (code != kOk) {
            return code;
        }
        ParsedHeader again;
        HeaderTables keep;
        keep.stripLengths = p->stripLengths;
        keep.stripCapacity = g.stripCount;
        // Parsing goes to a full-sized local array because the region table has room only for the
        // count found when the stream was opened. The copy waits until both counts are known to
        // agree.
        WaveletRegion regions[kMaxRegions];
        keep.regions = regions;
        code = parseHeader(record->stream, again, keep);
        if (code != kOk) {
            return code;
        }
        // The tables were sized from the first parse, so a stream that now describes other counts
        // is refused.
        if (again.regionCount != h.regionCount || again.stripCount != h.stripCount ||
            again.hasStripTable != h.hasStripTable) {
            return kMalformedHeader;
        }
        std::copy(regions, regions + h.regionCount, p->regions);
        // The stream's protection level can only lower the caller's limit: 60 asked for and 40 in
        // PW gives 40.
        p->passLimit = std::min(params->highestQuality, h.protectionLevel);
        p->ring.base = static_cast<int16_t*>(state->region[kDecCoefficients]);
        p->ring.stripHeight = g.stripHeight;
        p->ring.rowValues = g.rowValues();
        p->ring.slots = g.ringSlots();
        layoutCoderTables(static_cast<uint8_t*>(state->region[kDecNodes]), g, false, h.codingType,
                          p->tables);
        // Passing p makes it the transform's source of coefficient rows, which links nextRow to
        // DecoderProgress::row.
        p->transform.layout(transformBlock + progressBytes(), g, p);
    }
    const LayerGeometry& g = p->geometry;
    // A run may skip lines ahead but cannot go back to lines already produced.
    if (params->firstLine < p->linesOut || params->endLine < params->firstLine ||
        params->endLine > g.height) {
        return kBadGeometry;
    }
    for (int64_t y = p->linesOut; y < params->endLine; ++y) {
        const int16_t* row = p->transform.nextRow();
        if (y >= params->firstLine) {
            convertOutputLine(row, g.width, g.components, record->header.codingType,
                              image->sampleType, image->samples + y * image->stride);
        }
        p->linesOut = y + 1;
    }
    // A strip failure is reported only through stripFailure; the call itself still answers kOk.
    params->quality = p->lowestQuality;
    params->stripFailure = p->failure;
    return kOk;
}
