// The fourteen decompression entry points.
#include "codec/Result.h"
#include "codec/api/Handles.h"

using namespace pvc;

IPV_DecompressProcess::IPV_DecompressProcess(const Allocator& a) : allocator(a), decoder(a) {
    std::memcpy(magic, kDecompressMagic, 4);
}

namespace {

// The built-in reader of push mode: the handle's temporary file.
int32_t readTempFile(void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* h = static_cast<IPV_DecompressProcess*>(user);
    Decoder& d = h->decoder;
    // A read at or past the end gives 0 bytes, and this test also keeps the subtraction below from
    // wrapping.
    if (count <= 0 || offset >= d.total) {
        return 0;
    }
    // Clips the request to what has been stored: with a total of 1000, a read of 300 at offset 900
    // yields 100.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), d.total - offset);
    const int64_t got = d.temp.readAt(offset, buffer, static_cast<size_t>(n));
    // A failed read is reported as 0 bytes, the same answer as the end of the data.
    return got < 0 ? 0 : static_cast<int32_t>(got);
}

Decoder* decoderOf(IPV_DecompressProcess* h) {
    IPV_DecompressProcess* checked = checkedHandle(h, kDecompressMagic);
    return checked != nullptr ? &checked->decoder : nullptr;
}

// True for the two orientations in which the page is seen on its side, so that GetProp must swap
// widths and heights.
bool quarterTurn(const Decoder& d) {
    return d.orientation == 0 || d.orientation == 2;
}

// The shape every call with a status out-parameter shares: the status is 3
// before the handle is checked, and the pointer is required.
template <class Call> int withStatus(IPV_DecompressProcess* handle, int* status, Call&& call) {
    if (status != nullptr) {
        *status = kStatusError;
    }
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    // Tested after the handle, so a bad handle is reported first when both are wrong.
    if (status == nullptr) {
        return kErrNullPointer;
    }
    // The status still holds kStatusError here; a call that returns without touching it leaves the
    // caller with that.
    return call(*d, *status);
}

} // namespace

