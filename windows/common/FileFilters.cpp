/*
 * Rebuilds dialog filter pairs as Qt filter entries, tidying each pattern on the way.
 */
#include "windows/common/FileFilters.h"

#include <QStringList>

namespace tvx::windows {

QString qtFileFilter(const QString& pairs) {
    QStringList filters;
    const QStringList parts = pairs.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The description loses its own pattern list, since the patterns are appended in
        // parentheses below: "ASCII-File (*.txt,*.dat)" leaves "ASCII-File".
        const qsizetype paren = description.indexOf(u'(');
        if (paren >= 0) {
            description = description.left(paren).trimmed();
        }
        // Empty pieces are skipped: "*.txt;;*.dat;" gives two patterns.
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == u"*.*") {
                p = QStringLiteral("*");
            }
        }
        filters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace tvx::windows
