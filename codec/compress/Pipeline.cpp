/*
 * Turns the lines of one page into a finished page in the output. feed converts each line into a
 * ring of recent lines, from which segmentation and then classification work, each lagging behind
 * the input. codeLine passes every classified line to the mask plane and to the thumbnail,
 * background and foreground builders. finish drains the lines still held back, then writes the
 * page. The order is fixed: start once, feed once per page line, then finish once, after which the
 * working memory is gone.
 */
#include "codec/compress/Pipeline.h"

#include "codec/Result.h"
#include "codec/analysis/LineConvert.h"
#include "codec/container/AppendPoint.h"
#include "codec/container/PageDirectory.h"
#include "codec/include/pvcodec.h"
#include "codec/layers/WaveletLayer.h"
#include "codec/mask/MaskCoder.h"

#include <algorithm>
#include <cstring>

namespace pvc {

namespace {

// Floor for the foreground and background budgets, which applies even when the mask has used up
// the whole page budget.
constexpr int64_t kMinLayerBudget = 256;
// Number of samples in a layer from which writeColourLayer switches to strip mode.
constexpr int64_t kStripModeBytes = 1048576;
// Bit 0x80 is clear, so packMask writes a 1 bit for an overridden pixel. The value equals
// kSegNone.
constexpr uint8_t kOverrideClass = 32;

bool colourScheme(int32_t s) {
    return s == 0 || s == IPV_Scheme_Embedded || s == IPV_Scheme_Baseline;
}

// The largest power of two that fits the longer side, as an exponent, but at least 1. For a side
// of 100, 64 fits and 128 does not, which gives 6 levels.
int thumbnailLevels(int width, int height) {
    int m = std::max(width, height);
    int levels = 1;
    if (m >= 2) {
        levels = 0;
        while ((2 << levels) <= m) {
            ++levels;
        }
    }
    return levels;
}

} // namespace

Pipeline::Pipeline(const Allocator* allocator)
    : allocator_(allocator), analysisBlock_(allocator), codingBlock_(allocator),
      overrideRing_(allocator) {}

int Pipeline::start(const CompressProps& props, int channels) {
    // A copy of the settled table; the pipeline never looks at the handle's table again.
    props_ = props;
    width_ = props[IPV_Prop_Width];
    height_ = props[IPV_Prop_Lines];
    colourType_ = props[IPV_Prop_ColourType];
    channels_ = channels;
    mode_ = props[IPV_Prop_SegmentationMode];
    const int32_t fg = props[IPV_Prop_ForegroundCompression];
    const int32_t bg = props[IPV_Prop_BackgroundCompression];
    const int32_t mask = props[IPV_Prop_MaskCompression];
    // Refuses combinations that cannot make a page: without a mask there must be a background and
    // no foreground. settle may have changed these values, so they are checked again together.
    if (!colourScheme(fg) || !colourScheme(bg) ||
        !colourScheme(props[IPV_Prop_ThumbnailCompression]) ||
        !(mask == 0 || mask == IPV_Scheme_Group4 || mask == IPV_Scheme_Jbig) ||
        (mask == 0 && (bg == 0 || fg != 0))) {
        return kErrCoder;
    }
    maskOn_ = mask != 0 && mode_ != IPV_Segment_None;

    const int b = props[IPV_Prop_Sensitivity];
    SegmentParams sp;
    sp.width = width_;
    sp.height = height_;
    sp.none = mode_ == IPV_Segment_None;
    sp.adaptive = !sp.none && props[IPV_Prop_AdaptiveSegmentation] == 1;
    sp.threshold = props[IPV_Prop_Threshold];
    sp.sensitivity = b;
    segmenter_.setup(sp);

    ClassifyParams cp;
    cp.width = width_;
    cp.height = height_;
    cp.resolution = props[IPV_Prop_Resolution];
    cp.mode = mode_;
    cp.layers = fg != 0 || bg != 0;
    cp.limits = edgeLimitsFor(b);
    classifier_.setup(cp);

    ThumbParams tp;
    tp.enabled = props[IPV_Prop_ThumbnailCompression] != 0;
    tp.pageWidth = width_;
    tp.pageHeight = height_;
    tp.maxWidth = props[IPV_Prop_ThumbnailWidth];
    tp.maxHeight = props[IPV_Prop_ThumbnailHeight];
    tp.colourInput = channels == 3;
    tp.mask = maskOn_;
    tp.background = bg != 0;
    tp.foreground = fg != 0;
    thumb_.setup(tp);

    ColourBuilderParams fp;
    fp.enabled = fg != 0;
    fp.foreground = true;
    fp.pageWidth = width_;
    fp.pageHeight = height_;
    fp.factor = props[IPV_Prop_ForegroundFactor];
    fp.channels = channels;
    foreground_.setup(fp);
    // Copies the page size and channels from the foreground, so it must follow the lines that fill
    // them; only the differing fields are then replaced.
    ColourBuilderParams bp = fp;
    bp.enabled = bg != 0;
    bp.foreground = false;
    bp.wholePage = mode_ == IPV_Segment_None;
    bp.factor = props[IPV_Prop_BackgroundFactor];
    background_.setup(bp);
    // The longest delay of the three builders, which sets how many extra rounds finish runs.
    codeLatency_ = std::max({thumb_.latency(), foreground_.latency(), background_.latency()});

    // Analysis stage: a history of converted lines long enough for both the
    // segmentation and the classification window, then their own memory.
    historyLines_ = analysisLatency() + 2;
    const size_t lineBytes = static_cast<size_t>(width_) * channels_;
    // The layout is made twice with the same takes in the same order: this pass only adds up the
    // sizes, the second hands out the pointers. A take added or changed in one must be changed in
    // the other, or the pointers run past the block.
    Carver plan;
    plan.take<uint8_t>(lineBytes * historyLines_);
    plan.take<uint8_t>(static_cast<size_t>(width_));
    plan.take<uint8_t>(static_cast<size_t>(width_));
    const size_t segBytes = segmenter_.memorySize();
    const size_t classBytes = classifier_.memorySize();
    plan.takeBlock(segBytes);
    plan.takeBlock(classBytes);
    int rc = analysisBlock_.allocate(plan.used());
    if (rc != 0) {
        return rc;
    }
    Carver place(analysisBlock_.data());
    history_ = place.take<uint8_t>(lineBytes * historyLines_);
    segLine_ = place.take<uint8_t>(static_cast<size_t>(width_));
    classLine_ = place.take<uint8_t>(static_cast<size_t>(width_));
    segmenter_.layout(place.takeBlock(segBytes));
    classifier_.layout(place.takeBlock(classBytes));

    // Coding stage: the working and output buffer, the mask plane, then the
    // three builders.
    const size_t maskBytes = maskOn_ ? static_cast<size_t>(maskRowBytes(width_)) * height_ : 0;
    // A block apart from the analysis memory, so that finish can release that one before the
    // layers are encoded.
    Carver coding;
    coding.take<uint8_t>(static_cast<size_t>(props[IPV_Prop_BufferSize]));
    coding.take<uint8_t>(maskBytes);
    coding.takeBlock(thumb_.memorySize());
    coding.takeBlock(background_.memorySize());
    coding.takeBlock(foreground_.memorySize());
    rc = codingBlock_.allocate(coding.used());
    if (rc != 0) {
        return rc;
    }
    Carver cplace(codingBlock_.data());
    buffer_ = cplace.take<uint8_t>(static_cast<size_t>(props[IPV_Prop_BufferSize]));
    maskPlane_ = cplace.take<uint8_t>(maskBytes);
    thumb_.layout(cplace.takeBlock(thumb_.memorySize()));
    background_.layout(cplace.takeBlock(background_.memorySize()));
    foreground_.layout(cplace.takeBlock(foreground_.memorySize()));
    inputLines_ = 0;
    return kOk;
}

uint8_t* Pipeline::history(int line) {
    return history_ + static_cast<size_t>(line % historyLines_) * width_ * channels_;
}

uint8_t* Pipeline::overrideSlot(int line) {
    return overrideRing_.data() + static_cast<size_t>(line % overrideLines_) * width_;
}

int Pipeline::feed(const uint8_t* input, const uint8_t* overrideLine) {
    const int i = inputLines_;
    // Only the first line decides whether the page has an override plane. If it comes without one,
    // planes given later are ignored.
    if (i == 0 && overrideLine != nullptr) {
        overrideLines_ = analysisLatency() + 1;
        int rc = overrideRing_.allocate(static_cast<size_t>(overrideLines_) * width_);
        if (rc != 0) {
            return kErrNoMemory;
        }
        overrideOn_ = true;
    }
    if (overrideOn_) {
        // A call without a plane on a page begun with one keeps nothing back.
        if (overrideLine != nullptr) {
            std::memcpy(overrideSlot(i), overrideLine, static_cast<size_t>(width_));
        } else {
            std::memset(overrideSlot(i), 0, static_cast<size_t>(width_));
        }
    }
    if (!lineConvert(colourType_, width_, input, history(i))) {
        return kErrCoder;
    }
    // The new line must reach the segmenter before analyse runs, since the class line asked for
    // there lies further back and may depend on it.
    segmenter_.pushLine(i, history(i), channels_);
    ++inputLines_;
    return analyse(i);
}

int Pipeline::analyse(int i) {
    const int n = i - segmenter_.latency();
    if (n < 0) {
        return kOk;
    }
    bool produced = false;
    if (n < height_) {
        segmenter_.classLine(n, history(n), channels_, segLine_);
        produced = classifier_.line(n, segLine_, history(n), channels_, classLine_);
    } else if (classifier_.latency() > 0) {
        produced = classifier_.line(n, nullptr, nullptr, channels_, classLine_);
    }
    if (produced) {
        const int d = n - classifier_.latency();
        // Keeps the lead-in and any surplus drain rounds from coding lines outside the page.
        if (d >= 0 && d < height_) {
            codeLine(d, history(d), classLine_);
        }
    }
    return kOk;
}

void Pipeline::codeLine(int d, const uint8_t* analysis, const uint8_t* classes) {
    uint8_t* cls = classLine_;
    // analyse passes classLine_ itself, and memcpy must not be given overlapping memory, so the
    // copy is made only for another source.
    if (classes != cls) {
        std::memcpy(cls, classes, static_cast<size_t>(width_));
    }
    // Applied before the mask and the builders see the classes, so that all layers agree on an
    // overridden pixel. Any nonzero byte in the plane counts.
    if (overrideOn_) {
        const uint8_t* ov = overrideSlot(d);
        for (int x = 0; x < width_; ++x) {
            if (ov[x] != 0) {
                cls[x] = kOverrideClass;
            }
        }
    }
    packMask(d, cls);
    thumb_.line(d, analysis, cls);
    background_.line(d, analysis, cls);
    foreground_.line(d, analysis, cls);
}

// MaskLine_Pack: a 0 bit for a mask pixel, most significant bit first, the
// last byte padded with 0 bits; inverted, padding included, when the mask's
// photometric value is not 1.
void Pipeline::packMask(int d, const uint8_t* classes) {
    if (!maskOn_) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(maskRowBytes(width_));
    uint8_t* row = maskPlane_ + rowBytes * d;
    // The bits are set with OR below, so the row has to start at zero; this also gives the padding
    // its 0 bits.
    std::memset(row, 0, rowBytes);
    for (int x = 0; x < width_; ++x) {
        if ((classes[x] & 0x80) == 0) {
            // Pixel 10 goes to byte 1 as 0x80 >> 2, which is 0x20.
            row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
}

int Pipeline::finish(const PipelineIo& io, PageWritten& written) {
    const int flushEnd = height_ + analysisLatency();
    for (int i = height_; i < flushEnd; ++i) {
        analyse(i);
    }
    // The builders lag too. Each receives null lines numbered on from the page height, but only as
    // many as its own delay.
    for (int j = 0; j < codeLatency_; ++j) {
        const int n = height_ + j;
        if (j < thumb_.latency()) {
            thumb_.line(n, nullptr, nullptr);
        }
        if (j < foreground_.latency()) {
            foreground_.line(n, nullptr, nullptr);
        }
        if (j < background_.latency()) {
            background_.line(n, nullptr, nullptr);
        }
    }
    // No line needs analysing any more. Releasing this memory before writePage lowers the peak
    // while the layers are encoded.
    analysisBlock_.reset();
    int rc = writePage(io, written);
    // The mask plane and the builders' images live in this block, so it must stay until writePage
    // returns; it is released on failure as well.
    codingBlock_.reset();
    overrideRing_.reset();
    return rc;
}

void Pipeline::fillDescriptor(PageDescriptor& page, uint16_t index, uint16_t count) const {
    page = PageDescriptor{};
    page.pageIndex = index;
    page.pageCount = count;
    const uint32_t res = static_cast<uint32_t>(props_[IPV_Prop_Resolution]);
    page.xResNum = page.yResNum = res;
    page.xResDen = page.yResDen = 1;
    page.orientation = 1;

    page.mask.width = static_cast<uint32_t>(width_);
    page.mask.height = static_cast<uint32_t>(height_);
    page.mask.photometric = 1;
    if (maskOn_) {
        page.mask.bits = 1;
        page.mask.samples = 1;
        page.mask.scheme = static_cast<uint16_t>(props_[IPV_Prop_MaskCompression]);
        // The nonzero count marks the mask as planned when pageDirectorySize works from this
        // descriptor. writePage puts in the real size once the mask is written.
        page.mask.bytes = 1;
    }
    const bool colour = channels_ == 3;
    // Shared by both colour layers. The sample format is filled in even for a layer that is off,
    // but size, scheme and the nonzero byte count only for one that will be written.
    auto plan = [&](LayerRecord& l, const ColourBuilder& builder, int32_t scheme) {
        l.photometric = colour ? 2 : 1;
        l.samples = colour ? 3 : 1;
        l.bits = 8;
        if (builder.enabled()) {
            l.width = static_cast<uint32_t>(builder.width());
            l.height = static_cast<uint32_t>(builder.height());
            l.scheme = static_cast<uint16_t>(scheme);
            l.bytes = 1;
        }
    };
    plan(page.fore, foreground_, props_[IPV_Prop_ForegroundCompression]);
    plan(page.back, background_, props_[IPV_Prop_BackgroundCompression]);
    if (thumb_.enabled()) {
        page.thumb.width = static_cast<uint32_t>(thumb_.width());
        page.thumb.height = static_cast<uint32_t>(thumb_.height());
        page.thumb.bits = 8;
        page.thumb.scheme = static_cast<uint16_t>(props_[IPV_Prop_ThumbnailCompression]);
        // Taken from the thumbnail builder and not from the page, so the two may differ in
        // channels.
        page.thumb.photometric = thumb_.channels() == 3 ? 2 : 1;
        page.thumb.samples = static_cast<uint16_t>(thumb_.channels());
        page.thumb.bytes = 1;
    }
}

// Encodes one layer at the current output position and records its size. Exactly one of builder
// and thumb must be non-null: it supplies the samples and the reduction factor.
int Pipeline::writeColourLayer(const ColourBuilder* builder, const ThumbBuilder* thumb,
                               LayerRecord& record, int64_t budget, int quality, int levels,
                               ByteWriter& out) {
    const uint32_t before = out.position;
    // Replaces the planned count, so a layer skipped by the test below is recorded as empty.
    record.bytes = 0;
    if (record.scheme == 0 || budget < 1) {
        return kOk;
    }
    LayerEncodeRequest rq;
    rq.width = static_cast<int>(record.width);
    rq.height = static_cast<int>(record.height);
    rq.channels = record.photometric == 2 ? 3 : 1;
    rq.samples = builder != nullptr ? builder->layer() : thumb->image();
    const int factor =
        builder != nullptr
            ? std::max(1, props_[builder == &foreground_ ? IPV_Prop_ForegroundFactor
                                                         : IPV_Prop_BackgroundFactor])
            : thumb->factor();
    // The layer is smaller than the page by the factor, and its resolution drops with it: 300 at a
    // factor of 3 becomes 100.
    rq.resolution = props_[IPV_Prop_Resolution] / factor;
    rq.levels = std::clamp(levels, kMinWaveletLevels, kMaxWaveletLevels);
    // A layer of 700 by 500 with 3 channels has 1050000 samples, above the limit of 1048576, and
    // is coded in strips; 690 by 500 has 1035000 and is not. The baseline scheme uses strips at
    // any size.
    rq.stripMode = static_cast<int64_t>(rq.height) * rq.width * rq.channels >= kStripModeBytes ||
                   record.scheme == IPV_Scheme_Baseline;
    if (rq.stripMode) {
        // The record must name the scheme actually used, because the final directory is written
        // from it after the layers.
        record.scheme = IPV_Scheme_Baseline;
    }
    rq.budget = budget;
    rq.qualityFloor = quality;
    rq.buffer = buffer_;
    rq.capacity = static_cast<size_t>(props_[IPV_Prop_BufferSize]);
    int rc = waveletEncodeLayer(*allocator_, rq, out);
    if (rc != 0) {
        return rc == kErrNoMemory ? rc : kErrCoder;
    }
    record.bytes = out.position - before;
    return kOk;
}

int Pipeline::writePage(const PipelineIo& io, PageWritten& written) {
    ByteWriter out{io.write, io.writeUser, 0, false};
    AppendPlan plan;
    bool appending = false;
    uint32_t pageStart = 0;
    uint16_t index = 0;
    uint16_t count = 1;
    if (io.append) {
        if (io.read == nullptr) {
            return kErrCoder;
        }
        uint8_t probe = 0;
        // A single byte is read to see whether there is a file to append to. If nothing comes
        // back, the page is written as the first one at offset 0.
        if (io.read(&probe, 0, 1, io.readUser) > 0) {
            if (findAppendPoint(io.read, io.readUser, plan) != kOk) {
                return kErrCoder;
            }
            appending = true;
            pageStart = plan.pageStart;
            index = plan.pageIndex;
            count = plan.pageCount;
            // The new page does not begin right at the old end, so a zero byte is written there
            // first.
            if (plan.pageStart != plan.fileLength) {
                const uint8_t pad = 0;
                if (!out.writeAt(plan.fileLength, &pad, 1)) {
                    return kErrCoder;
                }
            }
        }
    }

    PageDescriptor page;
    fillDescriptor(page, index, count);
    const uint32_t blockSize = pageDirectorySize(page, pageStart == 0);
    Block directory(allocator_);
    int rc = directory.allocate(blockSize);
    if (rc != 0) {
        return kErrNoMemory;
    }
    // Claims the space of the directory ahead of the layers. Its sizes and offsets are not known
    // yet, so the same block is written again at the end.
    if (!out.writeAt(pageStart, directory.data(), blockSize)) {
        return kErrCoder;
    }
    // Layer data starts right after the directory, and the sizes recorded below are differences of
    // this position.
    out.position = pageStart + blockSize;

    rc = writeColourLayer(nullptr, &thumb_, page.thumb, props_[IPV_Prop_ThumbnailBytes],
                          props_[IPV_Prop_ThumbnailQuality],
                          thumbnailLevels(thumb_.width(), thumb_.height()), out);
    if (rc != 0) {
        return rc;
    }
    if (maskOn_) {
        const uint32_t before = out.position;
        const uint32_t res = static_cast<uint32_t>(props_[IPV_Prop_Resolution]);
        rc = page.mask.scheme == IPV_Scheme_Jbig
                 ? maskWriteJbig(maskPlane_, page.mask.width, page.mask.height, res, out)
                 : maskWriteGroup4(*allocator_, maskPlane_, page.mask.width, page.mask.height, res,
                                   page.mask.photometric, out);
        if (rc != 0) {
            return rc == kErrNoMemory ? rc : kErrCoder;
        }
        page.mask.bytes = out.position - before;
    }

    // The byte budget of the colour layers; the mask is lossless and the
    // thumbnail has its own budget.
    const int64_t area = static_cast<int64_t>(width_) * height_;
    const int64_t ratio = props_[IPV_Prop_CompressionRatio];
    // The uncompressed page size divided by the ratio. A page of 1000 by 800 at a ratio of 100
    // gets 7000 bytes if bitonal, 8000 if grey and 24000 in colour.
    int64_t total = 0;
    if (colourType_ == IPV_Colour_Bitonal) {
        total = area * 7 / 8 / ratio;
    } else if (colourType_ == IPV_Colour_Grey) {
        total = area / ratio;
    } else {
        total = 3 * area / ratio;
    }
    // Counts the directory, thumbnail and mask against the total, so what remains can be negative;
    // the floor below then takes over.
    const int64_t used = static_cast<int64_t>(out.position) - pageStart;
    // With a background to follow, the foreground may use a third of the rest. A total of 24000
    // with 6000 used gives it 6000.
    int64_t fgBudget = page.back.scheme != 0 ? (total - used) / 3 : total - used;
    fgBudget = std::max(fgBudget, kMinLayerBudget);
    rc = writeColourLayer(&foreground_, nullptr, page.fore, fgBudget,
                          props_[IPV_Prop_ForegroundQuality], props_[IPV_Prop_ForegroundLevels],
                          out);
    if (rc != 0) {
        return rc;
    }
    // The background receives whatever the foreground left unspent. If that took 5000 of its 6000,
    // 13000 remain of a total of 24000 with 6000 used before.
    const int64_t bgBudget = std::max(total - (used + page.fore.bytes), kMinLayerBudget);
    rc = writeColourLayer(&background_, nullptr, page.back, bgBudget,
                          props_[IPV_Prop_BackgroundQuality], props_[IPV_Prop_BackgroundLevels],
                          out);
    if (rc != 0) {
        return rc;
    }

    page.orientation = 1;
    // Must come after the last layer, since sizes and schemes are only final now. The block keeps
    // the length reserved at the start, so it does not reach into the layer data.
    pageWriteDirectory(page, directory.data(), pageStart, 0);
    if (!out.writeAt(pageStart, directory.data(), blockSize)) {
        return kErrCoder;
    }
    // Only a complete new page is linked into the old file.
    if (appending && patchAppend(io.read, io.readUser, plan, out) != kOk) {
        return kErrCoder;
    }
    written.maskBytes = static_cast<int32_t>(page.mask.bytes);
    written.foregroundBytes = static_cast<int32_t>(page.fore.bytes);
    written.backgroundBytes = static_cast<int32_t>(page.back.bytes);
    // Taken from the offset of the first layer that has data, in the order mask, foreground,
    // background. The thumbnail is not considered, and the value is 0 if none of the three was
    // written.
    written.headerBytes = 0;
    if (page.mask.bytes > 0) {
        written.headerBytes = static_cast<int32_t>(page.mask.offset);
    } else if (page.fore.bytes > 0) {
        written.headerBytes = static_cast<int32_t>(page.fore.offset);
    } else if (page.back.bytes > 0) {
        written.headerBytes = static_cast<int32_t>(page.back.offset);
    }
    return kOk;
}

} // namespace pvc
