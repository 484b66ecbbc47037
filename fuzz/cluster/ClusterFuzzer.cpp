// CLUSTER.CDX files of shared archives: lookups, the copy of a stored page,
// the extra-data readers' fall-back to the cluster, and appending a page.

#include "imaging/core/cluster/ClusterFile.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string& baseDir() {
    static const std::string dir = [] {
        std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/tvx-fuzz-cluster-XXXXXX";
        if (mkdtemp(d.data()) == nullptr) {
            std::abort();
        }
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

std::string pagePath(uint32_t number) {
    char name[64];
    std::snprintf(name, sizeof name, "/%02u/%02u/%02u/%08u.TIF", number / 1000000,
                  number / 10000 % 100, number / 100 % 100, number);
    return baseDir() + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string cluster = baseDir() + "/CLUSTER.CDX";
    writeFile(cluster, data, size);

    // Numbers worth asking for: the first of the block and a few nearby,
    // one in the second block, and whatever the input's last bytes say.
    uint32_t tail = 0;
    for (size_t i = size >= 4 ? size - 4 : 0; i < size; ++i) {
        tail = tail << 8 | data[i];
    }
    const uint32_t numbers[] = {0, 1, 7, 32757, 40000, tail % 100000};
    for (uint32_t n : numbers) {
        tvx::kvscan::OpenFile file;
        uint64_t offset = 0;
        uint32_t length = 0;
        tvx::kvscan::cluster::LocateInCluster(pagePath(n).c_str(), file, offset, length);
    }
    const std::string target = baseDir() + "/extracted.tif";
    KVExtractImage(pagePath(numbers[5]).c_str(), target.c_str());
    tvx_bstr_free(KVGetImageOCRText(pagePath(1).c_str()));
    std::vector<uint8_t> record(1592);
    KVGetImageIndexData(pagePath(7).c_str(), record.data());

    // Appending stays within a few blocks: numbers below 70,000.
    char name[32];
    std::snprintf(name, sizeof name, "/%08u.TIF", tail % 70000);
    const std::string source = baseDir() + name;
    static const uint8_t kPage[] = "II*\0page bytes";
    writeFile(source, kPage, sizeof kPage);
    KVClusterAppend(baseDir().c_str(), source.c_str());
    std::remove(source.c_str());
    return 0;
}
