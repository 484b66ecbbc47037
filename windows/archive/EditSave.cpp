// Saving the edit row: the store writes the record shown (its row, then its
// page files) and says what to tell; the window follows with its search
// row, the hit list reads the record's row again where it stands (so the
// record command that follows goes on to the row after it as it was
// listed), and a save that failed is remembered so that the record command
// sent after it stays on the record.

#include "archive/records/EditRecord.h"
#include "archive/store/ArchiveStore.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/ProgramMessage.h"

#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"

namespace tvx::windows {

bool frm_Archiv::Save_EditedRecord() {
    saveFailed_ = false;
    // The main window's record commands send this whenever the edit row's
    // switch is there; only the edit row at work has values to save.
    if (rows_->container(static_cast<int>(FieldRow::Edit)).isHidden() || shown_.connect == 0) {
        return true;
    }
    saveFailed_ = true;
    // The menu's record commands save without the Enter key's check.
    if (!Test_FieldsOK(-1)) {
        return false;
    }
    services::ProgramState& s = services::programState();
    archive::EditedRecord record;
    record.connect = shown_.connect;
    for (int i = 0; i < 5; ++i) {
        // A field the user left as the record showed it is written back as
        // it was read.
        record.fields[static_cast<std::size_t>(i)] = rows_->valueOf(FieldRow::Edit, i);
        record.untouched[static_cast<std::size_t>(i)] = rows_->untouched(FieldRow::Edit, i);
    }
    record.keywords = &s.KeywordTable;
    if (hitList_.personalActive()) {
        record.database = &hitList_.database();
    }
    const archive::EditOutcome out = archive::Save_EditedRecord(store_, record);
    showNotices(out.notices);
    if (out.status == archive::EditStatus::Saved ||
        out.status == archive::EditStatus::PagesPending) {
        for (int i = 0; i < 5; ++i) {
            rows_->field(FieldRow::Search, i).setText(out.fields[static_cast<std::size_t>(i)]);
        }
        // The hit list shows the saved row where it stands; the focus stays
        // in the edit row.
        hitList_.rowSaved(record.connect);
    }
    saveFailed_ = !out.saved();
    return out.saved();
}

} // namespace tvx::windows
