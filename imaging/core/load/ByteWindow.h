#pragma once
// A fixed window over a range of a page file, refilled as the readers move
// through it, so that a page of any length decodes in constant memory. Past
// the end of the range (or of the file) the window reads a fill byte.

#include "imaging/core/cluster/PageSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx::kvscan::load {

class ByteWindow {
  public:
    // The window holds twice this; a reader may take this many bytes at
    // once and may run this far ahead of a slide (one row of Group 4 code
    // of the widest page stays below it).
    static constexpr std::size_t kHalf = 64 * 1024;

    // `reverseBits` turns every byte read around (FillOrder 2).
    ByteWindow(const PageSource& page, bool reverseBits, uint8_t fill);

    // Starts on `length` bytes from `offset`; answers the bytes of the
    // first read.
    std::size_t start(uint64_t offset, uint64_t length);

    const uint8_t* data() const { return buffer_.data(); }
    std::size_t size() const { return size_; }
    // Drops the first `consumed` bytes and reads more behind the rest;
    // answers the bytes dropped.
    std::size_t slide(std::size_t consumed);

    // Byte-wise reading: the next `count` bytes (at most kHalf), the fill
    // byte where the range has ended.
    const uint8_t* take(std::size_t count);
    uint8_t next() {
        if (pos_ < size_) [[likely]] {
            return buffer_[pos_++];
        }
        return nextSlow();
    }
    // True when every byte of the range has been taken: from here on the
    // window reads the fill byte only.
    bool exhausted() const { return pos_ >= size_ && next_ >= end_; }
    // True when the window holds the rest of the range: no slide adds more.
    bool holdsTheRest() const { return next_ >= end_; }

    // Bytes read from the file so far.
    uint64_t bytesRead() const { return read_; }

  private:
    void readMore();
    uint8_t nextSlow();

    const PageSource& page_;
    bool reverse_;
    uint8_t fill_;
    std::vector<uint8_t> buffer_;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    uint64_t next_ = 0;
    uint64_t end_ = 0;
    uint64_t read_ = 0;
};

} // namespace tvx::kvscan::load
