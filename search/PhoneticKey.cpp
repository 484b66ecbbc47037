/*
 * Builds the key in one pass, comparing each letter with the last one kept, so equal consonants
 * with only dropped characters between them merge too: "Nana" gives "N".
 */
#include "search/PhoneticKey.h"

namespace tvx::search {

QString phoneticKey(const QString& word) {
    const QString upper = word.toUpper();
    QString key;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar c = upper.at(i);
        if (!c.isLetter()) {
            continue;
        }
        if (i > 0 && QStringLiteral("AEIOUY").contains(c)) {
            continue;
        }
        if (!key.isEmpty() && key.back() == c) {
            continue;
        }
        key += c;
    }
    return key;
}

} // namespace tvx::search
