/*
 * Keeps a 128 KiB buffer that moves forward over a byte range of a page file. A reader calls start
 * first, then either works on the raw window and calls slide, or takes bytes in order; both ways
 * refill through readMore, which also applies the bit reversal. A pointer from take holds only
 * until the next call that moves the buffer.
 */
#include "imaging/core/load/ByteWindow.h"

#include "imaging/core/common/BitTables.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tvx::kvscan::load {

ByteWindow::ByteWindow(const PageSource& page, bool reverseBits, uint8_t fill)
    : page_(page), reverse_(reverseBits), fill_(fill), buffer_(2 * kHalf) {}

std::size_t ByteWindow::start(uint64_t offset, uint64_t length) {
    size_ = 0;
    pos_ = 0;
    next_ = offset;
    // The end is capped at the largest 64-bit value, so a huge length cannot wrap round to an end
    // before the offset.
    end_ = length > std::numeric_limits<uint64_t>::max() - offset
               ? std::numeric_limits<uint64_t>::max()
               : offset + length;
    readMore();
    return size_;
}

void ByteWindow::readMore() {
    while (size_ < buffer_.size() && next_ < end_) {
        const auto want =
            static_cast<std::size_t>(std::min<uint64_t>(buffer_.size() - size_, end_ - next_));
        const int64_t n = page_.readAt(next_, buffer_.data() + size_, want);
        if (n <= 0) {
            end_ = next_; // the file ends (or fails) here: the rest is fill
            break;
        }
        if (reverse_) {
            const uint8_t* table = bitReversalTable();
            for (int64_t i = 0; i < n; ++i) {
                buffer_[size_ + static_cast<std::size_t>(i)] =
                    table[buffer_[size_ + static_cast<std::size_t>(i)]];
            }
        }
        size_ += static_cast<std::size_t>(n);
        next_ += static_cast<uint64_t>(n);
        read_ += static_cast<uint64_t>(n);
    }
}

std::size_t ByteWindow::slide(std::size_t consumed) {
    consumed = std::min(consumed, size_);
    std::memmove(buffer_.data(), buffer_.data() + consumed, size_ - consumed);
    size_ -= consumed;
    // The read position moves with the bytes; if more was dropped than had been read, it restarts
    // at the front.
    pos_ = pos_ > consumed ? pos_ - consumed : 0;
    readMore();
    return consumed;
}

uint8_t ByteWindow::nextSlow() {
    if (next_ >= end_) {
        return fill_; // past the range: no refill to try
    }
    return *take(1);
}

const uint8_t* ByteWindow::take(std::size_t count) {
    count = std::min(count, kHalf);
    if (pos_ + count > size_) {
        slide(pos_);
        if (pos_ + count > size_) {
            // The range has ended: what is missing reads as the fill byte.
            std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(size_),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(pos_ + count), fill_);
            // The fill bytes now count as window content, so pos_ never passes size_.
            size_ = pos_ + count;
        }
    }
    const uint8_t* p = buffer_.data() + pos_;
    pos_ += count;
    return p;
}

} // namespace tvx::kvscan::load
