/*
 * Gives libjpeg its callbacks for errors, input and output. libjpeg passes them only its own
 * structs, so each manager keeps that struct as its first member `pub` and the callbacks cast back
 * to the whole manager. A caller installs the error manager, calls setjmp on its `jump`, creates
 * the libjpeg object and then attaches a source or destination. Only pointers are stored, so the
 * managers must outlive the object. Errors raised inside the input and output callbacks leave
 * through jumpBack too.
 */
#include "imaging/core/jpeg/JpegBinding.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan::jpeg {

namespace {

void keepMessage(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->lastMessage);
}

// Warnings that only damaged data gives; libjpeg goes on after them with
// samples of its own making.
void noteWarning(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; trace messages, from 0 upwards, are dropped.
    if (level < 0) {
        switch (cinfo->err->msg_code) {
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_TOO_MUCH_DATA:
            // Decoding carries on after this, so the caller has to look at the flag once it is
            // done.
            reinterpret_cast<ErrorManager*>(cinfo->err)->damagedData = true;
            break;
        default:
            break;
        }
        ++cinfo->err->num_warnings;
    }
}

// The function that called setjmp must still be running when this jumps. The message is stored
// first because libjpeg's state is given up afterwards.
[[noreturn]] void jumpBack(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(manager->jump, 1);
}

// --- source --------------------------------------------------------------

void initSource(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    src->startOfFile = true;
}

// Loads the next piece of the range: 5,000 bytes arrive as 4,096, then 904, and further calls
// supply an end marker.
boolean fillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    const ByteRange& r = src->range;
    std::size_t got = 0;
    if (src->position < r.length) {
        const auto want = static_cast<std::size_t>(
            std::min<uint64_t>(kJpegBufferBytes, r.length - src->position));
        if (r.page != nullptr) {
            const int64_t n = r.page->readAt(r.offset + src->position, src->buffer, want);
            // A failed read counts as no data and is handled like the end of the range.
            got = n > 0 ? static_cast<std::size_t>(n) : 0;
        } else if (r.memory != nullptr) {
            std::memcpy(src->buffer, r.memory + r.offset + src->position, want);
            got = want;
        }
    }
    if (got == 0) {
        if (src->startOfFile) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        // A stream cut short: warn and end the image here.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A made-up end-of-image marker. The position does not move, so each later call supplies
        // it again and libjpeg never waits for data.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    } else {
        src->position += got;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0) {
        return;
    }
    auto remaining = static_cast<std::size_t>(count);
    // Skipping reads through the data. With 1,000 bytes buffered, a skip of 5,000 refills once and
    // leaves 96 of 4,096. Past the end, each refill still yields two bytes, so the loop finishes.
    while (remaining > src->pub.bytes_in_buffer) {
        remaining -= src->pub.bytes_in_buffer;
        fillInput(cinfo);
    }
    src->pub.next_input_byte += remaining;
    src->pub.bytes_in_buffer -= remaining;
}

// Nothing to release, but libjpeg calls this pointer without testing it.
void termSource(j_decompress_ptr) {}

// --- destination ---------------------------------------------------------

void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // Memory from the image pool is freed by libjpeg itself, even after a jump out.
    dest->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegBufferBytes * sizeof(JOCTET)));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpegBufferBytes;
}

boolean emptyOutput(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // libjpeg expects the whole buffer to be written here, whatever free_in_buffer says at that
    // moment.
    if (!dest->file->write(dest->buffer, kJpegBufferBytes)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpegBufferBytes;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // The last, partly filled buffer: with 4,000 bytes free, 96 are written.
    const std::size_t used = kJpegBufferBytes - dest->pub.free_in_buffer;
    if (used > 0 && !dest->file->write(dest->buffer, used)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

} // namespace

jpeg_error_mgr* installErrorManager(ErrorManager& manager) {
    // This fills in every callback, so the replacements must come after it.
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = jumpBack;
    err->output_message = keepMessage;
    err->emit_message = noteWarning;
    manager.lastMessage[0] = '\0';
    manager.damagedData = false;
    return err;
}

void attachSource(j_decompress_ptr cinfo, SourceManager& manager, const ByteRange& range) {
    manager.range = range;
    manager.position = 0;
    manager.startOfFile = true;
    manager.pub.init_source = initSource;
    manager.pub.fill_input_buffer = fillInput;
    manager.pub.skip_input_data = skipInput;
    manager.pub.resync_to_restart = jpeg_resync_to_restart;
    manager.pub.term_source = termSource;
    // An empty buffer makes libjpeg call fillInput for its first byte.
    manager.pub.bytes_in_buffer = 0;
    manager.pub.next_input_byte = nullptr;
    cinfo->src = &manager.pub;
}

void attachDestination(j_compress_ptr cinfo, DestinationManager& manager, OpenFile& file) {
    manager.file = &file;
    // initDestination allocates the buffer when compression starts.
    manager.buffer = nullptr;
    manager.pub.init_destination = initDestination;
    manager.pub.empty_output_buffer = emptyOutput;
    manager.pub.term_destination = termDestination;
    cinfo->dest = &manager.pub;
}

} // namespace tvx::kvscan::jpeg
