#include "platform/dao/internal/TextCodec.h"

#include "platform/codepage/CodePage.h"

#include <cstdint>
#include <cstring>

namespace tvx::dao::internal {
namespace {

// A code page the platform does not convert is read and written as 1252.
int convertible(int codePage) {
    return codepage::isSupported(codePage) ? codePage : 1252;
}

// Plain ASCII is the same bytes in UTF-8 and in code page 1252, and most
// index values are plain ASCII: they cross without a conversion.
bool plainAscii(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n) {
        high |= static_cast<unsigned char>(*p);
    }
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace

std::string TextCodec::toUtf8(std::string_view bytes) const {
    if (codePage_ == 1252 && plainAscii(bytes)) {
        return std::string(bytes);
    }
    return codepage::toUtf8(bytes, convertible(codePage_)).value_or(std::string());
}

bool TextCodec::passesThrough(std::string_view utf8) const {
    return codePage_ == 1252 && plainAscii(utf8);
}

std::string TextCodec::fromUtf8(std::string_view utf8) const {
    if (codePage_ == 1252 && plainAscii(utf8)) {
        return std::string(utf8);
    }
    return codepage::fromUtf8(utf8, convertible(codePage_)).value_or(std::string());
}

} // namespace tvx::dao::internal
