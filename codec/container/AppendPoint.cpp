#include "codec/container/AppendPoint.h"

#include "codec/Result.h"
#include "codec/container/TiffLayout.h"
#include "platform/bytes/LittleEndian.h"

#include <cstdint>
#include <functional>

namespace pvc {

using namespace tiff;

namespace {

constexpr uint32_t kProbeBlock = 2048;
constexpr uint32_t kMaxDirectories = 65535u * 8u;

bool readExact(IPV_ReadFn read, void* user, uint64_t offset, uint8_t* buffer, uint32_t count) {
    if (offset + count > UINT32_MAX) {
        return false;
    }
    return read(buffer, static_cast<uint32_t>(offset), static_cast<int32_t>(count), user) ==
           static_cast<int32_t>(count);
}

// Walks the directory chain; calls `onCount` with the file offset of each
// PageNumber entry's count field in chain order. Refuses chains that loop or
// run backwards. Returns the offset of the last next-offset field and the end
// of the last directory, or false when the file cannot take a page.
bool walkChain(IPV_ReadFn read, void* user, const std::function<bool(uint32_t, uint16_t)>& onCount,
               uint32_t& linkOffset, uint64_t& lastEnd, uint32_t& pageNumbers) {
    uint8_t header[8];
    if (!readExact(read, user, 0, header, 8) || header[0] != 'I' || header[1] != 'I' ||
        tvx::le::u16(header + 2) != kMagic) {
        return false;
    }
    uint64_t dir = tvx::le::u32(header + 4);
    if (dir < kHeaderBytes) {
        return false;
    }
    uint32_t firstCount = 0;
    pageNumbers = 0;
    uint8_t entries[kMaxEntries * kEntryBytes + 4];
    for (uint32_t seen = 0; seen < kMaxDirectories; ++seen) {
        uint8_t countBytes[2];
        if (!readExact(read, user, dir, countBytes, 2)) {
            return false;
        }
        uint32_t n = tvx::le::u16(countBytes);
        if (n > kMaxEntries || !readExact(read, user, dir + 2, entries, n * kEntryBytes + 4)) {
            return false;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = entries + i * kEntryBytes;
            uint16_t type = tvx::le::u16(e + 2);
            if (type > kMaxFieldType) {
                return false;
            }
            if (tvx::le::u16(e) != kTagPageNumber) {
                continue;
            }
            if (type != kTypeShort || tvx::le::u32(e + 4) < 2) {
                return false;
            }
            uint16_t index = tvx::le::u16(e + 8);
            uint16_t count = tvx::le::u16(e + 10);
            if (pageNumbers == 0) {
                firstCount = count;
            }
            if (index != pageNumbers || count != firstCount) {
                return false;
            }
            if (!onCount(static_cast<uint32_t>(dir + 2 + i * kEntryBytes + 10), count)) {
                return false;
            }
            ++pageNumbers;
        }
        uint64_t end = dir + directoryBytes(n);
        uint64_t next = tvx::le::u32(entries + n * kEntryBytes);
        if (next == 0) {
            linkOffset = static_cast<uint32_t>(end - 4);
            lastEnd = end;
            return true;
        }
        // Each directory lies after the one before: no loops, no way back.
        if (next < end) {
            return false;
        }
        dir = next;
    }
    return false;
}

} // namespace

int findAppendPoint(IPV_ReadFn read, void* user, AppendPlan& plan) {
    plan = AppendPlan{};
    uint32_t linkOffset = 0;
    uint64_t lastEnd = 0;
    uint32_t pageNumbers = 0;
    auto noop = [](uint32_t, uint16_t) { return true; };
    if (read == nullptr || !walkChain(read, user, noop, linkOffset, lastEnd, pageNumbers)) {
        return kErrNotAppendable;
    }
    // The file ends where reading forward from the last directory stops.
    uint64_t length = lastEnd;
    uint8_t block[kProbeBlock];
    for (;;) {
        if (length + kProbeBlock > UINT32_MAX) {
            return kErrNotAppendable;
        }
        int32_t got = read(block, static_cast<uint32_t>(length), kProbeBlock, user);
        if (got < 0) {
            return kErrNotAppendable;
        }
        length += static_cast<uint32_t>(got);
        if (static_cast<uint32_t>(got) < kProbeBlock) {
            break;
        }
    }
    uint32_t n = pageNumbers;
    if (n + 1 > 65534) {
        return kErrNotAppendable;
    }
    plan.fileLength = static_cast<uint32_t>(length);
    // A directory starts on a word boundary, as TIFF asks.
    plan.pageStart = static_cast<uint32_t>((length + 1) & ~uint64_t{1});
    plan.pageIndex = static_cast<uint16_t>(n == 0 ? 1 : n);
    plan.pageCount = static_cast<uint16_t>(n == 0 ? 2 : n + 1);
    plan.linkOffset = linkOffset;
    return kOk;
}

int patchAppend(IPV_ReadFn read, void* user, const AppendPlan& plan, ByteWriter& out) {
    uint32_t linkOffset = 0;
    uint64_t lastEnd = 0;
    uint32_t pageNumbers = 0;
    uint32_t patchedCount = 0;
    uint16_t oldCount = 0;
    bool ok = true;
    std::function<bool(uint32_t, uint16_t)> raise = [&](uint32_t at, uint16_t count) {
        uint8_t v[2];
        tvx::le::put16(v, static_cast<uint32_t>(count) + 1);
        oldCount = count;
        if (!out.writeAt(at, v, 2)) {
            ok = false;
            return false;
        }
        ++patchedCount;
        return true;
    };
    bool walked = walkChain(read, user, raise, linkOffset, lastEnd, pageNumbers);
    uint8_t link[4];
    tvx::le::put32(link, plan.pageStart);
    if (walked && ok && out.writeAt(plan.linkOffset, link, 4)) {
        return kOk;
    }
    // Put back what was raised so that the old pages stay consistent; a
    // second walk sees the raised values, so lower them by one again.
    if (patchedCount > 0) {
        std::function<bool(uint32_t, uint16_t)> lower = [&](uint32_t at, uint16_t) {
            uint8_t v[2];
            tvx::le::put16(v, oldCount);
            out.failed = false;
            out.writeAt(at, v, 2);
            return true;
        };
        uint32_t l2 = 0;
        uint64_t e2 = 0;
        uint32_t p2 = 0;
        walkChain(read, user, lower, l2, e2, p2);
    }
    return kErrWriteFailed;
}

} // namespace pvc
