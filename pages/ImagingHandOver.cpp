#include "pages/ImagingHandOver.h"

#include "imaging/include/kvscan.h"
#include "platform/codepage/CodePage.h"

namespace tvx::pages {
namespace {

// Text for the imaging library: bytes of the code page its fonts and
// windows expect (characters outside it become '?').
std::string bytesOf(const QString& text, int codePage) {
    return codepage::fromUtf8(text.toStdString(), codePage).value_or(std::string());
}

} // namespace

void Pass_LanguageToImaging(std::int16_t Language, const QString& FontName1,
                            const QString& FontName2, std::int16_t CharSet) {
    int codePage = codepage::codePageOfLanguage(Language >= 1 && Language <= 9 ? Language : 2);
    std::string font1 = bytesOf(FontName1, codePage);
    std::string font2 = bytesOf(FontName2, codePage);
    KVSetLanguage(Language, font1.c_str(), font2.c_str(), CharSet); // its result is not used
}

void Set_ImagingPrintTitle(const QString& Title) {
    std::string title = bytesOf(Title, 1252);
    KVSetPrintTitle(title.c_str());
}

} // namespace tvx::pages
