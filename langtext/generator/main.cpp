// make_text_table SOURCE OUTPUT
// Build step of the language library: reads the UTF-8 text source, converts
// every text to its column's code page and writes the table as C++ source.
// Any fault in the source stops the build with a message that names the line.

#include "langtext/generator/TableEncoder.h"
#include "langtext/generator/TextSource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool writeAtomically(const std::filesystem::path& path, const std::string& content) {
    // A half-written table must never look up to date to the next build.
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_text_table SOURCE.tsv OUTPUT.cpp\n";
        return 2;
    }
    const std::string sourcePath = argv[1];
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::cerr << sourcePath << ": cannot be read\n";
        return 1;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();

    const auto source = tvx::langtext::parseTextSource(buffer.str());
    if (!source.error.empty()) {
        std::cerr << sourcePath << ": " << source.error << "\n";
        return 1;
    }
    const auto table = tvx::langtext::encodeTable(source.rows);
    if (!table.error.empty()) {
        std::cerr << sourcePath << ": " << table.error << "\n";
        return 1;
    }
    if (!writeAtomically(argv[2], tvx::langtext::tableSource(table, source.rows))) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
