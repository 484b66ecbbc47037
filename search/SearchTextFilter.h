#pragma once
// The characters a search value may hold: the blank, "!", "*", "/", the
// digits, "[", "]", the letters A-Z and a-z and the small accented letters
// of code page 1252 (codes 224-255). The extended search turns every other
// character of a pattern into the engine's one-character wildcard, the
// full-text search drops it from the word.

#include <QChar>
#include <QString>

namespace tvx::search {

bool isSearchCharacter(QChar c);

// Every character outside the set becomes "?" (so a pattern never holds a
// quote and a hyphen still matches a hyphen).
QString maskedSearchPattern(const QString& value);

// The word without its leading and trailing blanks and without every
// character outside the set.
QString filteredSearchWord(const QString& typed);

} // namespace tvx::search
