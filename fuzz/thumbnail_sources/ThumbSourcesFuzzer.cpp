// The thumbnail list's sources: the archive's ZAVODUV.DAT cache and the
// private thumbnail pages of a page file, read and painted into a cell. The
// input is used as each of the three in turn.

#include "imaging/core/thumbs/ThumbSources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace th = tvx::kvscan::thumbs;

const std::string& baseDir() {
    static const std::string dir = [] {
        std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/tvx-fuzz-thumbs-XXXXXX";
        if (mkdtemp(d.data()) == nullptr) {
            std::abort();
        }
        std::filesystem::create_directories(d + "/00/00/00");
        std::filesystem::create_directories(d + "/00/00/0000");
        return d;
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size != 0) {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
}

void paint(const th::CellBuffer& buffer, bool colour) {
    if (colour) {
        th::Cell cell(true);
        th::colourCellFromBuffer(buffer.data(), buffer.size(), cell);
    } else {
        th::Cell cell;
        th::paintBilevelCell(buffer.data(), buffer.size(), cell);
        th::paintBilevelCell(buffer.data(), th::kBilevelSourceBytes, cell);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = baseDir() + "/";

    // As ZAVODUV.DAT of the block folder of items 1..500.
    writeFile(folder + "00/00/0000/ZAVODUV.DAT", data, size);
    th::CellBuffer buffer;
    for (uint32_t item : {1u, 2u, 77u, 500u, 10000u}) {
        if (th::readZavoDuv(folder, item, buffer) == 1) {
            paint(buffer, false);
        }
    }

    // As the page file of item 1.
    writeFile(folder + "00/00/00/00000001.TIF", data, size);
    bool colour = false;
    bool revision = false;
    if (th::readPageThumbnail(folder, 1, buffer, colour, revision) == 1) {
        paint(buffer, colour);
    }

    // As a bilevel source in the cell buffer.
    buffer.assign(th::kCellBufferBytes, 0);
    std::copy(data, data + std::min(size, buffer.size()), buffer.begin());
    paint(buffer, false);
    return 0;
}
