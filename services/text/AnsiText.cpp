#include "services/text/AnsiText.h"

#include "platform/codepage/CodePage.h"

#include <QFile>

namespace tvx::services {

namespace {
constexpr int kArchiveCodePage = 1252;
}

std::string toAnsi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::optional<std::string> bytes = codepage::fromUtf8(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
        kArchiveCodePage);
    if (bytes) {
        return *bytes;
    }
    // Character by character, so one foreign letter spoils only itself.
    std::string out;
    for (QChar c : text) {
        const QByteArray one = QString(c).toUtf8();
        auto b = codepage::fromUtf8(
            std::string_view(one.constData(), static_cast<std::size_t>(one.size())),
            kArchiveCodePage);
        out += (b && b->size() == 1) ? *b : std::string("?");
    }
    return out;
}

QString fromAnsi(std::string_view bytes) {
    std::optional<std::string> utf8 = codepage::toUtf8(bytes, kArchiveCodePage);
    if (!utf8) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
}

std::string pathBytes(const QString& path) {
    const QByteArray b = QFile::encodeName(path);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace tvx::services
