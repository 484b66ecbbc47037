// TIFF files delivered by other scanning stations: the document data of
// their private tag 33846.

#include "imaging/include/kvscan.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& baseDir() {
    static const std::string dir = [] {
        std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/tvx-fuzz-tiffheader-XXXXXX";
        if (mkdtemp(d.data()) == nullptr) {
            std::abort();
        }
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = baseDir() + "/in.tif";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size != 0) {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
    std::array<uint8_t, 1792 + 16> record{};
    record.fill(0xA5);
    TIFFHeaderImport(file.c_str(), record.data());
    // The record is 1,792 bytes: nothing beyond it is written.
    for (std::size_t i = 1792; i < record.size(); ++i) {
        if (record[i] != 0xA5) {
            std::abort();
        }
    }
    return 0;
}
