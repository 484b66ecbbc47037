// Rows dropped on the personal hit list's button: the records of the normal
// hit list's selected rows (or of its current row) are copied into the
// user's personal hit list, which is made on first use.

#include "archive/records/PersonalList.h"
#include "archive/store/ArchiveStore.h"
#include "commands/windows/HitlistWindow.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/ProgramMessage.h"

#include "platform/dao/DaoError.h"
#include "platform/forms/BusyCursor.h"
#include "search/HitList.h"

namespace tvx::windows {

void frm_Archiv::addToPersonalHitlist() {
    services::ProgramState& s = services::programState();
    archive::ArchiveStore& store = store_;
    commands::HitlistWindow* h = hitlist();
    if (h == nullptr || hitList_.personalActive() || s.LibraryMode ||
        !hitList_.hasRows(search::HitList::kNormal)) {
        return;
    }
    commands::HitListGrid& grid = h->tgrdHitlist(0);
    std::vector<std::int32_t> connects;
    forms::BusyCursor hourglass;
    dao::Recordset rows = hitList_.data(search::HitList::kNormal).Clone();
    if (grid.SelBookmarksCount() == 0) {
        connects.push_back(hitList_.current(search::HitList::kNormal));
    }
    for (std::int32_t i = 0; i < grid.SelBookmarksCount(); ++i) {
        rows.SetBookmark(grid.SelBookmark(i));
        connects.push_back(rows.Value("Connect").toLong());
    }
    if (s.PersonalHitlistFolder.isEmpty()) {
        s.PersonalHitlistFolder = archive::personalListFolder(s.ProgramIniPath);
    }
    const QString personal = archive::personalListArchive(s.PersonalHitlistFolder, s.UserName);
    services::Notices notices = archive::openPersonalList(store, personal);
    if (notices.empty()) {
        archive::PersonalListAdd added = archive::addToPersonalList(
            store, personal, connects, services::archiveChoice().ArchiveName, s.UserName);
        notices = std::move(added.notices);
        if (added.added > 0) {
            // The personal list reads its new rows; the record shown (of the
            // normal list) stays.
            try {
                hitList_.requery(search::HitList::kPersonal, this, 0);
            } catch (const dao::DaoError&) {
                // The rows are added; the list shows them at its next reading.
            }
        }
    }
    showNotices(notices);
}

} // namespace tvx::windows