extern "C" {

int IPV_Decompress_StartProcess(IPV_DecompressProcess** handle, IPV_AllocFn alloc,
                                void* allocUser) {
    int rc = createHandle(handle, alloc, allocUser);
    if (rc != 0) {
        return rc;
    }
    IPV_DecompressProcess* h = *handle;
    Decoder& d = h->decoder;
    // Push mode is the starting state: the decoder reads back through readTempFile, with the
    // handle as its user pointer. This lasts until SetCallback receives a Read or ReadUser.
    d.read = readTempFile;
    d.readUser = h;
    d.readIsDefault = true;
    rc = d.input.allocate(kInputBufferBytes);
    if (rc != 0) {
        // The handle is taken down completely and the caller's pointer cleared, so after a failed
        // start there is nothing left to end.
        destroyHandle(h, h->decoder.allocator);
        *handle = nullptr;
        return rc;
    }
    return kOk;
}

// Only the four ids below can be set for decoding; any other gives kErrBadProperty. The status
// stays at kStatusError on every refusal.
int IPV_Decompress_SetProp(IPV_DecompressProcess* handle, int id, int32_t value, int* status) {
    if (status != nullptr) {
        *status = kStatusError;
    }
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    if (status == nullptr) {
        return kErrNullPointer;
    }
    switch (id) {
    case IPV_Prop_BitsPerSample:
        if (value != 8 && value != 16) {
            return kErrBadValue;
        }
        break;
    // The buffer must hold at least one output line once a stride is set: with a stride of 300, a
    // size of 299 is refused.
    case IPV_Prop_BufferSize:
        if (value < 1 ||
            (d->props[IPV_Prop_LineStride] != kUnset && value < d->props[IPV_Prop_LineStride])) {
            return kErrBadValue;
        }
        break;
    case IPV_Prop_ColourType:
        if (value < IPV_Colour_Bitonal || value > IPV_Colour_BGR) {
            return kErrBadValue;
        }
        // Data decoded for the old colour type is dropped; setting the same type again keeps it.
        if (value != d->props[IPV_Prop_ColourType]) {
            d->dropDecoded();
        }
        break;
    case IPV_Prop_LineStride:
        if (value < 1) {
            return kErrBadValue;
        }
        break;
    default:
        return kErrBadProperty;
    }
    d->props[id] = value;
    *status = kStatusDone;
    return kOk;
}

int IPV_Decompress_GetProp(IPV_DecompressProcess* handle, int id, int32_t* value, int* status) {
    if (status != nullptr) {
        *status = kStatusError;
    }
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    if (value == nullptr || status == nullptr) {
        return kErrNullPointer;
    }
    // Before the header is parsed there is nothing to report. The call succeeds, asks for more
    // input through the status and leaves the value untouched.
    if (!d->headerParsed) {
        *status = kStatusMoreInput;
        return kOk;
    }
    // The segmentation settings are compression-side choices that cannot be read back; the value
    // becomes -1 and the status stays at error.
    if (id == IPV_Prop_AdaptiveSegmentation || id == IPV_Prop_SegmentationMode ||
        id == IPV_Prop_Sensitivity || id == IPV_Prop_Threshold) {
        *value = -1;
        return kErrNotReadable;
    }
    if (!compressPropDefined(id)) {
        return kErrBadProperty;
    }
    const bool turned = quarterTurn(*d);
    int source = id;
    if (turned) {
        switch (id) {
        case IPV_Prop_Lines:
            source = IPV_Prop_Width;
            break;
        case IPV_Prop_Width:
            source = IPV_Prop_Lines;
            break;
        case IPV_Prop_ThumbnailHeight:
            source = IPV_Prop_ThumbnailWidth;
            break;
        case IPV_Prop_ThumbnailWidth:
            source = IPV_Prop_ThumbnailHeight;
            break;
        default:
            break;
        }
    }
    *value = d->props[source];
    *status = kStatusDone;
    return kOk;
}

// Takes no status and may be called at any time. Realloc and Free change the decoder's allocator,
// not the copy in the handle, which is why EndProcess releases through the decoder's.
int IPV_Decompress_SetCallback(IPV_DecompressProcess* handle, int id, void* value) {
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    switch (id) {
    case IPV_Callback_Realloc:
        d->allocator.realloc =
            value != nullptr ? reinterpret_cast<IPV_ReallocFn>(value) : defaultRealloc;
        return kOk;
    case IPV_Callback_Free:
        d->allocator.free = value != nullptr ? reinterpret_cast<IPV_FreeFn>(value) : defaultFree;
        return kOk;
    case IPV_Callback_Read:
    case IPV_Callback_ReadUser:
        // Even a null value counts as the first touch. The second of the pair skips this block, so
        // what the first stored survives and the two may come in either order.
        if (!d->pairTouched) {
            // The first of the pair switches to pull mode for good and clears
            // the other member.
            d->pairTouched = true;
            d->pull = true;
            d->wholeFile = true;
            d->readIsDefault = false;
            d->read = nullptr;
            d->readUser = nullptr;
        }
        if (id == IPV_Callback_Read) {
            d->read = reinterpret_cast<IPV_ReadFn>(value);
        } else {
            d->readUser = value;
        }
        return kOk;
    case IPV_Callback_Write:
        d->write = reinterpret_cast<IPV_WriteFn>(value);
        return kOk;
    case IPV_Callback_WriteUser:
        d->writeUser = value;
        return kOk;
    case IPV_Callback_Output:
        d->output = reinterpret_cast<IPV_OutputFn>(value);
        return kOk;
    case IPV_Callback_OutputUser:
        d->outputUser = value;
        return kOk;
    case IPV_Callback_Abort:
        d->abort.fn = reinterpret_cast<IPV_AbortFn>(value);
        return kOk;
    case IPV_Callback_AbortUser:
        d->abort.user = value;
        return kOk;
    default:
        return kErrBadCallback;
    }
}

int IPV_Decompress_Decompress(IPV_DecompressProcess* handle, const void* buffer, int32_t length) {
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    // The buffer and length go on as given; push has to judge a null buffer or a zero length.
    return d->push(static_cast<const uint8_t*>(buffer), length);
}

int IPV_Decompress_GetNumberPages(IPV_DecompressProcess* handle, int32_t* pages, int* status) {
    return withStatus(handle, status, [&](Decoder& d, int& st) {
        // The page pointer is tested last, after the handle and the status pointer.
        return pages == nullptr ? kErrNullPointer : d.getNumberPages(*pages, st);
    });
}

int IPV_Decompress_SetPage(IPV_DecompressProcess* handle, int32_t page, int* status) {
    return withStatus(handle, status, [&](Decoder& d, int& st) { return d.setPage(page, st); });
}

int IPV_Decompress_GetLayers(IPV_DecompressProcess* handle, int32_t* layerFlags) {
    // Cleared before the handle is checked, so a failed call reads as having no layers. There is
    // no status here, hence the checks are written out and withStatus is not used.
    if (layerFlags != nullptr) {
        *layerFlags = 0;
    }
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    if (layerFlags == nullptr) {
        return kErrNullPointer;
    }
    return d->getLayers(*layerFlags);
}

int IPV_Decompress_Merge(IPV_DecompressProcess* handle, int useMask, int useForeground,
                         int useBackground, int32_t num, int32_t den, IPV_Rect* rect, int* status,
                         int32_t* layerFlags) {
    // The flags are cleared even when the handle turns out to be bad. A null pointer is refused
    // only inside the call, after the handle and status have been checked.
    if (layerFlags != nullptr) {
        *layerFlags = 0;
    }
    return withStatus(handle, status, [&](Decoder& d, int& st) {
        if (layerFlags == nullptr) {
            return kErrNullPointer;
        }
        // Any nonzero switch selects its layer.
        return d.merge(useMask != 0, useForeground != 0, useBackground != 0, num, den, rect, st,
                       *layerFlags);
    });
}

int IPV_Decompress_Rotation(IPV_DecompressProcess* handle, int kind, int* status) {
    return withStatus(handle, status, [&](Decoder& d, int& st) { return d.rotate(kind, st); });
}

int IPV_Decompress_CommitChanges(IPV_DecompressProcess* handle, int* status) {
    return withStatus(handle, status, [](Decoder& d, int& st) { return d.commit(st); });
}

int IPV_Decompress_Thumbnail(IPV_DecompressProcess* handle, int* status) {
    return withStatus(handle, status, [](Decoder& d, int& st) { return d.thumbnail(st); });
}

int IPV_Decompress_NoTempFile(IPV_DecompressProcess* handle) {
    Decoder* d = decoderOf(handle);
    if (d == nullptr) {
        return kErrBadHandle;
    }
    // No entry point turns this on again, so the choice holds for the life of the handle.
    d->tempWanted = false;
    return kOk;
}

int IPV_Decompress_EndProcess(IPV_DecompressProcess* handle) {
    // Uses checkedHandle directly, because destroying needs the handle itself and not its decoder.
    IPV_DecompressProcess* h = checkedHandle(handle, kDecompressMagic);
    if (h == nullptr) {
        return kErrBadHandle;
    }
    // A Free callback set through SetCallback lives in the decoder's allocator, so the handle's
    // own block goes back through it as well.
    destroyHandle(h, h->decoder.allocator);
    return kOk;
}

} // extern "C"
