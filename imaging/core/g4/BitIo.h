#pragma once
// Inline pieces of the Group 4 bit writer and reader that the row coders
// keep in registers while they work on a row.

#include "imaging/core/g4/G4Coder.h"
#include "platform/bytes/BigEndian.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tvx::g4::detail {

// The writer's state while it codes: whole bytes go out four at a time from
// a bit accumulator. The caller has made sure there is room for the row.
class BitSink {
  public:
    explicit BitSink(CodeWriter& writer)
        : writer_(writer), out_(writer.out + writer.offset), count_(7u - writer.bitPos) {
        // The byte being filled holds count_ bits already, in its top bits.
        acc_ = static_cast<std::uint64_t>(*out_ >> (writer.bitPos + 1u));
    }

    void put(unsigned bits, unsigned length) {
        acc_ = (acc_ << length) | bits;
        count_ += length;
        if (count_ >= 32) {
            count_ -= 32;
            tvx::be::put32(out_, static_cast<std::uint32_t>(acc_ >> count_));
            out_ += 4;
        }
    }
    void put(std::uint16_t entry) { put(entry >> 8, entry & 0xFFu); }

    // Writes back the complete bytes and leaves the partial one (its unused
    // bits 0) as the byte being filled. Answers the whole bytes advanced.
    std::size_t finish() {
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

// Reading: the next bits of the code, most significant first, kept in a
// register and refilled eight bytes at a time. Past the end of the data the
// source reads 0xFF bytes.
class BitSource {
  public:
    BitSource(const std::uint8_t* data, std::size_t size, std::uint64_t bitOffset)
        : data_(data), size_(size), byte_(bitOffset >> 3) {
        refill();
        consume(static_cast<unsigned>(bitOffset & 7));
    }

    // The next bits at the top; at least `ensure`d many are valid.
    std::uint64_t bits() const { return buf_; }
    void consume(unsigned n) {
        buf_ <<= n;
        avail_ -= n;
    }
    [[gnu::always_inline]] void ensure(unsigned n) {
        if (avail_ < n) [[unlikely]] {
            refill();
        }
    }
    // Tops the register up whatever it holds: a loop that takes a short
    // code each time does this without a branch that follows the codes.
    void topUp() { refill(); }
    // Bits consumed from the start of the data.
    std::uint64_t bitOffset() const { return byte_ * 8 - avail_; }

  private:
    // Tops the register up to 56-63 valid bits. The bits below the valid
    // ones are the following bits of the code too, so ORing them in again
    // at the next refill changes nothing.
    [[gnu::always_inline]] void refill() {
        std::uint64_t word;
        if (byte_ + 8 <= size_) [[likely]] {
            word = tvx::be::u64(data_ + byte_);
        } else {
            std::uint8_t window[8];
            for (unsigned i = 0; i < 8; ++i) {
                window[i] = byte_ + i < size_ ? data_[byte_ + i] : 0xFF;
            }
            word = tvx::be::u64(window);
        }
        buf_ |= word >> avail_;
        const unsigned take = (63 - avail_) >> 3;
        byte_ += take;
        avail_ += take * 8;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint64_t byte_;
    std::uint64_t buf_ = 0;
    unsigned avail_ = 0;
};

} // namespace tvx::g4::detail
