#pragma once
// Texts cross into the archive database, the page index record and the
// imaging library as bytes of the archive's code page 1252; inside the
// program they are QStrings. A character the code page cannot hold becomes
// "?" on the way out, as it did on the archiving workstations.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace tvx::services {

std::string toAnsi(const QString& text);
QString fromAnsi(std::string_view bytes);

// A file path and the file system's bytes for it, one way throughout the
// program (as Qt encodes file names): for the imaging library, for the
// database layer's std::filesystem paths, and back.
std::string pathBytes(const QString& path);
std::filesystem::path filePath(const QString& path);
QString pathText(const std::filesystem::path& path);

} // namespace tvx::services
