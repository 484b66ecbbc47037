#pragma once
// The hidden mark of a record: the first character of its Note, "X" for a
// hidden record and a blank for a visible one.

#include <optional>
#include <string>

namespace tvx::windows {

// The Note after hiding (hide True) or showing a record whose Note is
// `note` (nothing for Null). An empty Note becomes four blanks first; a
// Null one hidden becomes "X" and three blanks.
std::string markedNote(const std::optional<std::string>& note, bool hide);

// True when a Note marks its record hidden (it begins with "X").
bool isHiddenNote(const std::optional<std::string>& note);

} // namespace tvx::windows
