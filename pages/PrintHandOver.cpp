/*
 * Converts between Qt strings and the byte strings of the imaging library, for a slot's print data
 * on the way in and for a page file's stored text on the way out.
 */
#include "pages/PrintHandOver.h"

#include "imaging/include/kvscan.h"
#include "services/text/AnsiText.h"

#include "platform/bstr/BStr.h"

namespace tvx::pages {

std::int16_t Set_PrintParameter(std::int16_t slot, const QString& header, const QString& trailer,
                                bool notePage, bool duplexPadding) {
    const std::string head = services::toAnsi(header);
    const std::string tail = services::toAnsi(trailer);
    return KVSetPrintParameter(slot, head.c_str(), tail.c_str(), notePage ? 1 : 0,
                               duplexPadding ? 1 : 0);
}

QString pageFileText(const QString& pagePath) {
    const std::string path = services::pathBytes(pagePath);
    // The library's string belongs to this function: `held` frees it with tvx_bstr_free on return,
    // and a null result becomes empty bytes.
    BStrPtr held(KVGetImageOCRText(path.c_str()));
    std::string bytes = bstrBytes(held.get());
    // The text ends at its first NUL, as a string of the page file's reader.
    if (const std::size_t end = bytes.find('\0'); end != std::string::npos) {
        bytes.resize(end);
    }
    return services::fromAnsi(bytes);
}

} // namespace tvx::pages
