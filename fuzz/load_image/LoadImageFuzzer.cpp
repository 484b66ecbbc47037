// KVLoadImage on arbitrary bytes written to a file: every page request,
// the page counts, the kind and the test-only load. Nothing may crash or
// hang, and no slot may be left behind by a failure.

#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One file per process, rewritten for every input.
const std::string& inputPath() {
    static const std::string path = [] {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tvx-fuzz-load-XXXXXX").string();
        const int fd = mkstemp(tmpl.data());
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        std::atexit([] { std::remove(inputPath().c_str()); });
        return tmpl;
    }();
    return path;
}

int usedSlots() {
    int n = 0;
    for (int i = 1; i < tvx::kvscan::kSlotCount; ++i) {
        n += tvx::kvscan::usedSlot(i) != nullptr ? 1 : 0;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = inputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    KVGetFileType(path.c_str());
    KVLoadImage(nullptr, path.c_str(), 0);
    KVLoadImage(nullptr, path.c_str(), -1);
    KVTestTiff(path.c_str());
    for (int page : {1, 2, -2}) {
        const int16_t slot = KVLoadImage(nullptr, path.c_str(), page);
        if (slot > 0 && slot <= 32) {
            KVUnloadImage(slot);
        }
        if (usedSlots() != 0) {
            std::abort(); // a failure left a slot behind
        }
    }
    return 0;
}
