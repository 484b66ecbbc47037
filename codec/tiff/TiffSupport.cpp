/*
 * Lets libtiff read from and write to plain memory through client callbacks, under an allocation
 * cap and with its messages swallowed. Reading and writing both open through openWith(), which
 * registers the private schemes first and passes the source or sink as the handle that the
 * callbacks cast back. libtiff keeps that pointer, so the source or sink must outlive the open
 * handle.
 */
#include "codec/tiff/TiffSupport.h"

#include "codec/include/pvcodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pvc {

namespace {

constexpr tmsize_t kMaxSingleAllocation = 256 * 1024 * 1024;
constexpr const char* kDummyName = "dummy.tif";
constexpr uint32_t kLayerNameTag = 37637;

// Variable counts with a pass-count flag of 0 mean the name is set and fetched as a plain C
// string, with no length argument.
TIFFFieldInfo layerNameField[] = {
    {kLayerNameTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("FolderName")},
};

// The private schemes are never coded by the TIFF library: their set-up only
// makes the layer-name tag known and succeeds.
int privateSchemeInit(TIFF* tif, int /*scheme*/) {
    TIFFMergeFieldInfo(tif, layerNameField, 1);
    return 1;
}

// Returning 1 tells libtiff the message is dealt with, so it does not go on to the global
// handlers.
int silentHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

tmsize_t readSource(thandle_t h, void* buffer, tmsize_t n) {
    auto* s = static_cast<MemorySource*>(h);
    // After a seek the position can lie past the end, where the subtraction below would wrap
    // around. With size 100 and position 90, a request for 20 yields 10.
    if (n <= 0 || s->position >= s->size) {
        return 0;
    }
    uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), s->size - s->position);
    std::memcpy(buffer, s->data + s->position, count);
    s->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t seekSource(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<MemorySource*>(h);
    uint64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? s->position : s->size);
    s->position = base + offset;
    return s->position;
}

toff_t sizeSource(thandle_t h) {
    return static_cast<MemorySource*>(h)->size;
}

tmsize_t readSink(thandle_t, void*, tmsize_t) {
    return 0;
}

tmsize_t writeSink(thandle_t h, void* buffer, tmsize_t n) {
    auto* s = static_cast<MemorySink*>(h);
    if (n < 0) {
        return 0;
    }
    uint64_t end = s->position + static_cast<uint64_t>(n);
    if (end > s->block.size()) {
        // Doubling keeps the number of resizes low: from an empty block, a first write of 8 bytes
        // makes 4096, and passing that makes 12288.
        uint64_t grown = std::max<uint64_t>(end, s->block.size() * 2 + 4096);
        if (grown > kMaxSingleAllocation || s->block.resize(grown) != 0) {
            s->failed = true;
            return 0;
        }
    }
    std::memcpy(s->block.data() + s->position, buffer, static_cast<size_t>(n));
    s->position = end;
    // libtiff seeks back to patch offsets, so size keeps the furthest end: 4 bytes written at
    // position 4 of a 100-byte sink leave it at 100.
    s->size = std::max(s->size, end);
    return n;
}

toff_t seekSink(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<MemorySink*>(h);
    uint64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? s->position : s->size);
    s->position = base + offset;
    return s->position;
}

toff_t sizeSink(thandle_t h) {
    return static_cast<MemorySink*>(h)->size;
}

int closeNothing(thandle_t) {
    return 0;
}
// Returning 0 makes libtiff fall back to the read callback.
int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapNothing(thandle_t, void*, toff_t) {}

TIFF* openWith(const char* mode, thandle_t handle, TIFFReadWriteProc r, TIFFReadWriteProc w,
               TIFFSeekProc s, TIFFSizeProc z) {
    registerPrivateSchemes();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, silentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, silentHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt(kDummyName, mode, handle, r, w, s, closeNothing, z, mapNothing,
                                  unmapNothing, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

} // namespace

void registerPrivateSchemes() {
    // Each registration adds an entry to a process-wide list, so repeats would pile up.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFRegisterCODEC(IPV_Scheme_Jbig, "PVF Bitonal", privateSchemeInit);
        TIFFRegisterCODEC(IPV_Scheme_JbigProgressive, "PVF Bitonal Prog.", privateSchemeInit);
        TIFFRegisterCODEC(IPV_Scheme_Embedded, "PVF Embedded", privateSchemeInit);
        TIFFRegisterCODEC(IPV_Scheme_Baseline, "PVF Baseline", privateSchemeInit);
    });
}

bool TiffHandle::openRead(MemorySource& source) {
    close();
    source.position = 0;
    tif_ = openWith("rum", &source, readSource, writeNothing, seekSource, sizeSource);
    return tif_ != nullptr;
}

bool TiffHandle::openWrite(MemorySink& sink) {
    close();
    tif_ = openWith("wl", &sink, readSink, writeSink, seekSink, sizeSink);
    return tif_ != nullptr;
}

// TIFFClose() writes out what is pending and returns nothing, so a sink's failed flag and size are
// final only after this call.
void TiffHandle::close() {
    if (tif_ != nullptr) {
        TIFFClose(tif_);
        tif_ = nullptr;
    }
}

} // namespace pvc
