// Group 4 writing: rows into change lists, change lists into T.6 codes.

#include "imaging/core/g4/BitIo.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Tables.h"
#include "platform/bytes/BigEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tvx::g4 {

using detail::BitSink;

void CodeWriter::start(std::uint8_t* buffer, std::size_t bufferCapacity) {
    out = buffer;
    capacity = bufferCapacity;
    offset = 0;
    bitPos = 7;
    overflow = false;
    if (out && capacity > 0) {
        out[0] = 0;
    }
}

CodeWriterPosition savePosition(const CodeWriter& writer) {
    return {static_cast<std::uint32_t>(writer.offset), writer.bitPos};
}

void restorePosition(CodeWriter& writer, const CodeWriterPosition& position) {
    writer.offset = position.offset;
    writer.bitPos = static_cast<std::uint8_t>(position.bitPos & 7);
}

std::size_t maxCodedRowBytes(int width) {
    // Every step of a row moves a0 at least one pixel on. A pass costs 4
    // bits, a vertical code at most 7, a horizontal pair at most 3 + 25 + 25
    // bits plus 12 for every 2,560 pixels of a long run; 32 bits a pixel is
    // a safe ceiling. The slack covers the start and end of the row and the
    // four-byte stores of the bit sink.
    const std::size_t w = static_cast<std::size_t>(std::clamp(width, 1, kMaxWidth));
    return 4 * (w + 2) + 64;
}

void PutCodeBits(CodeWriter& writer, std::uint16_t entry) {
    if (writer.overflow || writer.offset + 8 > writer.capacity) {
        writer.overflow = true;
        return;
    }
    BitSink sink(writer);
    sink.put(entry);
    sink.finish();
}

