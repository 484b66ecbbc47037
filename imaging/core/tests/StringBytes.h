#pragma once
// Little-endian reads and writes at an offset of a file held in a string:
// tests build and damage page files byte by byte with these. A field past
// the end of the string is a mistake in the test and throws, like
// std::string::at.

#include "platform/bytes/LittleEndian.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace tvx::kvscan::test {

inline uint8_t* bytesAt(std::string& s, std::size_t at) {
    return reinterpret_cast<uint8_t*>(s.data() + at);
}
inline const uint8_t* bytesAt(const std::string& s, std::size_t at) {
    return reinterpret_cast<const uint8_t*>(s.data() + at);
}

inline std::span<uint8_t> bytesOf(std::string& s) {
    return {bytesAt(s, 0), s.size()};
}
inline std::span<const uint8_t> bytesOf(const std::string& s) {
    return {bytesAt(s, 0), s.size()};
}

template <typename T> T fieldOrThrow(std::optional<T> v) {
    if (!v) {
        throw std::out_of_range("field past the end of the file");
    }
    return *v;
}
inline void checkWritten(bool written) {
    if (!written) {
        throw std::out_of_range("field past the end of the file");
    }
}

inline void put16(std::string& s, std::size_t at, uint32_t v) {
    checkWritten(le::write16(bytesOf(s), at, static_cast<uint16_t>(v)));
}
inline void put32(std::string& s, std::size_t at, uint32_t v) {
    checkWritten(le::write32(bytesOf(s), at, v));
}
inline uint32_t get16(const std::string& s, std::size_t at) {
    return fieldOrThrow(le::read16(bytesOf(s), at));
}
inline uint32_t get32(const std::string& s, std::size_t at) {
    return fieldOrThrow(le::read32(bytesOf(s), at));
}

} // namespace tvx::kvscan::test
