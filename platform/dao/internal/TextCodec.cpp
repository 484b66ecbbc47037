#include "platform/dao/internal/TextCodec.h"

#include "platform/codepage/CodePage.h"
#include "platform/dao/internal/Text1252.h"

namespace tvx::dao::internal {

std::string TextCodec::toUtf8(std::string_view bytes) const {
    if (codePage_ == 1252) {
        return utf8From1252(bytes);
    }
    auto converted = codepage::toUtf8(bytes, codePage_);
    return converted ? *converted : utf8From1252(bytes);
}

std::string TextCodec::fromUtf8(std::string_view utf8) const {
    if (codePage_ == 1252) {
        return utf8To1252(utf8);
    }
    auto converted = codepage::fromUtf8(utf8, codePage_);
    return converted ? *converted : utf8To1252(utf8);
}

} // namespace tvx::dao::internal
