/*
 * Carries text between QString and code page bytes along two routes. Code page 1252 and
 * unsupported ones are mapped unit by unit through the 1252 table; the others go through UTF-8 and
 * the converters of CodePage.h. Both public functions choose the route by the same test, so bytes
 * written under an unknown code page are read back by the same rule.
 */
#include "platform/codepage/QtCodePage.h"

#include "platform/codepage/CodePage.h"
#include "platform/codepage/Cp1252.h"

namespace tvx::codepage {
namespace {

// 1252 goes straight between bytes and UTF-16: every character of the code
// page is one UTF-16 unit.
QString qStringFrom1252(std::string_view bytes) {
    // The loop below fills all bytes.size() units, so clearing them first would be wasted.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        d[i] = QChar(static_cast<char16_t>(codePointOf1252(static_cast<unsigned char>(bytes[i]))));
    }
    return out;
}

std::string cp1252From(const QString& text, bool* lossy) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        std::optional<unsigned char> b;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character beyond the basic plane: one '?'
        } else if (!c.isSurrogate()) {
            // A lone surrogate skips this lookup, leaves b empty and so becomes '?' as well.
            b = byteOf1252(c.unicode());
        }
        if (!b && lossy != nullptr) {
            *lossy = true;
        }
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

} // namespace

QString toQString(std::string_view bytes, int codePage) {
    if (codePage == 1252 || !isSupported(codePage)) {
        return qStringFrom1252(bytes);
    }
    const std::string utf8 = toUtf8(bytes, codePage).value_or(std::string());
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& text, int codePage, bool* lossy) {
    // Cleared first because cp1252From sets the flag but never resets it; a true left from an
    // earlier call would stay.
    if (lossy != nullptr) {
        *lossy = false;
    }
    if (codePage == 1252 || !isSupported(codePage)) {
        return cp1252From(text, lossy);
    }
    const QByteArray utf8 = text.toUtf8();
    return fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                    codePage, lossy)
        .value_or(std::string());
}

} // namespace tvx::codepage
