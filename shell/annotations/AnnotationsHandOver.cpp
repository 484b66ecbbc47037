/*
 * Moves a page's annotation block between its database row, the imaging library and the page file.
 * Set_Annotations hands the row's block to the library for an image slot. Save_Annotations fetches
 * the slot's block, stores it in the row first and only then writes it to the page file, so a
 * failed row update leaves the file untouched.
 */
#include "shell/annotations/AnnotationsHandOver.h"

#include "archive/store/AccessRights.h"
#include "archive/store/AnsiText.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "imaging/core/kvscan.h"
#include "shell/files/VersionFile.h"
#include "shell/messages/ProgramMessage.h"
#include "shell/state/ProgramState.h"
#include "shell/text/TextLookup.h"

#include "platform/bstr/BStr.h"

namespace tvx::shell {

namespace {

constexpr std::int16_t kTextWriteProtected = 12953;

// A block with no annotations: its length, the tag, the version and a count
// of 0. The page file's earlier annotations are replaced by it when the last
// one is deleted.
std::string emptyBlock() {
    // The length 10 must be given: the literal holds zero bytes, and without it the string would
    // end after the first byte. It also matches the block's own length field, 0A 00, for 2 + 4 + 2
    // + 2 bytes. The literal is split before "ANNO" because its A would otherwise be read as a
    // further hex digit of \x00.
    return std::string("\x0A\x00"
                       "ANNO"
                       "\x01\x00\x00\x00",
                       10);
}

} // namespace

void Set_Annotations(std::int16_t Slot, const dao::Recordset& PageRows) {
    const dao::Field field = PageRows.Fields("Annotations");
    const dao::Variant value = field.Value();
    // Null, empty text and empty binary all reach the library as a null pointer.
    if (value.isNull() || (value.isText() && value.rawText().empty()) ||
        (value.type() == dao::VarType::Binary && value.bytes().empty())) {
        KVSetAnnotations(Slot, nullptr);
        return;
    }
    if (field.Type() != dao::DataType::Binary) {
        const std::string bytes = value.toText(); // the text holds the block's bytes one by one
        KVSetAnnotations(Slot, bytes.data());
        return;
    }
    KVSetAnnotations(Slot, value.bytes().data());
}

bool Save_Annotations(std::int16_t Slot, dao::Recordset& PageRows, const AnnotationViews& views) {
    store::ArchiveStore& store = store::archiveStore();
    // Missing write rights and a row that refuses Edit end the same way: this message and false,
    // with nothing stored.
    auto writeProtected = [] {
        Show_Message(Get_Text(kTextWriteProtected), forms::vbOKOnly);
        return false;
    };
    if (!store::mayWriteArchive(store)) {
        return writeProtected();
    }
    try {
        PageRows.Edit();
    } catch (const std::exception&) {
        return writeProtected();
    }
    // The whole block, however long: a block is never stored cut.
    BStrPtr held(KVGetAnnotations(Slot));
    const std::string block = bstrBytes(held.get());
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
        // The path is looked up before Update, so that a failed lookup still cancels the edit
        // instead of leaving a saved row without its page file.
        pagePath = store::pagePathOf(store, store::longOf(PageRows.Value("ImageFile")));
        PageRows.Update();
    } catch (const std::exception& e) {
        // CancelUpdate may throw as well; that is swallowed so the user sees the first error.
        try {
            PageRows.CancelUpdate();
        } catch (const std::exception&) {
        }
        const auto* dao = dynamic_cast<const dao::DaoError*>(&e);
        store::showError(dao != nullptr ? QString::fromStdString(dao->description())
                                        : QString::fromUtf8(e.what()));
        return false;
    }
    // The row is saved: the page file's copy follows.
    const std::string path = store::pathBytes(pagePath);
    // The row can hold an empty value, but the page file gets the ten-byte empty block in its
    // place.
    const std::string stored = block.empty() ? emptyBlock() : block;
    KVUpdateImageAnnoData(path.c_str(), stored.data());
    // The callbacks in views are optional, so each is tested before it is called.
    if (views.setAnnotationsChanged) {
        views.setAnnotationsChanged(false);
    }
    if (programState().ThumbnailsShown && views.markThumbnail && views.activeImage) {
        // Thumbnails are marked one below the active image's number: image 3 marks thumbnail 2.
        views.markThumbnail(views.activeImage() - 1, !block.empty());
    }
    // Both copies are already written, so a marker that cannot be renewed does not turn the result
    // into a failure.
    try {
        Update_VersionFile();
    } catch (const std::exception&) {
    }
    return true;
}

} // namespace tvx::shell
