#include "pages/ImagingHandOver.h"

#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/codepage/CodePage.h"

#include <array>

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

// The record crosses as seven little-endian 32-bit fields.
void Set_PrintDialogSettings(const PrintDialogSettings& v) {
    std::array<std::uint8_t, 28> bytes{};
    const std::uint32_t fields[] = {v.FromPage, v.ToPage, v.MinPage, v.MaxPage,
                                    v.Copies,   v.Flags,  v.Result};
    for (std::size_t i = 0; i < 7; ++i) {
        le::put32(bytes.data() + 4 * i, fields[i]);
    }
    KVSetCommonDialog(bytes.data());
}

PrintDialogSettings Get_PrintDialogSettings() {
    std::array<std::uint8_t, 28> bytes{};
    KVGetCommonDialog(bytes.data());
    std::uint32_t f[7] = {};
    for (std::size_t i = 0; i < 7; ++i) {
        f[i] = le::u32(bytes.data() + 4 * i);
    }
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

} // namespace tvx::pages
