/*
 * Judges whether an archive INI can be used and replaces one that cannot. The checks only read:
 * each returns an empty optional when it has nothing to report, otherwise a reason or a notice for
 * the user. The repair takes the used-size lock, runs the damage check again under it, moves the
 * old file aside and then writes a new INI from the database, the folder name and the page files.
 * A file that exists but cannot be opened does not count as damaged, so the repair leaves it
 * alone.
 */
#include "archive/store/ArchiveIniRepair.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/store/SharedArchive.h"
#include "services/components/IniAccess.h"
#include "services/messages/ErrorText.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextErrorReading = 264;   // "Error reading file /$"
constexpr std::int16_t kTextErrorWriting = 12859; // "Error writing to disk."

constexpr int kFields = 5;
constexpr qint64 kMostBytesRead = 1 << 20;

// Bytes no INI holds: controls other than tab and the line breaks.
bool isText(const QByteArray& bytes) {
    // The cast matters where char is signed: an accented ANSI letter such as 0xE4 would be -28,
    // fall below 0x20 and make a good INI look binary. Zero bytes do fail the test.
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F;
    });
}

// The longest value of a field column, for the field's length (at least 10,
// at most 255).
int longestValue(dao::Database& db, int field) {
    // The field index counts from 0 and the columns from 1, so field 0 measures Field1. A table
    // without values gives null, which becomes 0 and then 10; a longest value of 300 gives 255. A
    // failed query must not stop the repair, so it yields 40.
    try {
        dao::Recordset rs = db.OpenRecordset("SELECT Max(Len([Field" + std::to_string(field + 1) +
                                                 "])) AS Longest FROM Search",
                                             dao::RecordsetType::Snapshot);
        const dao::Variant v = rs.Eof() ? dao::Variant() : rs.Value("Longest");
        return std::clamp(v.isNull() ? 0 : v.toLong(), 10, 255);
    } catch (const std::exception&) {
        return 40;
    }
}

// A name beside the INI that no file has yet.
QString asideName(const QString& iniFile) {
    QString name = iniFile + QStringLiteral(".damaged");
    // Numbering starts at 2: after ".damaged" come ".damaged2", ".damaged3" and so on, so earlier
    // kept files survive.
    for (int n = 2; QFileInfo::exists(name); ++n) {
        name = iniFile + QStringLiteral(".damaged%1").arg(n);
    }
    return name;
}

} // namespace

std::optional<QString> archiveIniDamage(const QString& iniFile) {
    QFile file(iniFile);
    if (!file.exists()) {
        return QStringLiteral("it is missing");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt; // there, but not ours to judge: nothing is touched
    }
    // Only the first 1 MiB is examined, which bounds the memory a huge file in the INI's place can
    // take.
    const QByteArray bytes = file.read(kMostBytesRead);
    if (bytes.trimmed().isEmpty()) {
        return QStringLiteral("it is empty");
    }
    if (!isText(bytes)) {
        return QStringLiteral("it is not a text file");
    }
    // A single field name that is not blank is enough for the INI to serve; the keys run from
    // "Name Field0" to "Name Field4".
    for (int i = 0; i < kFields; ++i) {
        if (!services::iniAccess()
                 .ReadText(kArchiveSettings, QStringLiteral("Name Field%1").arg(i), QString(),
                           iniFile)
                 .trimmed()
                 .isEmpty()) {
            return std::nullopt;
        }
    }
    return QStringLiteral("it names no index field");
}

