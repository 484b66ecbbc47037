/*
 * Finds the archive or library folders below a root and builds one line of text for each from its
 * long name and used size. Both values come from marker files, whose names carry the value, and
 * from the archive INI when there is no marker. entryText lays out the line and archiveNameOfEntry
 * takes it apart again, so the two must agree on the name width, the tab and the language.
 * archiveRoots gathers the roots to choose from. The disk is read anew on each call.
 */
#include "archive/location/ArchiveList.h"

#include "archive/location/ArchiveFolder.h"
#include "services/components/IniAccess.h"
#include "services/files/FormatSize.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <optional>

namespace tvx::archive {

namespace {

// entryText pads and cuts the name to this width and archiveNameOfEntry cuts it out again, so both
// must use the same number.
constexpr int kNameWidth = 32;

bool asianLanguage(std::int16_t language) {
    return language >= 4 && language <= 6;
}

// The value of the first marker "*<suffix>" in the folder, or nothing.
std::optional<QString> markerValue(const QString& folder, const QString& suffix) {
    QDir dir(folder);
    // Sorting by name settles which marker counts as the first when a folder has several. The name
    // filter ignores case, so ".SIZE" matches too.
    const QStringList names = dir.entryList(
        {QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty()) {
        return std::nullopt;
    }
    // The value is the file name itself: "1234567.size" gives "1234567". The file is not opened.
    return names.first().left(names.first().size() - suffix.size());
}

QString entryText(const QString& longName, const QString& size, std::int16_t language) {
    if (asianLanguage(language)) {
        // A blank size, as libraries have, leaves the name alone, without a tab or empty brackets.
        if (size.trimmed().isEmpty()) {
            return longName;
        }
        return longName + QStringLiteral("  \t(") + size.trimmed() + u')';
    }
    // The last argument cuts longer names, so a name of 40 characters keeps 32 and the sizes stay
    // in one column.
    return longName.leftJustified(kNameWidth, u' ', true) + u' ' + size;
}

// Pseudo file systems hold no archives.
bool offeredVolume(const QStorageInfo& v) {
    if (!v.isValid() || !v.isReady()) {
        return false;
    }
    const QString root = v.rootPath();
    for (const char* hidden : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"}) {
        // Compares whole path parts: "/dev/shm" is hidden, "/development" is not.
        if (root == QLatin1String(hidden) || root.startsWith(QLatin1String(hidden) + u'/')) {
            return false;
        }
    }
    return true;
}

} // namespace

QString joinRoot(const QString& root, const QString& relative) {
    if (relative.isEmpty()) {
        return root;
    }
    return root.endsWith(u'/') ? root + relative : root + u'/' + relative;
}

std::int64_t archiveFolderUsedSize(const QString& folder) {
    QString text;
    if (std::optional<QString> marker = markerValue(folder, QStringLiteral(".size"))) {
        text = *marker;
    } else {
        text = services::iniAccess().ReadText(kArchiveSettings, QStringLiteral("Used Size"),
                                              QStringLiteral("0"),
                                              fileInFolder(folder, kArchiveIniName));
    }
    bool ok = false;
    // A marker or INI text that is not a whole number counts as 0.
    const std::int64_t value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QString archiveFolderLongName(const QString& folder) {
    if (std::optional<QString> marker = markerValue(folder, QStringLiteral(".name"))) {
        return *marker;
    }
    return services::iniAccess().ReadText(kArchiveSettings, QStringLiteral("Longname"),
                                          QStringLiteral("????"),
                                          fileInFolder(folder, kArchiveIniName));
}

std::vector<ArchiveListEntry> listArchiveFolders(const QString& Drive, std::int16_t Subfolders,
                                                 std::int16_t Mode, std::int16_t language) {
    std::vector<ArchiveListEntry> entries;
    QDir root(Drive);
    // QDir takes an empty path as the current folder, so an empty Drive has to be caught
    // separately.
    if (Drive.isEmpty() || !root.exists() || !root.isReadable()) {
        return entries; // no medium, or a root that cannot be read
    }
    QStringList folders;
    if (Subfolders == 0) {
        // The empty name stands for the root itself, so one loop below serves both kinds of
        // search.
        folders << QString();
    } else {
        for (const QString& d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!d.startsWith(u'.')) {
                folders << d + u'/';
            }
        }
    }
    const QString& extension = Mode == 1 ? kLibraryFolderExtension : kArchiveFolderExtension;
    for (const QString& d : folders) {
        QDir dir(joinRoot(Drive, d));
        const QStringList names =
            dir.entryList({QStringLiteral("*") + extension}, QDir::Dirs | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            const QString full = dir.filePath(name);
            ArchiveListEntry e;
            // Mode 0 alone looks up sizes; eight blanks keep the column width otherwise.
            const QString size = Mode == 0 ? services::Format_Size(archiveFolderUsedSize(full), 8)
                                           : QString(8, u' ');
            e.text = entryText(archiveFolderLongName(full), size, language);
            if (Mode == 1) {
                e.libraryPath = joinRoot(Drive, name);
            } else {
                // d is empty or ends in a slash, and the extension is cut by length, so its letter
                // case does not matter: "2024/" and "finance.qbx" give "2024/finance".
                e.relativePath = d + name.left(name.size() - extension.size());
            }
            entries.push_back(e);
        }
    }
    return entries;
}

QStringList archiveRoots() {
    const services::ProgramState& s = services::programState();
    QStringList roots;
    // Skips empty, missing and repeated roots. The first offer keeps its place, so a volume that
    // the settings already name is not listed again further down.
    auto offer = [&](const QString& root) {
        if (!root.isEmpty() && QDir(root).exists() && !roots.contains(root)) {
            roots << root;
        }
    };
    offer(s.Settings.ArchivDrive);
    offer(services::archiveChoice().SendToDrive);
    offer(s.DefaultArchivDrive);
    QStringList volumes;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (offeredVolume(v)) {
            volumes << v.rootPath();
        }
    }
    // Sorted apart from the roots offered above, which stay in front in their own order.
    volumes.sort();
    for (const QString& v : volumes) {
        offer(v);
    }
    return roots;
}

// Needs the language the entry was built with: the name ends at the tab for languages 4 to 6 and
// after 32 characters otherwise. A longer name comes back cut.
QString archiveNameOfEntry(const QString& entryText, std::int16_t language) {
    const QString name =
        asianLanguage(language) ? entryText.section(u'\t', 0, 0) : entryText.left(kNameWidth);
    return name.trimmed().toUpper();
}

} // namespace tvx::archive
