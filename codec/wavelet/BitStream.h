// Byte and bit input/output of a wavelet stream. Multi-byte values are
// big-endian; coded strips are runs of 32-bit words written and read most
// significant bit first, where words of 0xFFFFFF00 and above are escaped so
// that 0xFFFFFFFF can end a strip.
//
// Writing goes into the caller's buffer and is handed on by a flush callback
// when the buffer is full (or stays there when there is none); reading works
// on one buffer that holds the whole stream. A stream "stops" when a put
// would pass the strip budget or the limit, when a flush fails, or when the
// data ends; after that puts do nothing and gets yield 0.
#pragma once

#include "codec/wavelet/Wavelet.h"
#include "codec/wavelet/WaveletTypes.h"

#include <cstdint>

namespace tvx::wavelet {

enum class StreamMode : int32_t { Read = 1, Write = 2 };

// Status bits.
inline constexpr uint32_t kStatusLimit = 1;
inline constexpr uint32_t kStatusFlushFailed = 2;
inline constexpr uint32_t kStatusNoData = 4;

inline constexpr int64_t kUnlimitedBudget = INT64_MAX / 4;

struct StreamOpen {
    uint8_t* buffer = nullptr; // write buffer, or the read buffer (not written)
    int64_t start = 0;         // position inside the buffer
    int64_t capacity = 0;
    int64_t limit = kNoLimit;
    WaveletFlushFn flush = nullptr;
    WaveletSeekFn seek = nullptr;
    void* user = nullptr;
    StreamMode mode = StreamMode::Read;
    int64_t base = 0;                       // stream bytes before the buffer's first byte
    int64_t valid = 0;                      // reading: bytes of the buffer that hold data
    uint8_t* const* bufferSource = nullptr; // writing: where the buffer address
                                            // is taken again after a flush
};

class BitStream {
  public:
    Code open(const StreamOpen& how);

    int64_t position() const { return base_ + pos_; }
    bool stopped() const { return stopped_; }
    bool endSeen() const { return endSeen_; }
    uint32_t status() const { return status_; }
    StreamMode mode() const { return mode_; }

    // Writing.
    Code putByte(uint8_t value) { return putValue(value, 1); }
    Code put16(uint16_t value) { return putValue(value, 2); }
    Code put32(uint32_t value) { return putValue(value, 4); }
    Code putBytes(const uint8_t* bytes, int64_t count);
    Code putDataWord(uint32_t word);
    void putBit(uint32_t bit) {
        acc_ |= bit;
        if (++bits_ == 32) {
            putDataWord(acc_);
            acc_ = 0;
            bits_ = 0;
        } else {
            acc_ <<= 1;
        }
    }
    void padToWord();
    // Pads, then writes the end word whatever the budget and limit say (only
    // a failed flush keeps it out): a strip without its end word would make a
    // reader take the next strip's words for this one's. Returns the strip's
    // byte count including the end word.
    int64_t endStrip();
    Code flush();
    // Each writing call hands its parameter record's buffer field over again.
    void setBufferSource(uint8_t* const* source) {
        bufferSource_ = source;
        if (source != nullptr && *source != nullptr) {
            buffer_ = *source;
        }
    }

    // Reading.
    uint8_t getByte() { return static_cast<uint8_t>(getValue(1)); }
    uint16_t get16() { return static_cast<uint16_t>(getValue(2)); }
    uint32_t get32() { return getValue(4); }
    // Copies `count` bytes into `to` (null: skips them).
    void getBytes(uint8_t* to, int64_t count);
    uint32_t getDataWord();
    uint32_t getBit() {
        if (bits_ == 0) {
            if (endSeen_ || stopped_) {
                return 0;
            }
            const uint32_t word = getDataWord();
            if (endSeen_ || stopped_) {
                return 0;
            }
            acc_ = word;
            bits_ = 32;
        }
        const uint32_t bit = acc_ >> 31;
        acc_ <<= 1;
        --bits_;
        return bit;
    }

    Code seek(int64_t distance);
    Code seekTo(int64_t position) { return seek(position - position_()); }
    void setLimit(int64_t limit) { limit_ = limit; }
    int64_t limit() const { return limit_; }
    void resetStripCounter() { stripCounter_ = 0; }
    int64_t stripCounter() const { return stripCounter_; }
    void setStripBudget(int64_t budget) { stripBudget_ = budget; }
    // Start of a strip: counter, budget, stop and end flags, accumulator.
    void beginStrip();

  private:
    int64_t position_() const { return base_ + pos_; }
    Code putValue(uint32_t value, int count);
    bool fits(int64_t count) const;
    uint32_t getValue(int count);

    uint8_t* buffer_ = nullptr;
    int64_t capacity_ = 0;
    int64_t pos_ = 0;
    int64_t valid_ = 0;
    int64_t base_ = 0;
    int64_t limit_ = kNoLimit;
    int64_t stripCounter_ = 0;
    int64_t stripBudget_ = kUnlimitedBudget;
    uint32_t acc_ = 0;
    int32_t bits_ = 0;
    StreamMode mode_ = StreamMode::Read;
    uint32_t status_ = 0;
    bool stopped_ = false;
    bool endSeen_ = false;
    WaveletFlushFn flush_ = nullptr;
    WaveletSeekFn seek_ = nullptr;
    void* user_ = nullptr;
    uint8_t* const* bufferSource_ = nullptr;
};

} // namespace tvx::wavelet
