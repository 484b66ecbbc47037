#include "archive/store/HandBackCopies.h"

#include "archive/location/PagePaths.h"
#include "services/files/MoveFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tvx::archive {

namespace {

const QString kPrefix = QStringLiteral(".handback-");
const QString kSuffix = QStringLiteral(".tmp");

} // namespace

QString handBackCopyName(std::int32_t imageFile, const QString& waitingName) {
    return kPrefix + QStringLiteral("%1-").arg(imageFile, 8, 10, QLatin1Char('0')) + waitingName +
           kSuffix;
}

int finishHandBacks(const QString& postIndexFolder, const QString& archiveFolder,
                    const std::set<std::int32_t>& named) {
    if (postIndexFolder.isEmpty()) {
        return 0;
    }
    static const QRegularExpression pattern(QStringLiteral("^\\.handback-(\\d{8})-(.+)\\.tmp$"));
    const QStringList copies = QDir(postIndexFolder)
                                   .entryList({kPrefix + QStringLiteral("*") + kSuffix},
                                              QDir::Files | QDir::Hidden | QDir::System);
    int finished = 0;
    for (const QString& name : copies) {
        const QRegularExpressionMatch m = pattern.match(name);
        const QString copy = postIndexFolder + name;
        if (!m.hasMatch()) {
            continue;
        }
        const std::int32_t imageFile = m.captured(1).toInt();
        if (named.count(imageFile) != 0) {
            // The rows were never committed: the page stays in its record.
            QFile::remove(copy);
            continue;
        }
        // The rows are gone: the page waits again, and leaves the tree.
        const QString waiting = m.captured(2);
        QString target = postIndexFolder + waiting;
        services::MoveOutcome moved = services::moveWithoutReplacing(copy, target);
        if (moved.result == services::MoveResult::TargetExists) {
            target = postIndexFolder + QStringLiteral("%1-").arg(imageFile) + waiting;
            moved = services::moveWithoutReplacing(copy, target);
        }
        if (moved.result == services::MoveResult::Done) {
            QFile::remove(Get_ImagePath(archiveFolder, imageFile));
            ++finished;
        }
    }
    return finished;
}

} // namespace tvx::archive
