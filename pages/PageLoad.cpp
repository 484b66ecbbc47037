/*
 * Converts a page path to the byte string the imaging library takes, loads from that file, and
 * puts a failed load into the system's words. The load functions return the library's result
 * unchanged, so a caller has to test it before using it as a slot. A failed result goes to
 * pageLoadFailure with the same path, and a slot goes to unloadPageSlot once the caller is done
 * with it.
 */
#include "pages/PageLoad.h"

#include "imaging/include/kvscan.h"
#include "imaging/include/kvscan_io.h"
#include "services/messages/ErrorText.h"
#include "services/text/AnsiText.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFileInfo>

namespace tvx::pages {

std::int16_t pageFileImageCount(const QString& pagePath) {
    const std::string path = services::pathBytes(pagePath);
    return KVLoadImage(nullptr, path.c_str(), 0);
}

std::int16_t loadPageSlot(const QString& pagePath, std::int32_t page) {
    const std::string path = services::pathBytes(pagePath);
    return KVLoadImage(nullptr, path.c_str(), page);
}

QString pageLoadFailure(const QString& pagePath, std::int16_t code) {
    const QFileInfo file(pagePath);
    int number = vbrt::InvalidFileFormat; // the file is there but holds no page we can read
    // The path is checked before the code: a page in a missing folder gives PathNotFound even with
    // code -100, and `code` decides only for a readable file.
    if (!file.exists()) {
        number = file.dir().exists() ? vbrt::FileNotFound : vbrt::PathNotFound;
    } else if (file.isDir()) {
        number = vbrt::PathFileAccessError;
    } else if (!file.isReadable()) {
        number = vbrt::PermissionDenied;
    } else {
        switch (code) {
        case -100: // the file would not open
            number = vbrt::PathFileAccessError;
            break;
        case -103: // it ends before its page does
            number = vbrt::InputPastEndOfFile;
            break;
        case -105:
            number = vbrt::DeviceIoError;
            break;
        case -200:
        case -201:
            number = vbrt::OutOfMemory;
            break;
        default:
            break;
        }
    }
    return services::standardErrorText(number);
}

void unloadPageSlot(std::int16_t slot) {
    // Results that are not slots, such as 0, -100 or 32000, are ignored here, so a caller may pass
    // on whatever loadPageSlot returned.
    if (slot >= 1 && slot <= 32) {
        KVUnloadImage(slot);
    }
}

} // namespace tvx::pages
