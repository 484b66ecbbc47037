#pragma once
// Several workstations on one archive folder. The folder's lock file
// (QBXDATA.LCK) carries two advisory locks that every workstation sees:
//
// - byte 0, the session: each workstation that has the archive open for
//   writing holds it shared; one that finds itself alone may take it
//   exclusively and clear up after workstations that ended without closing;
// - byte 1, the used size: held exclusively while the used size is read and
//   written, so no two workstations lose each other's additions;
// - byte 2, record changes: held exclusively while a workstation changes a
//   record's rows and then its page files (saving an edited record,
//   splitting it, moving a page), so that the page files of two changes of
//   one record follow their rows in the same order and no rewrite of a
//   page file's index record comes between another's reading and writing
//   it.
//
// The file's first 8 characters count the sessions opened and not closed
// (written under the used-size lock). A workstation killed while the archive
// was open leaves the count above 0; the next one that opens the archive
// alone sees it and recovers: it removes the temporary copies a killed INI
// write left, sets aside page files that no page row names (pages of a
// document that was never committed), measures the used size from the page
// files anew and writes it, and brings the index record of every page file
// back in line with its page row (IndexRecordRepair.h).
//
// The used size is written marker first, INI second: the marker is what is
// read, and an INI that a crash left behind the marker is set to the
// marker's total whenever the archive is opened.

#include "services/messages/Notice.h"

#include "platform/dao/Database.h"
#include "platform/fileshare/SharedFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tvx::archive {

inline const QString kArchiveLockName = QStringLiteral("QBXDATA.LCK");
// Where the recovery puts page files that no page row names.
inline const QString kSetAsideFolderName = QStringLiteral("RECOVERED");

// Holds the used size of the archive in `folder` (with its trailing
// separator) exclusively while it lives; held() is false when the lock file
// cannot be opened or the lock was not had within `waitSeconds`.
class UsedSizeLock {
  public:
    explicit UsedSizeLock(const QString& folder, double waitSeconds = 30.0);
    ~UsedSizeLock();
    UsedSizeLock(const UsedSizeLock&) = delete;
    UsedSizeLock& operator=(const UsedSizeLock&) = delete;
    bool held() const { return held_; }

  private:
    std::optional<fileshare::SharedFile> file_;
    bool held_ = false;
};

// Held while a workstation changes a record's rows and page files (byte 2,
// see above);
// held() is false when the lock file cannot be opened or the lock was not
// had within `waitSeconds`.
class RecordChangeLock {
  public:
    explicit RecordChangeLock(const QString& folder, double waitSeconds = 30.0);
    ~RecordChangeLock();
    RecordChangeLock(const RecordChangeLock&) = delete;
    RecordChangeLock& operator=(const RecordChangeLock&) = delete;
    bool held() const { return held_; }

  private:
    std::optional<fileshare::SharedFile> file_;
    bool held_ = false;
};

// Writes a total of used bytes: the marker (the first "*.size" file of the
// folder, renamed; created when there is none), then key "Used Size" of the
// INI. The caller holds the UsedSizeLock.
void writeUsedSize(const QString& iniFile, std::int64_t total);

// The bytes of the page files of an archive folder (the AA/BB/CC tree).
std::int64_t pageFileBytes(const QString& folder);

// The size markers ("*.size") of an archive folder (with its trailing
// separator).
QStringList sizeMarkers(const QString& folder);

// A folder holds one size marker. When it holds more (a stray one put
// there by hand or by a tool), neither tells the used size: the page files
// are measured again, and the total is written as the only marker and to
// the INI. The caller holds the UsedSizeLock. True when it measured.
bool settleSizeMarkers(const QString& iniFile);

// This workstation's presence in an open, writable archive.
class ArchiveSession {
  public:
    // Joins the archive of `iniFile`; recovers first when this is the only
    // workstation and the archive was left unclean (see above). What the
    // recovery did goes to `notices`. Null when the lock file cannot be
    // opened (a folder without write access), or when another workstation
    // kept the session or the used size to itself for `waitSeconds` (its
    // clearing up did not end in time). A workstation without a session
    // must write nothing: another one that finds itself alone would take
    // the page files it is storing for leftovers of a killed workstation.
    static std::unique_ptr<ArchiveSession> join(const QString& iniFile, dao::Database& db,
                                                services::Notices& notices,
                                                double waitSeconds = 30.0);
    ~ArchiveSession();
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

  private:
    explicit ArchiveSession(fileshare::SharedFile file) : file_(std::move(file)) {}
    fileshare::SharedFile file_;
};

} // namespace tvx::archive
