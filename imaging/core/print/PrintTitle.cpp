/*
 * Keeps one title for the process; strnlen stops at 31 bytes, so a longer or unterminated text is
 * cut there.
 */
#include "imaging/core/print/PrintTitle.h"

#include <cstring>

namespace tvx::kvscan {

namespace {
constexpr std::size_t kMaxTitle = 31;
std::string g_title;
} // namespace

const std::string& printTitle() {
    return g_title;
}

int16_t setPrintTitle(const char* title) {
    g_title = title == nullptr ? std::string() : std::string(title, strnlen(title, kMaxTitle));
    return 1;
}

} // namespace tvx::kvscan
