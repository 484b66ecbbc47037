#pragma once
// What must hold of an archive folder however many workstations wrote to it
// and however they ended: the check that archive-stress runs after its
// workers, opening the archive through the store (so a recovery after
// killed workstations runs first, as for any user).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tvx::stress {

struct CheckResult {
    QStringList problems; // empty: consistent
    int records = 0;
    int pageRows = 0;
    std::int64_t usedSize = 0;
    int recordMismatches = 0; // page files whose index record is not their row's
    QStringList notices;      // what opening the archive reported
};

// Checks the archive at `archivePath` (the path without ".QBX"):
// - every record's page rows are numbered 1 .. Pages;
// - no page file is named by two rows, and every row's page file exists;
// - every page file's index record names its row's Connect, page number
//   and page-file number, and carries its record's index fields and
//   keyword cells;
// - the page counter is past every page-file number in use;
// - the folder has one size marker, equal to the INI's Used Size and to the
//   bytes of the page files;
// - the database passes PRAGMA integrity_check.
CheckResult checkArchive(const QString& archivePath);

} // namespace tvx::stress
