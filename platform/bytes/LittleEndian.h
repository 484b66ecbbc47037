#pragma once
// Little-endian fields of records held in byte buffers. Every record that
// crosses a file or a wire is read and written field by field through these
// helpers, never by laying a struct over the bytes.
//
// Three shapes, for three kinds of caller:
// - at a pointer (u16(p), put32(p, v)): the caller has checked once that the
//   whole record lies inside its buffer;
// - at an offset of a bounded span (read16(bytes, at), write32(bytes, at, v)):
//   nothing is read or written when the field does not fit, which suits
//   lengths and offsets taken from a file;
// - appended to a growing buffer (append16(out, v)), for records built
//   front to back.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace tvx::le {

namespace detail {

inline uint16_t swap(uint16_t v) {
    return __builtin_bswap16(v);
}
inline uint32_t swap(uint32_t v) {
    return __builtin_bswap32(v);
}
inline uint64_t swap(uint64_t v) {
    return __builtin_bswap64(v);
}

template <typename T> T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        v = swap(v);
    }
    return v;
}

template <typename T> void store(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::big) {
        v = swap(v);
    }
    std::memcpy(p, &v, sizeof v);
}

} // namespace detail

// ---- At a pointer: the caller has checked the bounds ----------------------

inline uint16_t u16(const uint8_t* p) {
    return detail::load<uint16_t>(p);
}
inline int16_t i16(const uint8_t* p) {
    return static_cast<int16_t>(u16(p));
}
inline uint32_t u32(const uint8_t* p) {
    return detail::load<uint32_t>(p);
}
inline int32_t i32(const uint8_t* p) {
    return static_cast<int32_t>(u32(p));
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

// ---- At an offset of a bounded span ----------------------------------------

// Does [offset, offset + count) lie inside `size` bytes? Written so that no
// sum can wrap, whatever a file claims.
inline bool fits(uint64_t offset, uint64_t count, uint64_t size) {
    return offset <= size && count <= size - offset;
}

namespace detail {
template <typename T> std::optional<T> read(std::span<const uint8_t> bytes, std::size_t at) {
    if (!fits(at, sizeof(T), bytes.size())) {
        return std::nullopt;
    }
    return load<T>(bytes.data() + at);
}
template <typename T> bool write(std::span<uint8_t> bytes, std::size_t at, T v) {
    if (!fits(at, sizeof(T), bytes.size())) {
        return false;
    }
    store(bytes.data() + at, v);
    return true;
}
} // namespace detail

// The field at `at`, or nothing when it runs past the end of `bytes`.
inline std::optional<uint16_t> read16(std::span<const uint8_t> bytes, std::size_t at) {
    return detail::read<uint16_t>(bytes, at);
}
inline std::optional<uint32_t> read32(std::span<const uint8_t> bytes, std::size_t at) {
    return detail::read<uint32_t>(bytes, at);
}
inline std::optional<uint64_t> read64(std::span<const uint8_t> bytes, std::size_t at) {
    return detail::read<uint64_t>(bytes, at);
}
inline std::optional<int16_t> readI16(std::span<const uint8_t> bytes, std::size_t at) {
    const auto v = read16(bytes, at);
    return v ? std::optional<int16_t>(static_cast<int16_t>(*v)) : std::nullopt;
}
inline std::optional<int32_t> readI32(std::span<const uint8_t> bytes, std::size_t at) {
    const auto v = read32(bytes, at);
    return v ? std::optional<int32_t>(static_cast<int32_t>(*v)) : std::nullopt;
}

// Writes the field at `at`; false, with nothing written, when it does not fit.
inline bool write16(std::span<uint8_t> bytes, std::size_t at, uint16_t v) {
    return detail::write(bytes, at, v);
}
inline bool write32(std::span<uint8_t> bytes, std::size_t at, uint32_t v) {
    return detail::write(bytes, at, v);
}
inline bool write64(std::span<uint8_t> bytes, std::size_t at, uint64_t v) {
    return detail::write(bytes, at, v);
}

// ---- Appended to a growing buffer ------------------------------------------
// `Buffer` is any container of bytes or chars with insert at its end
// (std::vector<uint8_t>, std::string).

namespace detail {
template <typename Buffer, typename T> void append(Buffer& out, T v) {
    uint8_t bytes[sizeof(T)];
    store(bytes, v);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}
} // namespace detail

template <typename Buffer> void append16(Buffer& out, uint16_t v) {
    detail::append(out, v);
}
template <typename Buffer> void append32(Buffer& out, uint32_t v) {
    detail::append(out, v);
}
template <typename Buffer> void append64(Buffer& out, uint64_t v) {
    detail::append(out, v);
}

} // namespace tvx::le
