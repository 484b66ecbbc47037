/*
 * Keeps a flag in a Note's first character and leaves the characters after it alone.
 */
#include "windows/main/HiddenMark.h"

namespace tvx::windows {

std::string markedNote(const std::optional<std::string>& note, bool hide) {
    if (hide && !note) {
        return "X   ";
    }
    std::string t = note.value_or(std::string());
    if (t.empty()) {
        t = "    ";
    }
    // Hiding "abcd" gives "Xbcd"; the replaced character is not kept.
    t[0] = hide ? 'X' : ' ';
    return t;
}

bool isHiddenNote(const std::optional<std::string>& note) {
    return note && !note->empty() && (*note)[0] == 'X';
}

} // namespace tvx::windows
