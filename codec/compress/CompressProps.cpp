/*
 * Holds the defaults, the permitted values and the write access of the compression settings,
 * indexed by property id. SetProp asks whether an id is defined, then whether it is read-only,
 * then whether the value fits, and stores it with put only if all three agree. Defaults go into
 * value alone, so isSet still tells what the caller chose, which settle needs to pick automatic
 * values. The table does no bounds check, so an id has to pass compressPropDefined before it is
 * used as an index.
 */
#include "codec/compress/CompressProps.h"

#include "codec/Result.h"
#include "codec/include/pvcodec.h"

namespace pvc {

void CompressProps::reset() {
    for (int i = 0; i < kPropCount; ++i) {
        value[i] = kUnset;
        set[i] = false;
    }
    // Leaves set at false. Ids without a line below, such as the width, stay at kUnset.
    auto def = [this](int id, int32_t v) { value[id] = v; };
    def(IPV_Prop_BackgroundCompression, IPV_Scheme_Embedded);
    def(IPV_Prop_BackgroundFactor, 3);
    def(IPV_Prop_BackgroundBytes, 0);
    def(IPV_Prop_MaskCompression, IPV_Scheme_Jbig);
    def(IPV_Prop_MaskBytes, 0);
    def(IPV_Prop_BitsPerSample, 8);
    def(IPV_Prop_ForegroundCompression, IPV_Scheme_Embedded);
    def(IPV_Prop_ForegroundFactor, 3);
    def(IPV_Prop_ForegroundBytes, 0);
    def(IPV_Prop_HeaderBytes, 0);
    def(IPV_Prop_ForegroundLevels, 7);
    def(IPV_Prop_BackgroundLevels, 7);
    def(IPV_Prop_Started, 0);
    def(IPV_Prop_BackgroundQuality, 42);
    def(IPV_Prop_ForegroundQuality, 42);
    def(IPV_Prop_ThumbnailQuality, 42);
    def(IPV_Prop_CompressionRatio, 10000);
    def(IPV_Prop_Resolution, 150);
    def(IPV_Prop_Sensitivity, 50); // kept as 100 minus the value set
    def(IPV_Prop_Threshold, 128);
    def(IPV_Prop_ThumbnailHeight, 100);
    def(IPV_Prop_ThumbnailCompression, 0);
    def(IPV_Prop_ThumbnailBytes, 1024);
    def(IPV_Prop_ThumbnailWidth, 100);
}

// The upper bound of 34 matches kPropCount, which is 35, so every id accepted here is a valid
// index. 16 and 27 are gaps in the numbering.
bool compressPropDefined(int id) {
    return id >= 1 && id <= 34 && id != 16 && id != 27;
}

// The library writes these itself, straight into the table and past this check.
bool compressPropReadOnly(int id) {
    return id == IPV_Prop_BackgroundBytes || id == IPV_Prop_MaskBytes ||
           id == IPV_Prop_ForegroundBytes || id == IPV_Prop_HeaderBytes || id == IPV_Prop_Started ||
           id == IPV_Prop_LinesRemaining;
}

int compressPropCheck(int id, int32_t v) {
    auto range = [v](int32_t lo, int32_t hi) { return v >= lo && v <= hi ? kOk : kErrBadValue; };
    auto atLeast = [v](int32_t lo) { return v >= lo ? kOk : kErrBadValue; };
    switch (id) {
    case IPV_Prop_BackgroundCompression:
    case IPV_Prop_ForegroundCompression:
    case IPV_Prop_ThumbnailCompression:
        // A wrong scheme gives kErrBadProperty, not the kErrBadValue used for wrong numbers.
        return v == 0 || v == IPV_Scheme_Embedded || v == IPV_Scheme_Baseline ? kOk
                                                                              : kErrBadProperty;
    case IPV_Prop_MaskCompression:
        return v == 0 || v == IPV_Scheme_Group4 || v == IPV_Scheme_Jbig ? kOk : kErrBadProperty;
    case IPV_Prop_BackgroundFactor:
    case IPV_Prop_ForegroundFactor:
        return atLeast(0);
    case IPV_Prop_BitsPerSample:
        return v == 1 || v == 8 ? kOk : kErrBadValue;
    case IPV_Prop_BufferSize:
        return atLeast(1);
    case IPV_Prop_ColourType:
        return range(100, 104);
    case IPV_Prop_Lines:
        return atLeast(1);
    case IPV_Prop_ForegroundLevels:
    case IPV_Prop_BackgroundLevels:
        return range(1, 10);
    case IPV_Prop_BackgroundQuality:
    case IPV_Prop_ForegroundQuality:
    case IPV_Prop_ThumbnailQuality:
        return range(1, 60);
    case IPV_Prop_AdaptiveSegmentation:
        return range(0, 1);
    case IPV_Prop_CompressionRatio:
        // The ratio divides the page area in writePage, so 0 must not get in.
        return atLeast(1);
    case IPV_Prop_Resolution:
        return atLeast(75);
    case IPV_Prop_LineStride:
        // The smallest valid stride depends on the colour type and width, which may be set later,
        // so settle tests it.
        return kOk;
    case IPV_Prop_SegmentationMode:
        return range(200, 203);
    case IPV_Prop_Sensitivity:
        return range(0, 100);
    case IPV_Prop_Threshold:
        return range(0, 255);
    case IPV_Prop_ThumbnailHeight:
    case IPV_Prop_ThumbnailBytes:
    case IPV_Prop_ThumbnailWidth:
    case IPV_Prop_Width:
        return atLeast(1);
    default:
        return kErrBadProperty;
    }
}

} // namespace pvc
