/*
 * Stores a slot's annotation block in the page's Images row and then in the page file. A missing
 * right, an absent row or a refused edit all end in the same write-protected notice, while a
 * failure in filling or updating the row reports the exception itself. The file is written only
 * after Update has succeeded, so it never gets a block that the row refused.
 */
#include "archive/records/SaveAnnotations.h"

#include "archive/access/AccessRights.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/RollbackGuard.h"
#include "archive/store/StoreSupport.h"
#include "pages/AnnotationsHandOver.h"
#include "services/text/TextLookup.h"

namespace tvx::archive {

namespace {
constexpr std::int16_t kTextWriteProtected = 12953;
}

AnnotationsOutcome Save_Annotations(ArchiveStore& store, std::int16_t Slot, dao::Database& database,
                                    std::int32_t connect, std::int16_t number) {
    AnnotationsOutcome out;
    auto writeProtected = [&out] {
        out.notices.push_back(services::Notice::plain(services::Get_Text(kTextWriteProtected)));
        return out;
    };
    if (!mayWriteArchive(store.access())) {
        return writeProtected();
    }
    dao::Recordset PageRows;
    try {
        PageRows = database.OpenRecordset(
            "SELECT * FROM Images WHERE Connect = " + std::to_string(connect) +
                " AND [Number] = " + std::to_string(number),
            dao::RecordsetType::Dynaset);
        // Optimistic locking: Edit does not hold the row, so a conflict with another user shows up
        // at Update, in the second try block.
        PageRows.SetLockEdits(false);
        if (PageRows.Eof()) {
            return writeProtected(); // the row is gone: nothing to write into
        }
        PageRows.Edit();
    } catch (const dao::DaoError&) {
        return writeProtected();
    }
    // The whole block, however long: a block is never stored cut.
    const std::string block = pages::slotAnnotations(Slot);
    QString pagePath;
    try {
        // Cancels the pending edit if a step before done() throws.
        RollbackGuard pending([&PageRows] { PageRows.CancelUpdate(); });
        dao::Field field = PageRows.Fields("Annotations");
        if (field.Type() == dao::DataType::Binary) {
            field.SetValue(block.empty() ? dao::Variant::binary({})
                                         : dao::Variant::binary(std::vector<std::uint8_t>(
                                               block.begin(), block.end())));
        } else {
            // A text column gets one blank for an empty block, a binary column gets zero bytes.
            field.SetValue(block.empty() ? dao::Variant::text(" ") : dao::Variant::text(block));
        }
        pagePath = pagePathOf(store, longOf(PageRows.Value("ImageFile")));
        PageRows.Update();
        pending.done();
    } catch (const std::exception& e) {
        out.notices.push_back(errorNotice(e));
        return out;
    }
    // The row is saved: the page file's copy follows.
    pages::writePageAnnotations(pagePath, block);
    out.saved = true;
    // Taken from the block itself, so the blank placeholder does not count as an annotation.
    out.hasAnnotations = !block.empty();
    markArchiveChanged();
    return out;
}

} // namespace tvx::archive
