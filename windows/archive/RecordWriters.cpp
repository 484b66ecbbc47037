/*
 * Wraps the archive's writers of the same names, turning each WriteOutcome into messages and a
 * plain number. The two writers for indexed documents loop through tryAgain, which asks the user
 * only about a locked write. The two import writers try once and never ask, so a lock there simply
 * gives 0.
 */
#include "windows/archive/RecordWriters.h"

#include "archive/records/AddDocuments.h"
#include "archive/store/ArchiveStore.h"
#include "windows/common/ProgramMessage.h"

namespace tvx::windows {

namespace {

using archive::WriteOutcome;
using archive::WriteStatus;

// Shows what a write reported; true when the user wants a locked write tried
// again.
bool tryAgain(const WriteOutcome& out) {
    showNotices(out.notices);
    // False means finished as well as given up, so the callers look at the status again.
    if (out.status != WriteStatus::Locked) {
        return false;
    }
    return Show_Message(out.question, forms::vbOKCancel | forms::vbExclamation) == forms::vbOK;
}

} // namespace

std::int32_t Write_IndexInfo(archive::ArchiveStore& store, std::int16_t Pages,
                             const archive::IndexInput& input) {
    // Nothing is carried over between rounds: OK repeats the whole write with the same input.
    for (;;) {
        const WriteOutcome out = archive::Write_IndexInfo(store, Pages, input);
        if (!tryAgain(out)) {
            return out.status == WriteStatus::Written ? out.connect : 0;
        }
    }
}

std::int16_t Write_ImageInfo(archive::ArchiveStore& store, std::int32_t Connect,
                             std::int16_t CountNumber, std::int16_t BatchOffset,
                             std::int32_t ImageNumber, std::int16_t IndexSource, std::int16_t Side,
                             const archive::IndexInput& input) {
    // Where the next attempt starts. If pages 1 to 3 are written and page 4 is locked, nextPage is
    // 4 and OK goes on from there without writing the first three twice.
    std::int16_t fromPage = 1;
    for (;;) {
        const WriteOutcome out =
            archive::Write_ImageInfo(store, Connect, CountNumber, BatchOffset, ImageNumber,
                                     IndexSource, Side, input, fromPage);
        if (!tryAgain(out)) {
            // Still locked here means that the user chose Cancel.
            if (out.status == WriteStatus::Locked) {
                store.RollbackOpenDocument(); // given up: none of the document stays
            }
            return out.status == WriteStatus::Written ? 1 : 0;
        }
        fromPage = out.nextPage; // the pages before it are written
    }
}

std::int32_t WriteImportIndex(archive::ArchiveStore& store, const std::array<QString, 5>& Fields,
                              std::int16_t PageCount) {
    const WriteOutcome out = archive::WriteImportIndex(store, Fields, PageCount);
    showNotices(out.notices);
    return out.status == WriteStatus::Written ? out.connect : 0;
}

std::int16_t WriteImportImage(archive::ArchiveStore& store, std::int32_t Connect,
                              std::int16_t ContNumber, std::int32_t ImageNumber,
                              const std::array<QString, 5>& Fields) {
    const WriteOutcome out =
        archive::WriteImportImage(store, Connect, ContNumber, ImageNumber, Fields);
    showNotices(out.notices);
    return out.status == WriteStatus::Written ? 1 : 0;
}

} // namespace tvx::windows
