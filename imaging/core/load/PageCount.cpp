#include "imaging/core/load/PageCount.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/TiffDirectory.h"

#include <cstring>

namespace tvx::kvscan::load {

namespace {

// More directories than a page number can count: a damaged chain.
constexpr int kMaxDirectories = 32767;

// True when an ImageDescription of the directory (count 5 or more) names a
// private page: its text starts with the name and its NUL.
bool isPrivatePage(const PageSource& source, const tiff::Directory& dir) {
    for (int i = 0; i < dir.entryCount(); ++i) {
        const tiff::Entry e = dir.entry(i);
        if (e.tag != 270 || e.count < 5) {
            continue;
        }
        char text[7] = {};
        // In 64 bits: an offset near the top of the 32-bit range must not
        // wrap round into the directory's bytes.
        const uint64_t at = e.value;
        if (at >= dir.offset && at + 7 <= uint64_t{dir.offset} + dir.size) {
            std::memcpy(text, dir.bytes.data() + (e.value - dir.offset), 7);
        } else if (source.readAt(e.value, text, 7) != 7) {
            continue;
        }
        for (const char* name : {"KV_FP0", "KV_FP1", "KV_FPS", "KV_FPC"}) {
            if (std::memcmp(text, name, 7) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Walks the chain; `visit` answers false to stop. The directories visited,
// or a negative code.
template <typename Visit> int walk(const PageSource& source, Visit visit) {
    uint8_t header[8] = {};
    if (source.readAt(0, header, sizeof header) < 8) {
        return 0;
    }
    const auto order = tiff::headerByteOrder(header, sizeof header);
    if (!order) {
        return 0;
    }
    tiff::DirectoryChain chain(
        [&source](uint64_t at, void* b, std::size_t n) { return source.readAt(at, b, n); }, *order,
        tiff::firstDirectoryOffset(header, *order));
    tiff::Directory dir;
    int count = 0;
    for (;;) {
        const int16_t r = chain.next(dir);
        if (r == 0) {
            return count;
        }
        if (r != rc::Ok || count >= kMaxDirectories) {
            return rc::BadFileStructure;
        }
        if (!visit(dir, count)) {
            return count;
        }
        ++count;
    }
}

} // namespace

int16_t countImagePages(const PageSource& source) {
    return static_cast<int16_t>(
        walk(source, [&](const tiff::Directory& dir, int) { return !isPrivatePage(source, dir); }));
}

int16_t countRevisions(const PageSource& source) {
    int directories = walk(source, [&](const tiff::Directory& dir, int index) {
        // A second directory that is no private page: a plain TIFF file,
        // whose further pages are no revisions.
        return !(index == 1 && !isPrivatePage(source, dir));
    });
    if (directories < 0) {
        return static_cast<int16_t>(directories);
    }
    return static_cast<int16_t>(directories >= 4 ? directories - 3 : 0);
}

} // namespace tvx::kvscan::load
