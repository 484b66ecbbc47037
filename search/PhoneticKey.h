#pragma once
// The phonetic key of a word as the archive's word table keeps it in
// column Phonetic: the word upper-cased, letters only, without the vowels
// after its first letter and with runs of one letter written once
// ("Meyer" and "Maier" both give "MR"). A word typed into the full-text
// search is looked up by the same key.

#include <QString>

namespace tvx::search {

QString phoneticKey(const QString& word);

} // namespace tvx::search
