// Embedded-document page files from archives and outside programs: the
// stored name, and extracting the wrapped file.

#include "imaging/core/edoc/EmbeddedDocument.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// The lambda runs once, on the first call, and the static keeps its result, so every input in this
// process shares one folder. mkdtemp puts the final name into the string's own buffer, which is
// why it gets d.data().
const std::string& baseDir() {
    static const std::string dir = [] {
        std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/tvx-fuzz-edoc-XXXXXX";
        if (mkdtemp(d.data()) == nullptr) {
            std::abort();
        }
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page = baseDir() + "/00000001.TIF";
    const std::string out = baseDir() + "/out.bin";
    FILE* f = std::fopen(page.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    // An empty input still leaves an empty page file, because opening with "wb" has already cut
    // off the previous input's bytes.
    if (size != 0) {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
    tvx_bstr_free(KVEDInfo(page.c_str()));
    KVExtractED(page.c_str(), out.c_str());
    // A name that comes back never names a folder.
    if (auto name = tvx::kvscan::edoc::documentName(page.c_str())) {
        // Aborting turns a broken name rule into a crash that the fuzzer reports.
        if (name->find('/') != std::string::npos || name->find('\\') != std::string::npos ||
            *name == "..") {
            std::abort();
        }
    }
    // Otherwise an extracted file would still be there when the next input runs.
    std::remove(out.c_str());
    return 0;
}
