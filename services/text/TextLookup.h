#pragma once
// Interface texts by text number, in the current language, from the language
// library kvlang32.

#include "platform/bstr/BStr.h"

#include <QString>

#include <cstdint>
#include <filesystem>

namespace tvx::services {

// Index of a text number's cell in the language table (row * 9 + language
// - 1), or 0 for a number in no range. Numbers above 13419 give an index past
// the table. A current language outside 1-9 counts as 2.
std::int32_t Get_TextIndex(std::int16_t Number);

// The text of Number in the current language; a non-empty InsertValue takes
// the place of the first "/$". With "/NUMS" on the command line the number
// itself, with a leading blank. A cell without text gives "".
QString Get_Text(std::int16_t Number, const QString& InsertValue = QString());

// The library's GetLangText, bound at its first call (and again after
// setTextLibraryPath): the cell's bytes in its column's code page, or null.
// Run-time error 48 when the library cannot be loaded, 453 when it has no
// GetLangText; a failed binding is tried again at the next call.
BStrPtr GetLangText(std::uint32_t Index);

// The language library's file: libkvlang32.so in the executable's folder,
// unless set otherwise (tests). Setting it drops the binding made so far, so
// the next lookup binds the file named.
std::filesystem::path textLibraryPath();
void setTextLibraryPath(const std::filesystem::path& path);

} // namespace tvx::services
