/*
 * Lists the archive folders below a root and keeps the matching paths in the program-wide choice,
 * in the library list for mode 1 and in the archive list otherwise. Rows are sorted after the
 * paths are stored, so a row number is no index into the paths; the number in the item data is.
 */
#include "windows/openarchive/FillArchiveList.h"

#include "archive/location/ArchiveList.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"

#include <QListWidget>

#include <algorithm>

namespace tvx::windows {

void Fill_ArchiveList(const QString& Drive, QListWidget& List, std::int16_t Subfolders,
                      std::int16_t Mode) {
    List.clear();
    List.setSortingEnabled(false);
    const std::vector<archive::ArchiveListEntry> entries = archive::listArchiveFolders(
        Drive, Subfolders, Mode, services::programState().CurrentLanguage);
    services::ArchiveChoice& choice = services::archiveChoice();
    QStringList& paths = Mode == 1 ? choice.LibraryPathList : choice.ArchivePathList;
    paths.clear();
    int n = 0;
    for (const archive::ArchiveListEntry& e : entries) {
        auto* item = new QListWidgetItem(e.text); // owned by the list
        // Found as Zeta, Alpha, the entries get 0 and 1; after sorting, Alpha is row 0 but still
        // carries 1, the place of its path.
        item->setData(Qt::UserRole, n);
        List.addItem(item);
        paths << (Mode == 1 ? e.libraryPath : e.relativePath);
        ++n;
    }
    // Sorted by text without regard to case; the item data still names each
    // entry's own path.
    QList<QListWidgetItem*> items;
    // takeItem hands ownership back without deleting, and addItem below returns it to the list.
    while (List.count() > 0) {
        items << List.takeItem(0);
    }
    std::stable_sort(items.begin(), items.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
        return a->text().compare(b->text(), Qt::CaseInsensitive) < 0;
    });
    for (QListWidgetItem* item : items) {
        List.addItem(item);
    }
    if (List.count() > 0) {
        List.setCurrentRow(0);
    }
}

} // namespace tvx::windows