void PutEndOfFacsimileBlock(CodeWriter& writer) {
    if (writer.overflow || writer.offset + 8 > writer.capacity) {
        writer.overflow = true;
        return;
    }
    BitSink sink(writer);
    sink.put(EndOfLineCode);
    sink.put(EndOfLineCode);
    sink.finish();
    // 0 bits up to the byte boundary: the partial byte is complete as it
    // stands (its unused bits are 0). When the codes ended on a boundary
    // there is nothing to complete.
    if (writer.bitPos != 7) {
        ++writer.offset;
        writer.bitPos = 7;
        if (writer.offset < writer.capacity) {
            writer.out[writer.offset] = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// RowToChangeList

namespace {

// The 64 pixels from byte `byte` on, zero bits behind the row.
inline std::uint64_t rowWord(const std::uint8_t* row, std::size_t rowBytes, std::size_t byte) {
    if (byte + 8 <= rowBytes) [[likely]] {
        return tvx::be::u64(row + byte);
    }
    std::uint8_t window[8] = {};
    if (byte < rowBytes) {
        std::memcpy(window, row + byte, rowBytes - byte);
    }
    return tvx::be::u64(window);
}

} // namespace

bool RowToChangeList(ChangeList list, const std::uint8_t* row, int width) {
    if (width < 1 || width > kMaxWidth || list.size() < static_cast<std::size_t>(width) + 4) {
        return false;
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::int16_t* out = list.data();
    *out++ = 0;
    // The row is read 64 pixels at a time. A pixel that differs from the one
    // before it (the row starts white) is a change: XOR with the word
    // shifted by one pixel marks every change, and a white stretch costs one
    // test for every 64 pixels.
    std::uint64_t previous = 0; // the last pixel of the word before, in bit 63
    for (std::size_t byte = 0; byte < rowBytes; byte += 8) {
        std::uint64_t word = rowWord(row, rowBytes, byte);
        const int base = static_cast<int>(byte * 8);
        if (base + 64 > width) {
            // Pixels beyond the width repeat the last one: no change there.
            const unsigned valid = static_cast<unsigned>(width - base);
            const std::uint64_t keep = ~std::uint64_t{0} << (64 - valid);
            const bool lastBlack = (word >> (64 - valid)) & 1;
            word = (word & keep) | (lastBlack ? ~keep : 0);
        }
        std::uint64_t changes = word ^ ((word >> 1) | previous);
        previous = word << 63;
        while (changes != 0) {
            const int bit = std::countl_zero(changes);
            *out++ = static_cast<std::int16_t>(base + bit);
            changes &= ~((std::uint64_t{1} << 63) >> bit);
        }
    }
    const auto w = static_cast<std::int16_t>(width);
    out[0] = w;
    out[1] = w;
    out[2] = w;
    return true;
}

// ---------------------------------------------------------------------------
// EncodeG4Row

namespace {

inline void putRun(BitSink& sink, int run, const std::array<std::uint16_t, 64>& terminating,
                   const std::array<std::uint16_t, 41>& makeUp) {
    while (run > 2560) {
        sink.put(makeUp[40]);
        run -= 2560;
    }
    if (run >= 64) {
        sink.put(makeUp[static_cast<unsigned>(run) >> 6]);
        run &= 63;
    }
    sink.put(terminating[static_cast<unsigned>(run)]);
}

} // namespace

std::size_t EncodeG4Row(CodeWriter& writer, ConstChangeList current, ConstChangeList reference,
                        int width) {
    if (width < 1 || width > kMaxWidth || current.size() < 4 || reference.size() < 4) {
        return 0;
    }
    if (writer.overflow || writer.out == nullptr || writer.offset > writer.capacity ||
        writer.capacity - writer.offset < maxCodedRowBytes(width)) {
        writer.overflow = true;
        return 0;
    }

    BitSink sink(writer);
    const std::int16_t* cur = current.data();
    const std::int16_t* ref = reference.data();
    // The last index from which both an entry and the one after it can be
    // read; lists made by RowToChangeList close long before.
    const std::size_t curLast = current.size() - 2;
    const std::size_t refSize = reference.size();

    // a0 starts on the imaginary element before the row, so that a change at
    // position 0 lies to its right.
    int a0 = -1;
    bool white = true;
    std::size_t ci = 1; // a1 = cur[ci]
    std::size_t bi = 1; // b1 = ref[bi]: odd entries start black, even ones white

    while (a0 < width) {
        while (bi + 3 < refSize && ref[bi] <= a0) {
            bi += 2;
        }
        int b1 = width;
        int b2 = width;
        if (bi + 1 < refSize && ref[bi] > a0) [[likely]] {
            b1 = std::min<int>(ref[bi], width);
            b2 = std::clamp<int>(ref[bi + 1], b1, width);
        }
        // Lists from RowToChangeList rise; the clamp keeps any other list
        // from holding a0 in place.
        const int a1 = std::clamp<int>(cur[std::min(ci, curLast)], a0 + 1, width);

        if (b2 < a1) {
            sink.put(PassCode);
            a0 = b2;
            bi += 2;
            continue;
        }
        const int d = a1 - b1;
        if (d >= -3 && d <= 3) {
            sink.put(VerticalCodes[static_cast<unsigned>(d + 3)]);
            a0 = a1;
            white = !white;
            ++ci;
            // The next b1 has the other colour and lies at or after bi - 1.
            bi = bi > 0 ? bi - 1 : 1;
            continue;
        }
        const int a2 = std::clamp<int>(cur[std::min(ci + 1, curLast + 1)], a1, width);
        const int start = a0 < 0 ? 0 : a0;
        sink.put(HorizontalCode);
        if (white) {
            putRun(sink, a1 - start, WhiteTerminatingCodes, WhiteMakeUpCodes);
            putRun(sink, a2 - a1, BlackTerminatingCodes, BlackMakeUpCodes);
        } else {
            putRun(sink, a1 - start, BlackTerminatingCodes, BlackMakeUpCodes);
            putRun(sink, a2 - a1, WhiteTerminatingCodes, WhiteMakeUpCodes);
        }
        a0 = a2;
        ci += 2;
    }
    return sink.finish();
}

} // namespace tvx::g4
