/*
 * Turns pairs of description and patterns into Qt filter entries by splitting at each bar and
 * taking the parts two at a time.
 */
#include "windows/common/FileFilter.h"

#include <QStringList>

namespace tvx::windows {

QString qtFileFilter(const QString& pairs) {
    QStringList filters;
    const QStringList parts = pairs.split(u'|');
    // A last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype paren = description.indexOf(u'(');
        if (paren >= 0) {
            description = description.left(paren).trimmed();
        }
        filters << description + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') +
                       u')';
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace tvx::windows
