#pragma once
// Inline pieces of the Group 4 bit writer and reader that the row coders
// keep in registers while they work on a row.

#include "imaging/core/g4/G4Coder.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tvx::g4::detail {

inline std::uint64_t loadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        v = __builtin_bswap64(v);
    }
    return v;
}

inline void storeBigEndian32(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        v = __builtin_bswap32(v);
    }
    std::memcpy(p, &v, sizeof v);
}

// The writer's state while it codes: whole bytes go out four at a time from
// a bit accumulator. The caller has made sure there is room for the row.
class BitSink {
public:
    explicit BitSink(CodeWriter& writer)
        : writer_(writer), out_(writer.out + writer.offset), count_(7u - writer.bitPos)
    {
        // The byte being filled holds count_ bits already, in its top bits.
        acc_ = static_cast<std::uint64_t>(*out_ >> (writer.bitPos + 1u));
    }

    void put(unsigned bits, unsigned length)
    {
        acc_ = (acc_ << length) | bits;
        count_ += length;
        if (count_ >= 32) {
            count_ -= 32;
            storeBigEndian32(out_, static_cast<std::uint32_t>(acc_ >> count_));
            out_ += 4;
        }
    }
    void put(std::uint16_t entry) { put(entry >> 8, entry & 0xFFu); }

    // Writes back the complete bytes and leaves the partial one (its unused
    // bits 0) as the byte being filled. Answers the whole bytes advanced.
    std::size_t finish()
    {
        while (count_ >= 8) {
            count_ -= 8;
            *out_++ = static_cast<std::uint8_t>(acc_ >> count_);
        }
        *out_ = static_cast<std::uint8_t>((acc_ << (8u - count_)) & 0xFFu);
        const std::size_t before = writer_.offset;
        writer_.offset = static_cast<std::size_t>(out_ - writer_.out);
        writer_.bitPos = static_cast<std::uint8_t>(7u - count_);
        return writer_.offset - before;
    }

private:
    CodeWriter& writer_;
    std::uint8_t* out_;
    std::uint64_t acc_;
    unsigned count_;
};

// Reading: the next 64 bits at a bit offset, with 0xFF behind the data.
inline std::uint64_t peekBitsSlow(const std::uint8_t* data, std::size_t size, std::uint64_t bitOffset)
{
    const std::uint64_t byte = bitOffset >> 3;
    std::uint8_t window[8];
    for (unsigned i = 0; i < 8; ++i) {
        window[i] = byte + i < size ? data[byte + i] : 0xFF;
    }
    // The low bits shifted in below the window read as 1 too: they stand
    // for the fill that follows.
    const unsigned shift = static_cast<unsigned>(bitOffset & 7);
    const std::uint64_t v = loadBigEndian64(window);
    return shift ? (v << shift) | ((std::uint64_t{1} << shift) - 1) : v;
}

inline std::uint64_t peekBits(const std::uint8_t* data, std::size_t size, std::uint64_t bitOffset)
{
    const std::uint64_t byte = bitOffset >> 3;
    if (byte + 8 <= size) [[likely]] {
        return loadBigEndian64(data + byte) << (bitOffset & 7);
    }
    return peekBitsSlow(data, size, bitOffset);
}

} // namespace tvx::g4::detail
