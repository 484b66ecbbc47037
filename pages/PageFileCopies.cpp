/*
 * Converts page paths to bytes, passes them to the imaging library and returns its result
 * unchanged; a failure is neither retried nor reported in any other way here.
 */
#include "pages/PageFileCopies.h"

#include "imaging/include/kvscan.h"
#include "services/text/AnsiText.h"

namespace tvx::pages {

std::int16_t extractPageFile(const QString& storedPath, const QString& target) {
    const std::string from = services::pathBytes(storedPath);
    const std::string to = services::pathBytes(target);
    return KVExtractImage(from.c_str(), to.c_str());
}

std::int16_t writeThumbnailPages(std::int16_t slot, const QString& pagePath) {
    const std::string path = services::pathBytes(pagePath);
    return KVUpdateImageMinipic(slot, path.c_str());
}

} // namespace tvx::pages
