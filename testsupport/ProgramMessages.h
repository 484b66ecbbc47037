#pragma once
// Whether a message box's text is one the program may show: a text of the
// language table in the current language (its "/$" standing for any value),
// alone or followed by its details (after a line break, or after a table
// text that ends a sentence), the program's numbered-error form "Error (n):
// ...", or one of the few fixed texts the system shows untranslated. An
// English sentence typed into the program is none of these.

#include <QString>

namespace tvx::test {

bool isProgramMessage(const QString& prompt);

} // namespace tvx::test
