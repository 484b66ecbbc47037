#pragma once
// Trim, LTrim and RTrim as the original runtime has them: only blanks
// (U+0020) go, from both ends, the start or the end; tabs, line breaks and
// other spaces stay.

#include <QString>

namespace tvx::vbrt {

QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

} // namespace tvx::vbrt
