#pragma once
// The archive INI holds what the archive's users see of it: the names and
// lengths of its index fields, its long name, its used size. A file that is
// missing, empty, not text, or that names no index field (what a write of
// the used size alone leaves of a lost file) cannot serve. Opening the
// archive for writing then keeps the damaged file beside a repaired one,
// never writes over it: the repaired INI names the fields after their
// columns ("Field1" to "Field5") with the length of their longest value,
// takes the archive's long name, and holds the used size measured from the
// page files.

#include "services/messages/Notice.h"

#include "platform/dao/Database.h"

#include <QString>

#include <optional>

namespace tvx::archive {

// Why the archive INI at `iniFile` cannot serve; nothing when it can.
std::optional<QString> archiveIniDamage(const QString& iniFile);

// Why an archive INI that is there cannot be read at all (a folder in its
// place, a file the user may not read), in the system's words ("Error (75):
// Path/File access error"); nothing when it can be read or is missing. The
// archive's settings cannot be had then, so it does not open.
std::optional<QString> archiveIniUnreadable(const QString& iniFile);

// An archive INI that is a symbolic link to a file outside the archive
// folder (one planted in a shared folder) is never written through; the
// user is told once, when the archive opens: "Error writing to disk.", the
// INI and where the link leads. Nothing for any other INI.
std::optional<services::Notice> archiveIniLinkedOut(const QString& iniFile);

// The archive INI's keys whose values are too long to be used (they read as
// missing, so the archive opens with their defaults): "Error reading file"
// with the INI, and each key. Nothing when there is none.
std::optional<services::Notice> archiveIniSetAside(const QString& iniFile);

// Repairs a damaged archive INI as above (the damaged file is kept as
// "QBXDATA.INI.damaged", a number added when that name is taken); the
// notice names the file that could not be read and where it was kept, the
// log tells why. Nothing when the INI serves or the
// folder cannot be written. Takes the used-size lock.
std::optional<services::Notice> repairArchiveIni(const QString& iniFile, dao::Database& db,
                                                 const QString& longName);

} // namespace tvx::archive
