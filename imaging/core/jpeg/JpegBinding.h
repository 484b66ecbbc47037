#pragma once
// The library's binding to libjpeg (API 62): an error manager whose exit
// returns to the caller through longjmp, so that damaged or hostile JPEG
// data, or a failed write, ends one operation with a result code instead of
// ending the process; a source manager over a byte range of a page file or a
// memory block; and a destination manager over an open file, both with
// 4,096-byte buffers.
//
// longjmp skips destructors: code between setjmp and the libjpeg calls keeps
// no object with a destructor alive. The callers hold their buffers and
// slots outside that stretch and clean up after it returns.

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/files/OpenFile.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace tvx::kvscan::jpeg {

inline constexpr std::size_t kJpegBufferBytes = 4096;

// libjpeg's standard error manager with an exit that jumps back to `jump`.
// Messages are kept (the last one) instead of being printed: a library has
// no console to print on.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char lastMessage[JMSG_LENGTH_MAX];
    // libjpeg warned of damaged data (a bad code, data cut short, a lost
    // marker) and went on with made-up samples.
    bool damagedData;
};
jpeg_error_mgr* installErrorManager(ErrorManager& manager);

// Where compressed bytes come from: `length` bytes from `offset` of a page
// (file or cluster record), or a memory block when `page` is null.
struct ByteRange {
    const PageSource* page = nullptr;
    uint64_t offset = 0;
    uint64_t length = 0;
    const uint8_t* memory = nullptr;
};

struct SourceManager {
    jpeg_source_mgr pub;
    ByteRange range;
    uint64_t position = 0; // bytes of the range handed to libjpeg so far
    bool startOfFile = true;
    JOCTET buffer[kJpegBufferBytes];
};
// Makes `manager` the source of `cinfo`.
void attachSource(j_decompress_ptr cinfo, SourceManager& manager, const ByteRange& range);

struct DestinationManager {
    jpeg_destination_mgr pub;
    OpenFile* file = nullptr;
    JOCTET* buffer = nullptr; // 4,096 bytes from libjpeg's image pool
};
// Makes `manager` the destination of `cinfo`; bytes go to `file` at its
// position. A short write raises libjpeg's write error.
void attachDestination(j_compress_ptr cinfo, DestinationManager& manager, OpenFile& file);

} // namespace tvx::kvscan::jpeg
