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

// True when `copy` holds the bytes of `page`: all of them, or with `part`
// the first ones (a copy that its workstation did not finish).
bool copiedFrom(const QString& copy, const QString& page, bool part) {
    QFile from(page);
    QFile to(copy);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::ReadOnly) ||
        (part ? to.size() > from.size() : to.size() != from.size())) {
        return false;
    }
    constexpr qint64 kChunk = 1 << 16;
    while (!to.atEnd()) {
        const QByteArray bytes = to.read(kChunk);
        if (bytes.isEmpty() || bytes != from.read(bytes.size())) {
            return false;
        }
    }
    return true;
}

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
        const QString page = Get_ImagePath(archiveFolder, imageFile);
        // A folder set for post-indexing serves every archive, whose page
        // numbers overlap: a copy that does not hold this archive's page
        // file of its number is another archive's hand-back, left to that
        // archive's clearing up. (So is a copy of a page whose index record
        // was rewritten since: left over, nothing lost.)
        if (named.count(imageFile) != 0) {
            // The rows were never committed: the page stays in its record,
            // and the copy, whole or not, goes.
            if (copiedFrom(copy, page, true)) {
                QFile::remove(copy);
            }
            continue;
        }
        if (!copiedFrom(copy, page, false)) {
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
            QFile::remove(page);
            ++finished;
        }
    }
    return finished;
}

} // namespace tvx::archive
