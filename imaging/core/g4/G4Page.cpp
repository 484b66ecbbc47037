// Whole pages and strips through the row coder: the change lists are made
// once per page and swapped after every row.

#include "imaging/core/g4/G4Coder.h"

#include <algorithm>
#include <utility>

namespace tvx::g4 {

namespace {
int usableWidth(int width) {
    return std::clamp(width, 1, kMaxWidth);
}
} // namespace

PageEncoder::PageEncoder(int width)
    : width_(usableWidth(width)), current_(changeListEntriesFor(width_)),
      reference_(changeListEntriesFor(width_)), buffer_(4 * maxCodedRowBytes(width_)) {
    presetEncoderReference(reference_, width_);
    writer_.start(buffer_.data(), buffer_.size());
}

void PageEncoder::encodeRow(const std::uint8_t* row) {
    if (writer_.capacity - writer_.offset < maxCodedRowBytes(width_)) {
        // Grows only while pending bytes are left untaken.
        buffer_.resize(std::max(buffer_.size() * 2, writer_.offset + 2 * maxCodedRowBytes(width_)));
        writer_.out = buffer_.data();
        writer_.capacity = buffer_.size();
    }
    RowToChangeList(current_, row, width_);
    EncodeG4Row(writer_, current_, reference_, width_);
    std::swap(current_, reference_);
}

void PageEncoder::finish() {
    if (writer_.capacity - writer_.offset < 16) {
        buffer_.resize(buffer_.size() + 16);
        writer_.out = buffer_.data();
        writer_.capacity = buffer_.size();
    }
    PutEndOfFacsimileBlock(writer_);
}

std::span<const std::uint8_t> PageEncoder::pending() const {
    return {buffer_.data(), writer_.offset};
}

void PageEncoder::takePending() {
    taken_ += writer_.offset;
    buffer_[0] = writer_.offset < buffer_.size() ? buffer_[writer_.offset] : 0;
    writer_.offset = 0;
}

std::vector<std::uint8_t> encodePage(const std::uint8_t* topRow, std::ptrdiff_t stride, int width,
                                     int height) {
    if (width < 1 || width > kMaxWidth || height < 0) {
        return {};
    }
    PageEncoder encoder(width);
    const std::uint8_t* row = topRow;
    for (int y = 0; y < height; ++y, row += stride) {
        encoder.encodeRow(row);
    }
    encoder.finish();
    const auto code = encoder.pending();
    return {code.begin(), code.end()};
}

StripDecoder::StripDecoder(int width)
    : width_(usableWidth(width)), current_(changeListEntriesFor(width_) + ReferenceSteps::kPadding),
      reference_(changeListEntriesFor(width_) + ReferenceSteps::kPadding) {
    start({});
}

void StripDecoder::start(std::span<const std::uint8_t> code) {
    presetDecoderCurrent(current_);
    presetDecoderReference(reference_, width_);
    referenceChanges_ = 0;
    masksValid_ = false;
    stepsReady_ = false;
    reader_.start(code.data(), code.size());
}

void StripDecoder::decodeRow(std::uint8_t* row, std::size_t rowBytes) {
    // Against a reference of many rising changes b1 follows the codes by
    // steps; any other with a change every three pixels or more (left by
    // damaged code) is dense, and b1 is found from its masks rather than by
    // walking its list.
    const bool dense = 3 * referenceChanges_ > width_;
    if (stepsReady_) {
        referenceChanges_ = decodeRowWithSteps(reader_, current_, steps_, width_);
    } else {
        referenceChanges_ = dense && masksValid_
                                ? decodeRowAgainstMasks(reader_, current_, masks_, width_)
                                : decodeRowAfterOwn(reader_, current_, reference_, width_, dense);
    }
    std::swap(current_, reference_);
    // The row just decoded is the reference of the next. Where it has many
    // changes, b1 follows the codes by steps worked out for it now; that
    // also tells whether its changes rise, as valid code makes them, which
    // the quickest painter needs.
    stepsReady_ =
        referenceChanges_ * 16 > width_ && steps_.prepare(reference_, referenceChanges_, width_);
    if (stepsReady_) {
        paintRisingChanges(reference_.data() + 2, referenceChanges_, width_, row, rowBytes,
                           paintFlips_);
    } else if (referenceChanges_ * 16 > width_) {
        paintOwnChangeList(reference_, row, rowBytes);
    } else {
        PaintChangeList(reference_, row, rowBytes);
    }
    masksValid_ = !stepsReady_ && 3 * referenceChanges_ > width_;
    if (masksValid_) {
        masks_.build(row, rowBytes, width_);
    }
}

bool decodeStrip(std::span<const std::uint8_t> code, int width, int rows, std::uint8_t* topRow,
                 std::ptrdiff_t stride) {
    if (width < 1 || width > kMaxWidth || rows < 0) {
        return false;
    }
    StripDecoder decoder(width);
    decoder.start(code);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::uint8_t* row = topRow;
    for (int y = 0; y < rows; ++y, row += stride) {
        decoder.decodeRow(row, rowBytes);
    }
    return true;
}

} // namespace tvx::g4
