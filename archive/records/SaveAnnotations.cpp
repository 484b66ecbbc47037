#include "archive/records/SaveAnnotations.h"

#include "archive/access/AccessRights.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "pages/AnnotationsHandOver.h"
#include "services/messages/ProgramMessage.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

namespace tvx::archive {

namespace {
constexpr std::int16_t kTextWriteProtected = 12953;
}

bool Save_Annotations(std::int16_t Slot, dao::Recordset& PageRows, const AnnotationViews& views) {
    ArchiveStore& store = archiveStore();
    auto writeProtected = [] {
        services::Show_Message(services::Get_Text(kTextWriteProtected), forms::vbOKOnly);
        return false;
    };
    if (!mayWriteArchive(store.access())) {
        return writeProtected();
    }
    try {
        PageRows.Edit();
    } catch (const std::exception&) {
        return writeProtected();
    }
    // The whole block, however long: a block is never stored cut.
    const std::string block = pages::slotAnnotations(Slot);
    QString pagePath;
    try {
        dao::Field field = PageRows.Fields("Annotations");
        if (field.Type() == dao::DataType::Binary) {
            field.SetValue(block.empty() ? dao::Variant::binary({})
                                         : dao::Variant::binary(std::vector<std::uint8_t>(
                                               block.begin(), block.end())));
        } else {
            field.SetValue(block.empty() ? dao::Variant::text(" ") : dao::Variant::text(block));
        }
        pagePath = pagePathOf(store, longOf(PageRows.Value("ImageFile")));
        PageRows.Update();
    } catch (const std::exception& e) {
        try {
            PageRows.CancelUpdate();
        } catch (const std::exception&) {
        }
        const auto* dao = dynamic_cast<const dao::DaoError*>(&e);
        showError(dao != nullptr ? QString::fromStdString(dao->description())
                                 : QString::fromUtf8(e.what()));
        return false;
    }
    // The row is saved: the page file's copy follows.
    pages::writePageAnnotations(pagePath, block);
    if (views.setAnnotationsChanged) {
        views.setAnnotationsChanged(false);
    }
    if (services::programState().ThumbnailsShown && views.markThumbnail && views.activeImage) {
        views.markThumbnail(views.activeImage() - 1, !block.empty());
    }
    try {
        Update_VersionFile();
    } catch (const std::exception&) {
    }
    return true;
}

} // namespace tvx::archive
