#pragma once
// Little-endian reads and writes at an offset of a file held in a string:
// tests build and damage page files byte by byte with these.

#include "platform/bytes/LittleEndian.h"

#include <cstdint>
#include <string>

namespace tvx::kvscan::test {

inline uint8_t* bytesAt(std::string& s, std::size_t at) {
    return reinterpret_cast<uint8_t*>(s.data() + at);
}
inline const uint8_t* bytesAt(const std::string& s, std::size_t at) {
    return reinterpret_cast<const uint8_t*>(s.data() + at);
}

inline void put16(std::string& s, std::size_t at, uint32_t v) {
    le::put16(bytesAt(s, at), v);
}
inline void put32(std::string& s, std::size_t at, uint32_t v) {
    le::put32(bytesAt(s, at), v);
}
inline uint32_t get16(const std::string& s, std::size_t at) {
    return le::u16(bytesAt(s, at));
}
inline uint32_t get32(const std::string& s, std::size_t at) {
    return le::u32(bytesAt(s, at));
}

} // namespace tvx::kvscan::test
