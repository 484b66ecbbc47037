// The seven compression entry points.
#include "codec/Result.h"
#include "codec/api/Handles.h"

#include <new>

using namespace pvc;

namespace {

IPV_CompressProcess* handleOf(IPV_CompressProcess* h) {
    return checkedHandle(h, kCompressMagic);
}

// Bytes in one unpadded input row: packed bits rounded up for bitonal, one byte a pixel for grey,
// three for the other types. A row 10 pixels wide needs 2, 10 or 30 bytes.
int minimumStride(int type, int32_t width) {
    if (type == IPV_Colour_Bitonal) {
        return (width + 7) / 8;
    }
    return type == IPV_Colour_Grey ? width : 3 * width;
}

// Fixes the automatic values and checks the settings before the first line.
int settle(IPV_CompressProcess* h) {
    CompressProps& p = h->props;
    // These four have no default, so reset leaves them at kUnset and only the caller can supply
    // them.
    for (int id : {IPV_Prop_BufferSize, IPV_Prop_ColourType, IPV_Prop_Lines, IPV_Prop_Width}) {
        if (!p.isSet(id)) {
            return kErrMissingProperty;
        }
    }
    if (h->write == nullptr) {
        return kErrNoWriter;
    }
    const int type = p[IPV_Prop_ColourType];
    const int32_t width = p[IPV_Prop_Width];
    if (p.isSet(IPV_Prop_LineStride) && p[IPV_Prop_LineStride] < minimumStride(type, width)) {
        return kErrStrideTooSmall;
    }
    // Automatic values go straight into the table and not through put, so isSet stays false. If a
    // later check fails, the next attempt derives them again from the colour type and width then
    // in force.
    if (!p.isSet(IPV_Prop_SegmentationMode)) {
        p.value[IPV_Prop_SegmentationMode] =
            type == IPV_Colour_Bitonal ? IPV_Segment_Light : IPV_Segment_FullColumnLimited;
    }
    if (!p.isSet(IPV_Prop_AdaptiveSegmentation)) {
        p.value[IPV_Prop_AdaptiveSegmentation] = type == IPV_Colour_Bitonal ? 0 : 1;
    }
    if (!p.isSet(IPV_Prop_LineStride)) {
        p.value[IPV_Prop_LineStride] = minimumStride(type, width);
    }
    // Without segmentation no pixel is assigned to a mask or foreground, so both are switched off
    // whatever the caller chose. Pipeline::start then still demands a background.
    if (p[IPV_Prop_SegmentationMode] == IPV_Segment_None) {
        p.value[IPV_Prop_ForegroundCompression] = 0;
        p.value[IPV_Prop_MaskCompression] = 0;
    }
    // A segmented bitonal page is carried by its mask alone; an unsegmented one keeps only the
    // background.
    if (type == IPV_Colour_Bitonal) {
        p.value[IPV_Prop_ForegroundCompression] = 0;
        if (p[IPV_Prop_SegmentationMode] != IPV_Segment_None) {
            p.value[IPV_Prop_BackgroundCompression] = 0;
        }
    }
    // A reduction factor of 0 passes the setter but no layer can be built
    // with it.
    if ((p[IPV_Prop_ForegroundCompression] != 0 && p[IPV_Prop_ForegroundFactor] < 1) ||
        (p[IPV_Prop_BackgroundCompression] != 0 && p[IPV_Prop_BackgroundFactor] < 1)) {
        // Started is still false here, so the caller may correct the property and call again.
        return kErrBadValue;
    }
    // Relies on the bitonal and grey constants being the lowest colour types.
    h->channels = type <= IPV_Colour_Grey ? 1 : 3;
    return kOk;
}

int startPipeline(IPV_CompressProcess* h) {
    int rc = h->pipelineBlock.allocate(sizeof(Pipeline));
    if (rc != 0) {
        return rc;
    }
    // The pipeline is built inside a block from the handle's allocator and keeps a pointer to that
    // allocator. The handle must therefore outlive it, and releasePipeline has to call the
    // destructor by hand before giving the block back.
    h->pipeline = new (h->pipelineBlock.data()) Pipeline(&h->allocator);
    rc = h->pipeline->start(h->props, h->channels);
    if (rc != 0) {
        h->releasePipeline();
    }
    return rc;
}

// Ends the page for good: later Compress calls with lines still due get kErrCoder. Positive codes
// and codes below -100 pass through, so -150 stays -150, while one from -100 to 0 becomes
// kErrCoder unless it is kErrNoMemory.
int fail(IPV_CompressProcess* h, int rc) {
    h->releasePipeline();
    h->failed = true;
    return rc == kErrNoMemory || rc == kErrCoder ? rc : (rc > 0 || rc < -100 ? rc : kErrCoder);
}

} // namespace

