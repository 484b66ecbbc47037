// Pieces that scanning clients hand to the streamed page writer: stream
// headers (with handle numbers that may name nothing), rows and Group 4
// code, for each kind of page.

#include "imaging/include/kvscan.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& baseDir() {
    static const std::string dir = [] {
        std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/tvx-fuzz-stream-XXXXXX";
        if (mkdtemp(d.data()) == nullptr) {
            std::abort();
        }
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    // First bytes: the page's type and size; then pieces of u16 length.
    static const int32_t types[] = {1, 4, 260, 401};
    const int32_t type = types[data[0] % 4];
    const int width = 1 + data[1] % 200;
    const int height = 1 + data[2] % 100;
    const std::string page = baseDir() + "/00000001.TIF";
    const int16_t slot =
        type == 401 ? KVCreateImage_Ext(nullptr, width, height, 200, 200, page.c_str(), type, 8, 3)
                    : KVCreateImage(nullptr, width, height, 200, 200, page.c_str(), type);
    if (slot <= 0) {
        return 0;
    }
    size_t at = 3;
    while (at + 2 <= size) {
        size_t n = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
        at += 2;
        n = n > size - at ? size - at : n;
        KVAppendImageData(slot, static_cast<int32_t>(n), data + at);
        at += n;
    }
    KVEndAppendImageData(slot);
    KVUnloadImage(slot);
    return 0;
}
