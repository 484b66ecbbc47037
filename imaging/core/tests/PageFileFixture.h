#pragma once
// Small page files made byte by byte for the tests of the extra-data and
// cluster code: a first directory standing for the image page, a second
// (private) directory whose Software entry points at the extra-data block,
// and whatever the test puts around them.

#include "imaging/core/tests/StringBytes.h"

#include <cstdint>
#include <string>

namespace tvx::kvscan::test {

struct PageFileSpec {
    std::string block = std::string("_KV-IMAGE_\0\0", 12);
    std::string description = std::string("KV_FP1\0\0", 8); // empty: no ImageDescription
    bool withSoftware = true;
    std::string trailing; // bytes after the block
};

// Layout: header at 0, first directory at 8 (one entry), second directory
// at 26 (ImageDescription, Software), description at 56, block at 64.
inline constexpr std::size_t kFixtureSecondDirectory = 26;
inline constexpr std::size_t kFixtureSoftwareEntry = 26 + 2 + 12;
inline constexpr std::size_t kFixtureBlockOffset = 64;

inline std::string makePageFile(const PageFileSpec& spec) {
    std::string f(kFixtureBlockOffset, '\0');
    f[0] = 'I';
    f[1] = 'I';
    put16(f, 2, 42);
    put32(f, 4, 8);
    put16(f, 8, 1);
    put16(f, 10, 256); // ImageWidth LONG 1 = 100
    put16(f, 12, 4);
    put32(f, 14, 1);
    put32(f, 18, 100);
    put32(f, 22, kFixtureSecondDirectory);
    std::size_t d = kFixtureSecondDirectory;
    put16(f, d, 2);
    put16(f, d + 2, spec.description.empty() ? 254 : 270);
    put16(f, d + 4, spec.description.empty() ? 4 : 2);
    put32(f, d + 6, spec.description.empty() ? 1 : static_cast<uint32_t>(spec.description.size()));
    put32(f, d + 10, spec.description.empty() ? 1 : 56);
    put16(f, d + 14, spec.withSoftware ? 305 : 254);
    put16(f, d + 16, 2);
    put32(f, d + 18, static_cast<uint32_t>(spec.block.size()));
    put32(f, d + 22, kFixtureBlockOffset);
    put32(f, d + 26, 0);
    f.replace(56, std::min<std::size_t>(spec.description.size(), 8), spec.description.substr(0, 8));
    return f + spec.block + spec.trailing;
}

// A version-3 record of encoding 1.
inline std::string plainRecord(char kind, const std::string& data) {
    std::string r(6, '\0');
    put16(r, 0, static_cast<uint32_t>(data.size() + 6));
    r[4] = kind;
    r[5] = 1;
    return r + data;
}

inline std::string version3Block(const std::string& records) {
    return std::string("TEST _KV-IMAGE_\0\3", 17) + records + std::string(4, '\0');
}

} // namespace tvx::kvscan::test