extern "C" {

int IPV_Compress_StartProcess(IPV_CompressProcess** handle, IPV_AllocFn alloc, void* allocUser) {
    return createHandle(handle, alloc, allocUser);
}

int IPV_Compress_AppendPage(IPV_CompressProcess* handle) {
    IPV_CompressProcess* h = handleOf(handle);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    if (h->started) {
        return kErrStarted;
    }
    // The flag is only read when the last line has come and the page is written, but it must be
    // set before compression starts.
    h->append = true;
    return kOk;
}

int IPV_Compress_SetProp(IPV_CompressProcess* handle, int id, int32_t value) {
    IPV_CompressProcess* h = handleOf(handle);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    if (h->started) {
        return kErrStarted;
    }
    if (!compressPropDefined(id)) {
        return kErrBadProperty;
    }
    if (compressPropReadOnly(id)) {
        return kErrReadOnly;
    }
    int rc = compressPropCheck(id, value);
    if (rc != 0) {
        return rc;
    }
    // The check above saw the caller's value from 0 to 100, so the mirrored value stays in that
    // range: 30 is held as 70.
    if (id == IPV_Prop_Sensitivity) {
        value = 100 - value;
    }
    h->props.put(id, value);
    // LinesRemaining is read-only to callers, so it is written directly here. Compress counts it
    // down and finishes the page at 0.
    if (id == IPV_Prop_Lines) {
        h->props.value[IPV_Prop_LinesRemaining] = value;
    }
    return kOk;
}

int IPV_Compress_GetProp(IPV_CompressProcess* handle, int id, int32_t* value) {
    IPV_CompressProcess* h = handleOf(handle);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    if (value == nullptr) {
        return kErrNullPointer;
    }
    if (!compressPropDefined(id)) {
        return kErrBadProperty;
    }
    *value = h->props[id];
    return kOk;
}

// Callbacks may change even after the start. A null Realloc or Free brings back the default, while
// the others store null as given. The allocate callback has no case here, as it is fixed when the
// handle is created.
int IPV_Compress_SetCallback(IPV_CompressProcess* handle, int id, void* value) {
    IPV_CompressProcess* h = handleOf(handle);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    switch (id) {
    case IPV_Callback_Realloc:
        h->allocator.realloc =
            value != nullptr ? reinterpret_cast<IPV_ReallocFn>(value) : defaultRealloc;
        return kOk;
    case IPV_Callback_Free:
        h->allocator.free = value != nullptr ? reinterpret_cast<IPV_FreeFn>(value) : defaultFree;
        return kOk;
    case IPV_Callback_Read:
        h->read = reinterpret_cast<IPV_ReadFn>(value);
        return kOk;
    case IPV_Callback_ReadUser:
        h->readUser = value;
        return kOk;
    case IPV_Callback_Write:
        h->write = reinterpret_cast<IPV_WriteFn>(value);
        return kOk;
    case IPV_Callback_WriteUser:
        h->writeUser = value;
        return kOk;
    default:
        return kErrBadCallback;
    }
}

int IPV_Compress_Compress(IPV_CompressProcess* handle, const void* lines,
                          const uint8_t* overridePlane, int32_t count) {
    IPV_CompressProcess* h = handleOf(handle);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    if (lines == nullptr) {
        return kErrNullPointer;
    }
    if (count < 0) {
        return kErrBadValue;
    }
    CompressProps& p = h->props;
    // An unset Lines leaves LinesRemaining at -1, which would refuse any count, so that case is
    // left for settle to report as a missing property. After a finished page the count is 0, and
    // further lines stop here before they reach the released pipeline.
    if (p.isSet(IPV_Prop_Lines) && count > p[IPV_Prop_LinesRemaining]) {
        return kErrTooManyLines;
    }
    if (h->failed) {
        return kErrCoder;
    }
    if (count == 0) {
        return kOk;
    }
    if (!h->started) {
        int rc = settle(h);
        if (rc != 0) {
            return rc;
        }
        p.value[IPV_Prop_Started] = 1;
        // Set before the pipeline is built, so a failed start is final, unlike a failed settle.
        // Nothing clears it again: one handle makes one page.
        h->started = true;
        rc = startPipeline(h);
        if (rc != 0) {
            h->failed = true;
            return rc;
        }
    }
    const auto* input = static_cast<const uint8_t*>(lines);
    // 64-bit, so that stride * i cannot overflow: 30000 * 100000 already exceeds 32 bits. The
    // override plane has no stride of its own and advances by width bytes a line.
    const int64_t stride = p[IPV_Prop_LineStride];
    const int64_t width = p[IPV_Prop_Width];
    for (int32_t i = 0; i < count; ++i) {
        int rc = h->pipeline->feed(input + stride * i,
                                   overridePlane != nullptr ? overridePlane + width * i : nullptr);
        if (rc != 0) {
            return fail(h, rc);
        }
        p.value[IPV_Prop_LinesRemaining] -= 1;
    }
    if (p[IPV_Prop_LinesRemaining] == 0) {
        // The callbacks are picked up only now, so those last set before the final line apply.
        PipelineIo io{h->read, h->readUser, h->write, h->writeUser, h->append};
        PageWritten written;
        int rc = h->pipeline->finish(io, written);
        if (rc != 0) {
            return fail(h, rc);
        }
        // The four byte counts stay 0 until the page has been written in full.
        p.value[IPV_Prop_MaskBytes] = written.maskBytes;
        p.value[IPV_Prop_ForegroundBytes] = written.foregroundBytes;
        p.value[IPV_Prop_BackgroundBytes] = written.backgroundBytes;
        p.value[IPV_Prop_HeaderBytes] = written.headerBytes;
        h->releasePipeline();
    }
    return kOk;
}

int IPV_Compress_EndProcess(IPV_CompressProcess* handle) {
    IPV_CompressProcess* h = handleOf(handle);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    // A page ended before its last line leaves no output, since writing happens only in finish.
    destroyHandle(h, h->allocator);
    return kOk;
}

} // extern "C"