std::optional<QString> archiveIniUnreadable(const QString& iniFile) {
    const QFileInfo info(iniFile);
    if (!info.exists()) {
        return std::nullopt;
    }
    // A folder in the INI's place keeps this number, as does a file that fails to open for a
    // reason other than permissions.
    int number = vbrt::PathFileAccessError;
    if (!info.isDir()) {
        QFile file(iniFile);
        if (file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        if (file.error() == QFileDevice::PermissionsError) {
            number = vbrt::PermissionDenied;
        }
    }
    return services::standardErrorText(number);
}

std::optional<services::Notice> archiveIniLinkedOut(const QString& iniFile) {
    const std::filesystem::path ini = services::filePath(iniFile);
    std::error_code ec;
    if (!std::filesystem::is_symlink(ini, ec)) {
        return std::nullopt;
    }
    // Both paths are resolved before they are compared, so an archive folder that is itself
    // reached through a link does not make its own INI look foreign.
    const std::filesystem::path target = std::filesystem::weakly_canonical(ini, ec);
    const std::filesystem::path folder = std::filesystem::weakly_canonical(ini.parent_path(), ec);
    const std::filesystem::path inFolder = target.lexically_relative(folder);
    // A target beside the folder gives a relative path like "../other/x.ini", whose first part is
    // ".."; one inside gives "x.ini". An empty result means no relative path exists, for instance
    // across drives, and counts as outside.
    if (!ec && !inFolder.empty() && *inFolder.begin() != "..") {
        return std::nullopt; // a link inside the folder: written through as any file
    }
    const QString where = QDir::toNativeSeparators(services::pathText(target));
    qWarning("The archive settings file %s is a link to %s, outside the archive folder; it is "
             "not written.",
             qUtf8Printable(iniFile), qUtf8Printable(where));
    return services::Notice::warning(services::Get_Text(kTextErrorWriting) +
                                     QStringLiteral("\r\n") + QDir::toNativeSeparators(iniFile) +
                                     QStringLiteral("\r\n") +
                                     services::standardErrorText(vbrt::PathFileAccessError, where));
}

std::optional<services::Notice> archiveIniSetAside(const QString& iniFile) {
    const QStringList keys = services::iniAccess().SetAsideKeys(iniFile);
    if (keys.isEmpty()) {
        return std::nullopt;
    }
    QString text = services::Get_Text(kTextErrorReading, QDir::toNativeSeparators(iniFile));
    // All keys go into one notice, a line for each, while the log gets a separate entry per key.
    for (const QString& key : keys) {
        qWarning("The value of %s in %s is too long to be used; the key reads as missing.",
                 qUtf8Printable(key), qUtf8Printable(iniFile));
        text += QStringLiteral("\r\n") + key + QStringLiteral(": ") +
                services::standardErrorText(vbrt::Overflow);
    }
    return services::Notice::warning(text);
}

std::optional<services::Notice> repairArchiveIni(const QString& iniFile, dao::Database& db,
                                                 const QString& longName) {
    const QString folder = folderOfIni(iniFile);
    // The lock stays held until the function returns, so the check, the rename and all writes
    // happen as one step for other workstations that take it.
    UsedSizeLock lock(folder);
    if (!lock.held()) {
        return std::nullopt;
    }
    // Looked at under the lock: another workstation may have repaired it.
    const std::optional<QString> damage = archiveIniDamage(iniFile);
    if (!damage) {
        return std::nullopt;
    }
    QString keptAs;
    if (QFileInfo::exists(iniFile)) {
        keptAs = asideName(iniFile);
        // The rename comes before the first write, because WriteValue on the old path would
        // otherwise change the damaged file itself. A missing INI skips this and leaves keptAs
        // empty.
        if (!QFile::rename(iniFile, keptAs)) {
            return std::nullopt; // never written over
        }
    }
    services::IniAccess& ini = services::iniAccess();
    try {
        // A blank long name, or one starting with "?", is replaced by the folder's name without
        // its last extension: "FINANCE.QBX/" gives "FINANCE". cleanPath drops the trailing
        // separator, without which QFileInfo would find no file name.
        const QString name = longName.trimmed().isEmpty() || longName.startsWith(u'?')
                                 ? QFileInfo(QDir::cleanPath(folder)).completeBaseName()
                                 : longName.trimmed();
        ini.WriteValue(kArchiveSettings, QStringLiteral("Longname"), name, iniFile);
        for (int i = 0; i < kFields; ++i) {
            // Key numbers are one lower than column numbers: "Name Field0" receives "Field1".
            // These names are not blank, so the next damage check accepts the file and the repair
            // does not repeat.
            ini.WriteValue(kArchiveSettings, QStringLiteral("Name Field%1").arg(i),
                           QStringLiteral("Field%1").arg(i + 1), iniFile);
            ini.WriteValue(kArchiveSettings, QStringLiteral("Length Field%1").arg(i),
                           QString::number(longestValue(db, i)), iniFile);
        }
        // The total is measured anew from the page files, since the one in the damaged INI cannot
        // be relied on.
        writeUsedSize(iniFile, pageFileBytes(folder));
    } catch (const std::exception& e) {
        qWarning("The archive settings file %s could not be read (%s), and a new one could not be "
                 "written: %s",
                 qUtf8Printable(iniFile), qUtf8Printable(*damage), e.what());
        // A failed write still produces a notice, with the cause added; a file already moved aside
        // stays under its new name.
        return services::Notice::warning(
            services::Get_Text(kTextErrorReading, QDir::toNativeSeparators(iniFile)) +
            QStringLiteral("\r\n") + services::errorText(e));
    }
    // The user reads which file could not be read and where it was kept;
    // whoever looks after the archive finds the whole story in the log.
    qWarning("The archive settings file %s could not be read (%s); it was kept as %s and a new "
             "one names the index fields Field1 to Field5.",
             qUtf8Printable(iniFile), qUtf8Printable(*damage),
             keptAs.isEmpty() ? "nothing" : qUtf8Printable(keptAs));
    QString text = services::Get_Text(kTextErrorReading, QDir::toNativeSeparators(iniFile));
    if (!keptAs.isEmpty()) {
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(keptAs);
    }
    return services::Notice::warning(text);
}

} // namespace tvx::archive
