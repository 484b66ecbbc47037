#pragma once
// Handing one archive page file over to the Dedorir document system, which
// imports plain TIFF pages, JPEG files and document files from a folder
// tree.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tvx::kvscan::dedorir {

// The caller's record: 1,028 bytes in memory (natural alignment), written
// packed into 1,024 bytes of the exported page's ImageDescription.
inline constexpr std::size_t kRecordMemoryBytes = 1028;
inline constexpr std::size_t kRecordPackedBytes = 1024;
// The fixed part of an exported page: header, 15-entry directory, link and
// the two resolutions.
inline constexpr std::size_t kHeaderBlockBytes = 210;

void packRecord(const uint8_t* record, uint8_t* packed);

// DedorirExportFile.
int16_t exportFile(const char* sourcePage, const char* target, const uint8_t* record, void* window);

// `path` with its extension (the part from its last "." in the file name,
// when that has at most `maxLength` characters) replaced by `extension`
// (with its "."); nothing when the file name ends in ".".
std::optional<std::filesystem::path> replaceExtension(const std::filesystem::path& path,
                                                      const std::string& extension,
                                                      std::size_t maxLength);

// Makes room for a new file at `path`: a non-TIFF file of the same name
// (up to its first ".") moves into a new folder of its name as "00000001";
// with an embedded-document page file, its document is written at `path`
// or into that folder under the next free number. 1, -110, -111, or the
// code of extracting the document.
int16_t placeFile(const std::filesystem::path& path, const char* sourceEd);
// Extracts the document into `folder` as the next free eight-digit number
// with the extension of `name`.
int16_t nextNumberedFile(const std::filesystem::path& folder, const char* sourceEd,
                         const std::filesystem::path& name);

} // namespace tvx::kvscan::dedorir
