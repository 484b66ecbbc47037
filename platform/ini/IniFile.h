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
#include <vector>

namespace tvx::ini {

// A file that exists but cannot be read, or cannot be written.
class IniFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The document in `file`; an empty document when the file does not exist.
// Throws IniFileError when it exists but cannot be read.
IniDocument loadIni(const std::filesystem::path& file);

// Replaces `file` with the document (see above). A symbolic link is written
// through only while its target lies in the folder of `file` (or below it);
// a link that leads out of it is not written through: IniFileError. Throws
// IniFileError.
void saveIni(const std::filesystem::path& file, const IniDocument& doc);

// The most bytes a value may hold. A longer one is set aside: it reads as a
// missing key, so a settings file cannot make a caption, a path or a list
// of megabytes; setAsideEntries names such keys for the user.
inline constexpr std::size_t kMaxValueBytes = 4096;

// The value of a key; nothing when the file, section or key is missing, or
// when the value is longer than kMaxValueBytes.
std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key);

// The keys of `file` whose values are set aside (longer than
// kMaxValueBytes), each as "[section] key", in file order. Throws
// IniFileError when the file exists but cannot be read.
std::vector<std::string> setAsideEntries(const std::filesystem::path& file);

// Sets a key, creating the file, section or key when missing. Throws
// InvalidEntry before touching the file when the entry is refused (a value
// longer than kMaxValueBytes among them), and
// IniFileError when the file cannot be read or written.
void writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

} // namespace tvx::ini
