/*
 * Moves bytes, big-endian values and escaped 32-bit words between a wavelet coder and one buffer.
 * Bits gather in an accumulator and pass through putDataWord() or getDataWord(), which rest on
 * putValue() and getValue(), where budget, limit and buffer end are checked. A strip runs from
 * beginStrip() to endStrip(), with the budget set in between. Running out is mostly not an error
 * code: callers look at stopped() and status().
 */
#include "codec/wavelet/BitStream.h"

#include <algorithm>
#include <cstring>

namespace tvx::wavelet {

// Checks come before the first assignment, so a refused open leaves the stream as it was. A
// successful one also clears status, counters and pending bits.
Code BitStream::open(const StreamOpen& how) {
    if (how.buffer == nullptr) {
        return kBufferMissing;
    }
    if (how.mode != StreamMode::Read && how.mode != StreamMode::Write) {
        return kBadMode;
    }
    if (how.capacity < 1) {
        return kBadCapacity;
    }
    if (how.base < 0) {
        return kBadBase;
    }
    if (how.valid < 0 || how.valid > how.capacity) {
        return kBadValidCount;
    }
    if (how.start < 0 || how.start > how.capacity) {
        return kBadStart;
    }
    *this = BitStream{};
    buffer_ = how.buffer;
    capacity_ = how.capacity;
    pos_ = how.start;
    valid_ = how.mode == StreamMode::Read ? how.valid : 0;
    base_ = how.base;
    limit_ = how.limit;
    mode_ = how.mode;
    flush_ = how.flush;
    seek_ = how.seek;
    user_ = how.user;
    bufferSource_ = how.bufferSource;
    return kOk;
}

bool BitStream::fits(int64_t count) const {
    return stripCounter_ + count <= stripBudget_ && limit_ - position_() >= count;
}

// The stream position does not change: base 1000 with 512 bytes buffered becomes base 1512 with
// none. A full buffer without a callback counts as a failed flush, and the bytes stay in place.
Code BitStream::flush() {
    if (pos_ == 0) {
        return kOk;
    }
    if (flush_ == nullptr || flush_(user_, buffer_, pos_) != 0) {
        status_ |= kStatusFlushFailed;
        stopped_ = true;
        return kFlushFailed;
    }
    base_ += pos_;
    pos_ = 0;
    if (bufferSource_ != nullptr && *bufferSource_ != nullptr) {
        buffer_ = *bufferSource_;
    }
    return kOk;
}

Code BitStream::putValue(uint32_t value, int count) {
    if (stopped_ || mode_ != StreamMode::Write) {
        return kOk;
    }
    // A value is put whole or not at all, so coded strips stay word aligned.
    if (stripCounter_ + count > stripBudget_) {
        // Using up the budget is a normal end of a strip, so no status bit is set, unlike for the
        // limit below. With a budget of 10 and 8 bytes counted, a 4-byte value stops here and the
        // last 2 bytes stay unused.
        stopped_ = true;
        return kOk;
    }
    if (limit_ - position_() < count) {
        status_ |= kStatusLimit;
        if (flush_ != nullptr) {
            flush();
        }
        stopped_ = true;
        return kOk;
    }
    for (int i = count - 1; i >= 0; --i) {
        if (pos_ == capacity_) {
            const Code code = flush();
            if (code != kOk) {
                return code;
            }
        }
        buffer_[pos_++] = static_cast<uint8_t>(value >> (8 * i));
    }
    stripCounter_ += count;
    return kOk;
}

// Budget and limit apply to each byte, so a run can be cut partway: with room for 4 of 10 bytes, 4
// are written and the result is still kOk.
Code BitStream::putBytes(const uint8_t* bytes, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const Code code = putByte(bytes[i]);
        if (code != kOk) {
            return code;
        }
    }
    return kOk;
}

Code BitStream::putDataWord(uint32_t word) {
    if (word < kEscapeWord) {
        return put32(word);
    }
    // Room for both words is checked first, because an escape word left alone would make the
    // reader take whatever follows as its data.
    if (fits(8)) {
        const Code code = put32(kEscapeWord);
        return code != kOk ? code : put32(word);
    }
    // No room for the escaped pair: the word is dropped and a fill word
    // tells the reader to skip this place.
    return put32(kFillWord);
}

void BitStream::padToWord() {
    if (bits_ == 0) {
        return;
    }
    if (stopped_) {
        acc_ = 0;
        bits_ = 0;
        return;
    }
    // putBit() has already shifted once past the last bit, hence 31 and not 32: after bits 1, 0, 1
    // the accumulator is binary 1010, and a shift by 28 puts 101 at the top.
    const uint32_t word = acc_ << (31 - bits_);
    acc_ = 0;
    bits_ = 0;
    putDataWord(word);
}

