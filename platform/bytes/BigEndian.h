#pragma once
// Big-endian counterparts of the little-endian helpers, at a pointer whose
// bounds the caller has checked: TIFF files written in Motorola order, the
// layer streams of the page codec and the bit registers of the fax coders.

#include "platform/bytes/LittleEndian.h"

namespace tvx::be {

namespace detail {

template <typename T> T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        v = le::detail::swap(v);
    }
    return v;
}

template <typename T> void store(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::little) {
        v = le::detail::swap(v);
    }
    std::memcpy(p, &v, sizeof v);
}

} // namespace detail

inline uint16_t u16(const uint8_t* p) {
    return detail::load<uint16_t>(p);
}
inline uint32_t u32(const uint8_t* p) {
    return detail::load<uint32_t>(p);
}
inline uint64_t u64(const uint8_t* p) {
    return detail::load<uint64_t>(p);
}

inline void put16(uint8_t* p, uint16_t v) {
    detail::store(p, v);
}
inline void put32(uint8_t* p, uint32_t v) {
    detail::store(p, v);
}
inline void put64(uint8_t* p, uint64_t v) {
    detail::store(p, v);
}

} // namespace tvx::be
