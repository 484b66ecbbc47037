/*
 * Keeps one table for the whole process with two maps: blocks by number, and lent ranges by base
 * address. A block put in by registerBlock belongs to the table until unregisterBlock hands it
 * back or freeRegisteredBlock frees it. Ranges are only noted here with a count of locks; their
 * memory stays with the lender. isReadableAddress looks through both maps.
 */
#include "imaging/core/memory/SharedHandles.h"

#include <functional>
#include <map>
#include <unordered_map>

namespace tvx::kvscan {

namespace {

struct Range {
    int owner = 0;
    std::size_t bytes = 0;
    int locks = 0;
};

struct Table {
    std::unordered_map<uint32_t, GlobalHandle> blocks;
    // Lent ranges by base address.
    std::map<std::uintptr_t, Range> ranges;
    uint32_t next = 0x00A10000;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

uint32_t registerBlock(GlobalHandle block) {
    if (block == nullptr) {
        return 0;
    }
    Table& t = table();
    // Numbers are never handed out twice while the process runs (until the
    // 32-bit counter wraps), so a stale handle cannot hit a newer block.
    uint32_t h = 0;
    // 0 is skipped because it is the answer for a null block, and a number still in use is skipped
    // after the counter wraps.
    do {
        h = t.next++;
    } while (h == 0 || t.blocks.count(h) != 0);
    t.blocks.emplace(h, block);
    return h;
}

GlobalHandle registeredBlock(uint32_t handle) {
    const Table& t = table();
    auto it = t.blocks.find(handle);
    return it == t.blocks.end() ? nullptr : it->second;
}

GlobalHandle unregisterBlock(uint32_t handle) {
    Table& t = table();
    auto it = t.blocks.find(handle);
    if (it == t.blocks.end()) {
        return nullptr;
    }
    GlobalHandle block = it->second;
    t.blocks.erase(it);
    return block;
}

bool freeRegisteredBlock(uint32_t handle) {
    GlobalHandle block = unregisterBlock(handle);
    if (block == nullptr) {
        return false;
    }
    globalFree(block);
    return true;
}

void registerRange(int owner, const void* base, std::size_t bytes) {
    if (base == nullptr || bytes == 0) {
        return;
    }
    // A new base gets an entry with 0 locks, so the first call leaves it at 1.
    Range& r = table().ranges[reinterpret_cast<std::uintptr_t>(base)];
    r.owner = owner;
    r.bytes = bytes;
    ++r.locks;
}

void releaseRange(int owner, const void* base) {
    Table& t = table();
    auto it = t.ranges.find(reinterpret_cast<std::uintptr_t>(base));
    if (it == t.ranges.end() || it->second.owner != owner) {
        return;
    }
    if (--it->second.locks <= 0) {
        t.ranges.erase(it);
    }
}

void releaseRanges(int owner) {
    Table& t = table();
    // erase answers the following entry, so the walk can go on after a removal. Ranges go here
    // whatever their lock count.
    for (auto it = t.ranges.begin(); it != t.ranges.end();) {
        it = it->second.owner == owner ? t.ranges.erase(it) : std::next(it);
    }
}

bool isReadableAddress(const void* address) {
    const Table& t = table();
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    // The candidate is the last range that starts at or below the address. With base 1000 and 16
    // bytes, 1015 gives 15 < 16 and passes, while 1016 gives 16 and does not.
    auto it = t.ranges.upper_bound(a);
    if (it != t.ranges.begin()) {
        --it;
        if (a - it->first < it->second.bytes) {
            return true;
        }
    }
    // Blocks are keyed by number, not by address, so they are tried one after another. A block of
    // size 0 matches no address.
    for (const auto& [handle, block] : t.blocks) {
        const auto base = reinterpret_cast<std::uintptr_t>(globalLock(block));
        if (a >= base && a - base < globalSize(block)) {
            return true;
        }
    }
    return false;
}

} // namespace tvx::kvscan
