/*
 * Keeps the interface language in one global record that setLanguage fills, resetLanguageSettings
 * clears and languageSettings lends out by reference, so a caller holding that reference sees
 * later changes. Fonts that the caller leaves null or empty come from a table keyed by language
 * number, and GetLanguage can be asked before anything was set.
 */
#include "imaging/core/startup/Language.h"

#include <cstring>

namespace tvx::kvscan {

namespace {
LanguageSettings g_language;

constexpr std::size_t kMaxFontName = 127;

std::string fontName(const char* name) {
    // The scan stops after 127 bytes, so a longer name is cut to that length and no byte beyond it
    // is read.
    std::size_t n = strnlen(name, kMaxFontName);
    return std::string(name, n);
}

struct DefaultFont {
    std::string name;
    uint16_t characterSet;
};

DefaultFont defaultFontFor(int language) {
    // The Japanese default is the full-width Shift-JIS spelling of the
    // system's standard Gothic face; the Chinese defaults name one Big5 face.
    static const char kJapanese[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
    static const char kChinese[] = "\xB7\x71\xB2\xD3\xA9\xFA\xC5\xE9";
    switch (language) {
    case 4:
        return {std::string(kJapanese, 15), 128};
    case 5:
        return {std::string(kChinese, 8), 136};
    case 6:
        return {std::string(kChinese, 8), 134};
    default:
        return {"Arial", 1};
    }
}
} // namespace

const LanguageSettings& languageSettings() {
    return g_language;
}

int GetLanguage() {
    return g_language.language == 0 ? 2 : g_language.language;
}

void resetLanguageSettings() {
    g_language = LanguageSettings{};
}

int16_t setLanguage(int language, const char* textFont, const char* secondFont, int characterSet) {
    g_language.language = static_cast<uint16_t>(language == 0 ? 2 : language);
    DefaultFont fallback = defaultFontFor(g_language.language);
    if (textFont != nullptr && textFont[0] != '\0') {
        g_language.textFont = fontName(textFont);
        // The caller's characterSet counts only together with the caller's textFont; a default
        // face brings its own, so language 4 without a text font stores 128 whatever was passed.
        g_language.characterSet = static_cast<uint16_t>(characterSet);
    } else {
        g_language.textFont = fallback.name;
        g_language.characterSet = fallback.characterSet;
    }
    if (secondFont != nullptr && secondFont[0] != '\0') {
        g_language.secondFont = fontName(secondFont);
    } else {
        g_language.secondFont = fallback.name;
    }
    return 1;
}

} // namespace tvx::kvscan
