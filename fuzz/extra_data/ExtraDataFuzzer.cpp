// Page files from shared archives and other programs: every reader and the
// writer of the extra-data block, the thumbnail update and the byte-order
// conversion get the bytes as a page file, and the block code gets them as
// a block.

#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/extradata/RunLength.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string& pagePath() {
    static const std::string path = [] {
        std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/tvx-fuzz-extra-XXXXXX";
        if (mkdtemp(dir.data()) == nullptr) {
            std::abort();
        }
        return dir + "/00000001.TIF";
    }();
    return path;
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

void blockCode(const uint8_t* data, size_t size) {
    using namespace tvx::kvscan;
    if (size > extra::kMaxBlockBytes) {
        return;
    }
    std::vector<uint8_t> out(extra::kBufferBytes);
    for (char kind : {'I', 'A', 'C', 'D', 'O'}) {
        extra::decodeRecord(data, size, kind, out.data());
        static const uint8_t kRecord[] = "x _KV-IMAGE_";
        extra::buildBlock(data, size, kRecord, sizeof kRecord, kind, out.data());
    }
    std::vector<uint8_t> record(kIndexRecordBytes);
    UnpackIndexData(record.data(), data, size);
    std::vector<uint8_t> decoded(4096);
    RleDecode(data, size, decoded.data(), decoded.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    blockCode(data, size);

    const std::string& path = pagePath();
    writeFile(path, data, size);
    std::vector<uint8_t> record(1592);
    KVGetImageIndexData(path.c_str(), record.data());
    tvx_bstr_free(KVGetImageOCRText(path.c_str()));
    tvx_bstr_free(KVGetImageAnnoData(path.c_str()));
    tvx_bstr_free(KVGetImageCellData(path.c_str()));
    std::vector<char> cold(300);
    KVGetImageCOLDData(path.c_str(), cold.data(), static_cast<int32_t>(cold.size()));

    // The writer reads the old block and rebuilds it; then the readers see
    // what it wrote.
    KVUpdateImageCellData(path.c_str(), "@1@2@");
    KVUpdateImageCOLDData(path.c_str(), "COLD  text   0000", 2);
    tvx_bstr_free(KVGetImageOCRText(path.c_str()));

    // A page that gets thumbnail pages, or a new index record.
    writeFile(path, data, size);
    int16_t slot = KVCreateImage(nullptr, 64, 48, 200, 200, nullptr, 0);
    if (slot > 0) {
        std::vector<uint8_t> index(1592, ' ');
        std::copy_n("fuzz _KV-IMAGE_", 15, index.begin());
        KVSetImageIndexData(slot, index.data());
        KVUpdateImageMinipic(slot, path.c_str());
        KVGetImageIndexData(path.c_str(), record.data());
        KVUnloadImage(slot);
    }
    return 0;
}
