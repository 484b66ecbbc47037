#include "search/SearchTextFilter.h"

#include "platform/vbrt/Trim.h"

namespace tvx::search {

bool isSearchCharacter(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
        return true;
    }
    switch (u) {
    case u' ':
    case u'!':
    case u'*':
    case u'/':
    case u'[':
    case u']':
        return true;
    default:
        // Code page 1252 holds U+00E0-U+00FF at the same codes 224-255.
        return u >= 0xE0 && u <= 0xFF;
    }
}

QString maskedSearchPattern(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (isSearchCharacter(c)) {
            out += c;
            continue;
        }
        // One character of the text is one wildcard, also when it takes
        // two UTF-16 units.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        out += u'?';
    }
    return out;
}

QString filteredSearchWord(const QString& typed) {
    // Only blanks are trimmed first: a tab or line break is dropped by the
    // filter like any other character outside the set.
    QString word;
    for (QChar c : vbrt::Trim(typed)) {
        if (isSearchCharacter(c)) {
            word += c;
        }
    }
    return word;
}

} // namespace tvx::search
