#pragma once
// Adding documents and pages to the open archive: a record row from the
// index fields typed into the archive window (or handed over by an import)
// and the page rows of its pages, with their index records and keyword
// cells written into the page files.
//
// A row the engine refuses (typically while another workstation holds the
// table) is tried again (WriteRetry); a try either saves its row or leaves
// none behind, so a retry never adds a row twice. When the tries run out the
// writer stops and says so: the archive window's writers report it as
// Locked with the question to ask (OK tries again: the caller calls again,
// from the page it was at), the import writers give up and report it.

#include "archive/store/IndexInput.h"
#include "services/messages/Notice.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tvx::archive {

class ArchiveStore;

enum class WriteStatus {
    Written, // every row was saved
    Refused, // a read-only archive, or another change still runs: nothing written
    Locked,  // the engine kept refusing a row: ask `question`, call again to go on
    GaveUp,  // the engine kept refusing a row of an import: told, given up
};

struct WriteOutcome {
    WriteStatus status = WriteStatus::Refused;
    std::int32_t connect = 0;  // the new record (index writers)
    std::int16_t nextPage = 0; // Locked page writers: the page to go on from
    services::Notices notices; // what the user is told, in order
    QString question;          // Locked: the question with OK and Cancel
};

// A record row from the work row (the post-index row in post-index mode),
// with its keyword cells when the archive uses them.
WriteOutcome Write_IndexInfo(ArchiveStore& store, std::int16_t Pages, const IndexInput& input);

// Page rows BatchOffset + 1 .. BatchOffset + CountNumber of record Connect
// for page files ImageNumber onwards, each with its index record (from the
// row IndexSource names) and the record's keyword cells written into the
// page file. `fromPage` (1-based) goes on after a Locked outcome.
WriteOutcome Write_ImageInfo(ArchiveStore& store, std::int32_t Connect, std::int16_t CountNumber,
                             std::int16_t BatchOffset, std::int32_t ImageNumber,
                             std::int16_t IndexSource, std::int16_t Side, const IndexInput& input,
                             std::int16_t fromPage = 1);

// An imported record and its page.
WriteOutcome WriteImportIndex(ArchiveStore& store, const std::array<QString, 5>& Fields,
                              std::int16_t PageCount);
WriteOutcome WriteImportImage(ArchiveStore& store, std::int32_t Connect, std::int16_t ContNumber,
                              std::int32_t ImageNumber, const std::array<QString, 5>& Fields);

} // namespace tvx::archive
