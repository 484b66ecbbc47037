/*
 * Converts text between QString and bytes of kArchiveCodePage through the codepage functions, and
 * file paths between QString and std::filesystem::path through Qt's file-name encoding. filePath
 * builds on pathBytes, and pathText goes the other way with QFile::decodeName.
 */
#include "services/text/AnsiText.h"

#include "platform/codepage/QtCodePage.h"

#include <QFile>

namespace tvx::services {

namespace {
constexpr int kArchiveCodePage = 1252;
}

std::string toAnsi(const QString& text) {
    return codepage::fromQString(text, kArchiveCodePage);
}

QString fromAnsi(std::string_view bytes) {
    return codepage::toQString(bytes, kArchiveCodePage);
}

std::string pathBytes(const QString& path) {
    const QByteArray b = QFile::encodeName(path);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::filesystem::path filePath(const QString& path) {
    return std::filesystem::path(pathBytes(path));
}

QString pathText(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace tvx::services
