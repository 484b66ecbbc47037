#pragma once
// The personal hit list: an archive of the user's own in the personal-list
// folder (<folder>/<user>.QBX), whose records are copies of records of the
// archives the user works in, each with where it came from (FromFolder,
// FromUser), when it came (SendDate) and whether the user has looked at it
// (ReadRec). Its page files are copies too, so a record stays readable
// whatever becomes of its original. It is made on first use.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::archive {

class ArchiveStore;

// The program INI's key for the folder, and the folder when none is set:
// "Personal" beside the program INI.
QString personalListFolder(const QString& programIniPath);

// The personal list's archive path (without ".QBX"): folder/user.
QString personalListArchive(const QString& folder, const QString& user);

// Opens the personal list's database into the store (holdPersonalList),
// making the archive (its folder, database and page counter) when it is
// not there. Notices tell why it could not be opened; none on success.
services::Notices openPersonalList(ArchiveStore& store, const QString& archivePath);

struct PersonalListAdd {
    int added = 0;
    services::Notices notices;
};

// Copies records of the open archive (by Connect) with their pages into the
// open personal list, as sent now by `user` from `fromFolder`: each record
// in a transaction of its own, its page files copied before it is
// committed and removed again when it is not.
PersonalListAdd addToPersonalList(ArchiveStore& store, const QString& archivePath,
                                  const std::vector<std::int32_t>& connects,
                                  const QString& fromFolder, const QString& user);

} // namespace tvx::archive
