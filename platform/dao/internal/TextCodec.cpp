#include "platform/dao/internal/TextCodec.h"

#include "platform/codepage/CodePage.h"

namespace tvx::dao::internal {
namespace {

// A code page the platform does not convert is read and written as 1252.
int convertible(int codePage) {
    return codepage::isSupported(codePage) ? codePage : 1252;
}

} // namespace

std::string TextCodec::toUtf8(std::string_view bytes) const {
    return codepage::toUtf8(bytes, convertible(codePage_)).value_or(std::string());
}

std::string TextCodec::fromUtf8(std::string_view utf8) const {
    return codepage::fromUtf8(utf8, convertible(codePage_)).value_or(std::string());
}

} // namespace tvx::dao::internal
