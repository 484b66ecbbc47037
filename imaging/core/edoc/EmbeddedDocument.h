#pragma once
// Embedded-document page files: any file wrapped, byte for byte and run-
// length coded, into a small TIFF page file without an image, so that the
// archive keeps it in its page-file tree beside the scanned pages.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tvx::kvscan::edoc {

inline constexpr std::size_t kBlockBytes = 32750;
inline constexpr std::size_t kChunkBufferBytes = 65536;

// Codes one block (at most kBlockBytes) into `out` (kChunkBufferBytes):
// u16 chunk length (these two bytes included), then the items. Answers the
// chunk length.
std::size_t compressChunk(const uint8_t* block, std::size_t n, uint8_t* out);
// Expands the items of one chunk (without its length field) into `out`;
// the bytes produced, or nothing when the items overrun the chunk or the
// buffer (a damaged file).
std::optional<std::size_t> expandChunk(std::span<const uint8_t> items, uint8_t* out,
                                       std::size_t capacity);

// The name a wrapped file is stored under: the part of `path` after its
// last folder separator.
std::string storedName(const std::string& path);
// A stored name made safe to use as a file name in a folder of ours: its
// last path component without control characters; nothing when that
// leaves no usable name ("", ".", "..").
std::optional<std::string> safeBaseName(std::string_view stored);

// KVArchivED: 1, -100, -101, -103, -104, -105, -200; a failed target is
// deleted.
int16_t archiveDocument(const char* source, const char* target);
// KVExtractED: 1, -100, -103 (also a file shorter than its stored size),
// -503, -506, -7, -101, -104; a failed output is deleted.
int16_t extractDocument(const char* pageFile, const char* output);
// The wrapped file's name as stored (version 1 or 2), or a negative code:
// -100, -103, -503, -7.
int16_t readStoredName(const char* pageFile, std::string& name);
// KVEDInfo: the safe base name of the wrapped file, or nothing.
std::optional<std::string> documentName(const char* pageFile);

} // namespace tvx::kvscan::edoc
