#pragma once
// Reading and writing keys of profile files on disk. Every call reads the
// file afresh, so values that another program or workstation wrote are seen
// at once. A write replaces the file in one step (a new file beside it,
// renamed over it), so a failed or interrupted write leaves the old file
// whole and a reader never sees half a file.

#include "platform/ini/IniDocument.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tvx::ini {

// A file that exists but cannot be read, or cannot be written.
class IniFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The document in `file`; an empty document when the file does not exist.
// Throws IniFileError when it exists but cannot be read.
IniDocument loadIni(const std::filesystem::path& file);

// Replaces `file` with the document (see above). Throws IniFileError.
void saveIni(const std::filesystem::path& file, const IniDocument& doc);

// The value of a key; nothing when the file, section or key is missing.
std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key);

// Sets a key, creating the file, section or key when missing. Throws
// InvalidEntry before touching the file when the entry is refused, and
// IniFileError when the file cannot be read or written.
void writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

} // namespace tvx::ini
