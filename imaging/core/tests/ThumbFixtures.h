#pragma once
// Thumbnail fixtures made through the library's C functions, so tests of
// the core and of the controls (which link only the shared library) share
// them: page files with their thumbnail pages, and ZAVODUV.DAT files.

#include "imaging/include/kvscan.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace tvx::kvscan::test {

// "dir/d1d2/d3d4/d5d6/d1..d8.TIF" of an item below an archive folder.
inline std::filesystem::path thumbPagePath(const std::filesystem::path& dir, uint32_t item) {
    char d[9];
    std::snprintf(d, sizeof d, "%08u", item);
    return dir / std::string(d, 2) / std::string(d + 2, 2) / std::string(d + 4, 2) /
           (std::string(d) + ".TIF");
}

// A bilevel Group 4 page file with thumbnail pages; `black(x, y)` paints
// the page. 1 or the library's code.
inline int16_t writeBilevelPageFile(const std::filesystem::path& file, int width, int height,
                                    const std::function<bool(int, int)>& black) {
    std::filesystem::create_directories(file.parent_path());
    const int16_t slot = KVCreateImage(nullptr, width, height, 200, 200, nullptr, 0);
    if (slot < 1) {
        return slot;
    }
    void* pixels = nullptr;
    const void* info = nullptr;
    KVRecLockImgPtr(slot, &pixels, &info);
    const auto* record = static_cast<const uint8_t*>(info);
    const uint32_t stride = record[16] | record[17] << 8 | record[18] << 16;
    auto* bottom = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bottom + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            if (black(x, y)) {
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    KVRecUnlockImgPtr(slot);
    const std::string name = file.string();
    int16_t rc = KVSaveImage(nullptr, name.c_str(), slot, 4);
    if (rc == 1) {
        rc = KVUpdateImageMinipic(slot, name.c_str());
    }
    KVUnloadImage(slot);
    return rc;
}

// A colour JPEG page file with its colour thumbnail page.
inline int16_t writeColourPageFile(const std::filesystem::path& file, int width, int height,
                                   uint8_t red, uint8_t green, uint8_t blue) {
    std::filesystem::create_directories(file.parent_path());
    const int16_t slot = KVCreateImage_Ext(nullptr, width, height, 100, 100, nullptr, 0, 8, 3);
    if (slot < 1) {
        return slot;
    }
    void* pixels = nullptr;
    const void* info = nullptr;
    KVRecLockImgPtr(slot, &pixels, &info);
    const auto* record = static_cast<const uint8_t*>(info);
    const uint32_t stride = record[16] | record[17] << 8 | record[18] << 16;
    auto* bottom = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bottom + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
    }
    KVRecUnlockImgPtr(slot);
    const std::string name = file.string();
    int16_t rc = KVSaveImage(nullptr, name.c_str(), slot, 490);
    if (rc == 1) {
        rc = KVUpdateImageMinipic(slot, name.c_str());
    }
    KVUnloadImage(slot);
    return rc;
}

// A ZAVODUV.DAT of the given version whose entries (index -> entry bytes:
// kind, check byte, data) are laid out after the length table.
inline std::string zavoDuvBytes(int version, const std::map<int, std::string>& entries,
                                int headerLength = 2) {
    std::string f = "PI";
    f += static_cast<char>(headerLength & 0xFF);
    f += static_cast<char>(headerLength >> 8);
    std::string header(static_cast<std::size_t>(headerLength), '\0');
    if (headerLength >= 1) {
        header[0] = static_cast<char>(version);
    }
    f += header;
    std::string lengths(1000, '\0');
    std::string data;
    for (const auto& [index, entry] : entries) {
        lengths[2 * index] = static_cast<char>(entry.size() & 0xFF);
        lengths[2 * index + 1] = static_cast<char>(entry.size() >> 8);
    }
    for (int i = 0; i < 500; ++i) {
        auto it = entries.find(i);
        if (it != entries.end()) {
            data += it->second;
        }
    }
    return f + lengths + data;
}

// A kind-18 entry: `code` after the kind and check byte.
inline std::string zavoDuvEntry(uint8_t kind, uint8_t check, const std::string& code) {
    return std::string{static_cast<char>(kind), static_cast<char>(check)} + code;
}

} // namespace tvx::kvscan::test
