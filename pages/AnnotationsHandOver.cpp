#include "pages/AnnotationsHandOver.h"

#include "imaging/include/kvscan.h"
#include "services/text/AnsiText.h"

#include "platform/bstr/BStr.h"

namespace tvx::pages {

namespace {

// A block with no annotations: its length, the tag, the version and a count
// of 0. The page file's earlier annotations are replaced by it when the last
// one is deleted.
std::string emptyBlock() {
    return std::string("\x0A\x00"
                       "ANNO"
                       "\x01\x00\x00\x00",
                       10);
}

} // namespace

void Set_Annotations(std::int16_t Slot, const dao::Variant& annotations) {
    const dao::Variant& value = annotations;
    if (value.isNull() || (value.isText() && value.rawText().empty()) ||
        (value.type() == dao::VarType::Binary && value.bytes().empty())) {
        KVSetAnnotations(Slot, nullptr);
        return;
    }
    if (value.type() != dao::VarType::Binary) {
        const std::string bytes = value.toText(); // the text holds the block's bytes one by one
        KVSetAnnotations(Slot, bytes.data());
        return;
    }
    KVSetAnnotations(Slot, value.bytes().data());
}

std::string slotAnnotations(std::int16_t Slot) {
    BStrPtr held(KVGetAnnotations(Slot));
    return bstrBytes(held.get());
}

std::int16_t writePageAnnotations(const QString& pagePath, const std::string& block) {
    const std::string path = services::pathBytes(pagePath);
    const std::string stored = block.empty() ? emptyBlock() : block;
    return KVUpdateImageAnnoData(path.c_str(), stored.data());
}

} // namespace tvx::pages
