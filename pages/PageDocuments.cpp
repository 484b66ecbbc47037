/*
 * Passes page files and slots to the imaging library and returns its answers. Paths are kept in
 * local strings so that their pointers stay valid during the call, and returned text is held until
 * it has been converted.
 */
#include "pages/PageDocuments.h"

#include "imaging/include/kvscan.h"
#include "imaging/include/kvscan_import.h"
#include "services/text/AnsiText.h"

#include "platform/bstr/BStr.h"

namespace tvx::pages {

QString embeddedDocumentName(const QString& pageFile) {
    const std::string path = services::pathBytes(pageFile);
    BStrPtr name(KVEDInfo(path.c_str()));
    return services::fromAnsi(bstrBytes(name.get()));
}

std::int16_t extractEmbeddedDocument(const QString& pageFile, const QString& output) {
    const std::string from = services::pathBytes(pageFile);
    const std::string to = services::pathBytes(output);
    return KVExtractED(from.c_str(), to.c_str());
}

std::int16_t duplicatePageSlot(std::int16_t slot) {
    // The result is passed on unchanged, so callers must check that it is above 0 before using it
    // as a slot.
    return KVDuplicateImage(slot);
}

QString pageText(const QString& pagePath) {
    const std::string path = services::pathBytes(pagePath);
    BStrPtr text(KVGetImageOCRText(path.c_str()));
    return services::fromAnsi(bstrBytes(text.get()));
}

} // namespace tvx::pages