int64_t BitStream::endStrip() {
    padToWord();
    if ((status_ & kStatusFlushFailed) == 0) {
        stopped_ = false;
        const int64_t limit = limit_;
        // The raised budget stays in force until it is set again, while the caller's limit is
        // restored below. A strip of three plain words returns 16.
        stripBudget_ = kUnlimitedBudget;
        limit_ = INT64_MAX / 4;
        put32(kEndWord);
        limit_ = limit;
    }
    return stripCounter_;
}

// The status bits are kept, so a limit or data failure in an earlier strip can still be seen
// later.
void BitStream::beginStrip() {
    stripCounter_ = 0;
    stripBudget_ = kUnlimitedBudget;
    stopped_ = false;
    endSeen_ = false;
    acc_ = 0;
    bits_ = 0;
}

// Returns 0 on a stop without consuming anything. That looks like a real zero, so callers must
// check stopped().
uint32_t BitStream::getValue(int count) {
    if (stopped_ || mode_ != StreamMode::Read) {
        return 0;
    }
    if (stripCounter_ + count > stripBudget_) {
        stopped_ = true;
        return 0;
    }
    if (limit_ - position_() < count) {
        status_ |= kStatusLimit;
        stopped_ = true;
        return 0;
    }
    if (valid_ - pos_ < count) {
        status_ |= kStatusNoData;
        stopped_ = true;
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | buffer_[pos_++];
    }
    stripCounter_ += count;
    return value;
}

void BitStream::getBytes(uint8_t* to, int64_t count) {
    if (stopped_ || mode_ != StreamMode::Read || count <= 0) {
        return;
    }
    if (stripCounter_ + count > stripBudget_) {
        stopped_ = true;
        return;
    }
    if (limit_ - position_() < count) {
        status_ |= kStatusLimit;
        stopped_ = true;
        return;
    }
    if (valid_ - pos_ < count) {
        status_ |= kStatusNoData;
        stopped_ = true;
        return;
    }
    // A short read copies nothing at all; the checks above leave the target untouched.
    if (to != nullptr) {
        std::memcpy(to, buffer_ + pos_, static_cast<size_t>(count));
    }
    pos_ += count;
    stripCounter_ += count;
}

uint32_t BitStream::getDataWord() {
    for (;;) {
        const uint32_t word = get32();
        // This must come before the word is looked at, since a stopped get32() yields 0, which
        // would pass for data.
        if (stopped_) {
            return 0;
        }
        if (word < kEscapeWord) {
            return word;
        }
        if (word == kEndWord) {
            endSeen_ = true;
            return 0;
        }
        if (word == kFillWord) {
            continue;
        }
        if (word != kEscapeWord) {
            get32(); // an unknown escape covers the word after it as well
        }
        // The word after an escape is taken as it stands, so an escaped 0xFFFFFFFF is data here
        // and does not end the strip.
        const uint32_t data = get32();
        return stopped_ ? 0 : data;
    }
}

// Reading drops pending bits even when the seek is refused, and moves the strip counter along;
// writing refuses while bits are pending and leaves the counter alone.
Code BitStream::seek(int64_t distance) {
    if (mode_ == StreamMode::Read) {
        acc_ = 0;
        bits_ = 0;
        const int64_t target = pos_ + distance;
        if (target >= 0 && target <= valid_) {
            pos_ = target;
            stripCounter_ += distance;
            return kOk;
        }
        if (distance < 0) {
            return kSeekImpossible;
        }
        // Forward past the data: as if the bytes had been read and dropped.
        stripCounter_ += valid_ - pos_;
        pos_ = valid_;
        status_ |= kStatusNoData;
        stopped_ = true;
        return kOk;
    }
    if (bits_ != 0) {
        return kSeekWithBits;
    }
    const int64_t target = position_() + distance;
    if (distance <= 0 && target >= base_) {
        pos_ = target - base_;
        return kOk;
    }
    if (distance > 0 && pos_ + distance <= capacity_) {
        // A forward step ends at most one byte before the limit, and the outer maximum keeps it
        // from moving backwards: from 10 with base 0 and limit 25, a step of 20 lands on 24.
        pos_ = std::max(pos_, std::min(pos_ + distance, limit_ - 1 - base_));
        return kOk;
    }
    if (seek_ == nullptr) {
        return kSeekRefused;
    }
    // Buffered bytes belong at the old position, so they must go out before the callback moves the
    // output.
    const Code code = flush();
    if (code != kOk) {
        return code;
    }
    if (seek_(user_, target) != 0) {
        return kSeekRefused;
    }
    base_ = target;
    pos_ = 0;
    return kOk;
}

} // namespace tvx::wavelet
