#pragma once
// The interface-language setting of the library: the language number and
// the face and character set with which the viewer draws note annotations
// and print texts.

#include <cstdint>
#include <string>

namespace tvx::kvscan {

struct LanguageSettings {
    uint16_t language = 0;  // 0 until set
    std::string textFont;   // bytes in the system code page; empty until set
    std::string secondFont; // kept for callers; read by nothing here
    uint16_t characterSet = 1;
};

const LanguageSettings& languageSettings();
// Sets the interface language (0 is taken as 2) and the faces of annotation
// and print texts; a null or empty name takes the language's default face.
// Always 1.
int16_t setLanguage(int language, const char* textFont, const char* secondFont, int characterSet);
// The language number; 2 when none (or 0) was set.
int GetLanguage();
// Forgets the setting: back to the state the library starts in (nothing
// set), as for a host that loads the library anew.
void resetLanguageSettings();

} // namespace tvx::kvscan
