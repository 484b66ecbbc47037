#include "pages/PageLoad.h"

#include "imaging/include/kvscan.h"
#include "imaging/include/kvscan_io.h"
#include "services/text/AnsiText.h"

namespace tvx::pages {

std::int16_t pageFileImageCount(const QString& pagePath) {
    const std::string path = services::pathBytes(pagePath);
    return KVLoadImage(nullptr, path.c_str(), 0);
}

std::int16_t loadPageSlot(const QString& pagePath, std::int32_t page) {
    const std::string path = services::pathBytes(pagePath);
    return KVLoadImage(nullptr, path.c_str(), page);
}

void unloadPageSlot(std::int16_t slot) {
    if (slot >= 1 && slot <= 32) {
        KVUnloadImage(slot);
    }
}

} // namespace tvx::pages
