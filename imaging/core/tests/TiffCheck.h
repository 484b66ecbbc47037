#pragma once
// Second opinions on the TIFF files the tests write: libtiff reads them
// back, and the outside tools tiffinfo and tiffcp must take them without a
// complaint.

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tvx::kvscan::test {

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

inline TiffPtr openTiff(const std::string& path, const char* mode = "r") {
    TIFFSetWarningHandler(nullptr);
    return TiffPtr(TIFFOpen(path.c_str(), mode));
}

// Runs a command; its exit code, with stderr collected into `errors`.
inline int runTool(const std::string& command, std::string* errors = nullptr) {
    auto log = std::filesystem::temp_directory_path() / ("tvx-tool-" + std::to_string(::getpid()));
    int rc = std::system((command + " >/dev/null 2>" + log.string()).c_str());
    if (errors != nullptr) {
        errors->clear();
        if (FILE* f = std::fopen(log.c_str(), "rb")) {
            char buf[512];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
                errors->append(buf, n);
            }
            std::fclose(f);
        }
    }
    std::filesystem::remove(log);
    return rc;
}

// What a tool said beyond warnings. The page-file format itself stores
// descriptions and extra data with NUL bytes inside ASCII values, which
// libtiff notes with a warning.
inline std::string complaints(const std::string& errors) {
    std::string out;
    std::size_t at = 0;
    while (at < errors.size()) {
        std::size_t end = errors.find('\n', at);
        std::string line =
            errors.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.find("Warning") == std::string::npos) {
            out += line + "\n";
        }
        at = end == std::string::npos ? errors.size() : end + 1;
    }
    return out;
}

// tiffinfo reads every directory with its data; tiffcp decodes each page.
inline bool outsideToolsAccept(const std::string& path, int directories, std::string* why) {
    std::string errors;
    if (runTool("tiffinfo -D '" + path + "'", &errors) != 0 || !complaints(errors).empty()) {
        *why = "tiffinfo: " + errors;
        return false;
    }
    if (runTool("tiffdump '" + path + "'", &errors) != 0 || !complaints(errors).empty()) {
        *why = "tiffdump: " + errors;
        return false;
    }
    for (int d = 0; d < directories; ++d) {
        std::string out = path + ".page" + std::to_string(d) + ".tif";
        if (runTool("tiffcp -c none '" + path + "," + std::to_string(d) + "' '" + out + "'",
                    &errors) != 0 ||
            !complaints(errors).empty()) {
            *why = "tiffcp page " + std::to_string(d) + ": " + errors;
            return false;
        }
        std::filesystem::remove(out);
    }
    return true;
}

// The rows of a bilevel directory, as libtiff decodes them (1 = black).
inline std::vector<std::vector<uint8_t>> bilevelRows(const std::string& path, int directory) {
    std::vector<std::vector<uint8_t>> rows;
    TiffPtr t = openTiff(path);
    if (!t || !TIFFSetDirectory(t.get(), static_cast<tdir_t>(directory))) {
        return rows;
    }
    uint32_t height = 0;
    uint16_t photometric = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(t.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(t.get())));
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(t.get(), line.data(), y) < 0) {
            return {};
        }
        if (photometric == PHOTOMETRIC_MINISBLACK) {
            for (uint8_t& b : line) {
                b = static_cast<uint8_t>(~b);
            }
        }
        rows.push_back(line);
    }
    return rows;
}

} // namespace tvx::kvscan::test
