// Archive INI files come from shares and other workstations: whatever they
// hold, reading must not crash, writing a key must keep every other byte,
// and what was written must read back.
#include "platform/ini/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tvx::ini::IniDocument doc = tvx::ini::IniDocument::parse(bytes);
    if (doc.serialize() != bytes) {
        std::abort(); // a file must come back byte for byte
    }
    for (const std::string& section : doc.sections()) {
        for (const std::string& key : doc.keys(section)) {
            (void)doc.value(section, key);
        }
    }
    try {
        doc.setValue("Archive Settings", "Used Size", "12345");
        tvx::ini::IniDocument again = tvx::ini::IniDocument::parse(doc.serialize());
        if (again.value("archive settings", "used size") != std::optional<std::string>("12345")) {
            std::abort();
        }
    } catch (const tvx::ini::InvalidEntry&) {
        std::abort(); // the entry itself is valid
    }
    return 0;
}
