#pragma once
// Texts cross into the archive database, the page index record and the
// imaging library as bytes of the archive's code page 1252; inside the
// program they are QStrings. A character the code page cannot hold becomes
// "?" on the way out, as it did on the archiving workstations.

#include <QString>

#include <string>
#include <string_view>

namespace tvx::services {

std::string toAnsi(const QString& text);
QString fromAnsi(std::string_view bytes);

// A file path as the imaging library takes it (the file system's bytes).
std::string pathBytes(const QString& path);

} // namespace tvx::services
