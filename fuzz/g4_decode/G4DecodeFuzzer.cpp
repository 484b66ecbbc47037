// The Group 4 decoder on arbitrary code. The first bytes choose the width
// (1 to 32,767) and the rows (1 to 64); the rest is the code. Every row must
// stay a rising list inside the row, closed by the width, with nothing
// written outside the lists or the row; and the strip decoder must find
// damage at the row where the plain row decoder finds it, giving the same
// rows and reading the same bits before it.

#include "imaging/core/g4/G4Coder.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::int16_t kGuard = 0x6B6B;
constexpr std::uint8_t kRowGuard = 0xA7;
constexpr std::size_t kSlack = 8;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const int width = 1 + tvx::le::u16(data) % tvx::g4::kMaxWidth;
    const int rows = 1 + data[2] % 64;
    const std::uint8_t* code = data + 3;
    const std::size_t codeSize = size - 3;

    using tvx::g4::ChangeList;
    const std::size_t entries = tvx::g4::changeListEntriesFor(width);
    std::vector<std::int16_t> a(entries + 2 * kSlack, kGuard), b(entries + 2 * kSlack, kGuard);
    ChangeList current(a.data() + kSlack, entries), reference(b.data() + kSlack, entries);
    tvx::g4::presetDecoderReference(reference, width);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<std::uint8_t> row(rowBytes + 2 * kSlack, kRowGuard);

    // The rows as the plain decoder and painter make them, the bits read
    // after each, and the first row found damaged.
    std::vector<std::uint8_t> plain(rowBytes * static_cast<std::size_t>(rows));
    std::vector<std::uint64_t> offsets;
    int firstDamaged = -1;
    tvx::g4::CodeReader reader;
    reader.start(code, codeSize);
    for (int y = 0; y < rows; ++y) {
        check(tvx::g4::DecodeG4Row(reader, current, reference, width) == 1);
        offsets.push_back(reader.bitOffset);
        if (reader.damaged && firstDamaged < 0) {
            firstDamaged = y;
        }
        check(current[0] == -1 && current[1] == -1);
        int last = 0;
        std::size_t i = 2;
        for (; i < current.size() && current[i] != width; ++i) {
            check(current[i] >= last && current[i] <= width);
            last = current[i];
        }
        check(i + 1 < current.size() && current[i + 1] == width);
        tvx::g4::PaintChangeList(current, row.data() + kSlack, rowBytes);
        std::copy_n(row.data() + kSlack, rowBytes, plain.data() + rowBytes * y);
        std::swap(current, reference);
    }
    for (std::size_t i = 0; i < kSlack; ++i) {
        check(a[i] == kGuard && a[a.size() - 1 - i] == kGuard);
        check(b[i] == kGuard && b[b.size() - 1 - i] == kGuard);
        check(row[i] == kRowGuard && row[row.size() - 1 - i] == kRowGuard);
    }
    // The strip helper on the same code.
    std::vector<std::uint8_t> strip(rowBytes * static_cast<std::size_t>(rows));
    check(tvx::g4::decodeStrip({code, codeSize}, width, rows, strip.data(),
                               static_cast<std::ptrdiff_t>(rowBytes)));
    // The strip decoder finds damage at the same row, and before that row
    // (or to the end) gives the same rows and reads the same bits. (The
    // damaged row itself, which a page reader refuses, may end otherwise:
    // code stuck at one position fills lists of other sizes at other
    // points.)
    tvx::g4::StripDecoder decoder(width);
    decoder.start({code, codeSize});
    std::vector<std::uint8_t> decoded(rowBytes + 2 * kSlack, kRowGuard);
    for (int y = 0; y < rows; ++y) {
        decoder.decodeRow(decoded.data() + kSlack, rowBytes);
        const bool damaged = decoder.reader().damaged;
        check(damaged == (firstDamaged >= 0 && y >= firstDamaged));
        if (firstDamaged < 0 || y < firstDamaged) {
            check(std::equal(decoded.data() + kSlack, decoded.data() + kSlack + rowBytes,
                             plain.data() + rowBytes * y));
            check(decoder.reader().bitOffset == offsets[static_cast<std::size_t>(y)]);
        }
    }
    for (std::size_t i = 0; i < kSlack; ++i) {
        check(decoded[i] == kRowGuard && decoded[decoded.size() - 1 - i] == kRowGuard);
    }
    return 0;
}
