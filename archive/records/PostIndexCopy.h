#pragma once
// Copying archived pages into the post-index folder, so that a page can be
// indexed again as a new document; the archived page stays in its record.
// Copies are numbered by the post-index counter, which starts again at 1
// whenever the folder holds no page; the number is taken and the restart
// decided under the counter's lock, and a copy never takes the place of a
// file that is there already: a taken name moves the copy on to the next
// number.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>

namespace tvx::archive {

class ArchiveStore;

struct PostIndexCopyOutcome {
    bool copied = false;
    QString name; // the copy's name in the post-index folder
    services::Notices notices;
};

// Copies page file `imageFile` of the open archive (its file, or its record
// in the archive's cluster file) into the post-index folder of the archive
// at `deliveryArchivePath` (the open archive's own, unless a personal hit
// list hands the page on to the archive it came from), numbered by the
// counter of the open archive.
PostIndexCopyOutcome copyPageToPostIndex(const ArchiveStore& store, std::int32_t imageFile,
                                         const QString& deliveryArchivePath);

} // namespace tvx::archive
