#pragma once
// A private SANE configuration that offers only SANE's "test" backend, so
// tests scan from its virtual devices (with a document feeder that runs
// empty after 10 pages) and never from a real scanner.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tvx::twain::test {

inline void useSaneTestDevice() {
    static const std::string dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("tvx-sane-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::ofstream(d / "dll.conf") << "test\n";
        return d.string();
    }();
    ::setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
}

} // namespace tvx::twain::test
