// Group 4 reading: T.6 codes into change lists, change lists into pixels.

#include "imaging/core/g4/BitIo.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Tables.h"

#include <algorithm>
#include <cstring>

namespace tvx::g4 {

using detail::peekBits;

void BuildRunTables()
{
    // WhiteRunTable and BlackRunTable are constant tables made by the
    // compiler; there is nothing left to build when the library starts.
}

void presetEncoderReference(ChangeList list, int width)
{
    const auto w = static_cast<std::int16_t>(std::clamp(width, 0, kMaxWidth));
    const std::int16_t preset[] = {0, w, w, w};
    std::copy_n(preset, std::min<std::size_t>(4, list.size()), list.begin());
}

void presetDecoderReference(ChangeList list, int width)
{
    const auto w = static_cast<std::int16_t>(std::clamp(width, 0, kMaxWidth));
    const std::int16_t preset[] = {-1, -1, w, w, w, w};
    std::copy_n(preset, std::min<std::size_t>(6, list.size()), list.begin());
}

void presetDecoderCurrent(ChangeList list)
{
    const std::int16_t preset[] = {-1, -1};
    std::copy_n(preset, std::min<std::size_t>(2, list.size()), list.begin());
}

namespace {

// A damaged run of many make-up codes is held below this; it only has to
// stay far above any width without overflowing.
constexpr std::int32_t kRunCeiling = 1 << 24;

// One run through the table of its colour; `pos` is the reader's bit offset.
template <bool Black>
inline std::int32_t decodeRun(const std::uint8_t* data, std::size_t size, std::uint64_t& pos)
{
    const RunTable& table = Black ? BlackRunTable : WhiteRunTable;
    std::int32_t total = 0;
    for (;;) {
        const std::uint64_t bits = peekBits(data, size, pos);
        const std::uint16_t entry = table[bits >> 52];
        pos += entry & kRunLengthMask;
        if ((entry & kRunSpecial) == 0) [[likely]] {
            if (entry & kRunTerminating) {
                return total + (entry >> 8);
            }
            total = std::min(total + ((entry >> 8) << 6), kRunCeiling);
            continue;
        }
        if (Black && (entry & kRunMakeUp13)) {
            // The 13th bit tells the two make-up codes of this entry apart.
            total += ((entry >> 8) << 6) + (((bits >> 51) & 1) ? 64 : 0);
            total = std::min(total, kRunCeiling);
            continue;
        }
        return (entry & kRunTerminating) ? -2 : -1;
    }
}

} // namespace

std::int32_t DecodeWhiteRun(CodeReader& reader)
{
    return decodeRun<false>(reader.data, reader.size, reader.bitOffset);
}

std::int32_t DecodeBlackRun(CodeReader& reader)
{
    return decodeRun<true>(reader.data, reader.size, reader.bitOffset);
}

int DecodeG4Row(CodeReader& reader, ChangeList current, ConstChangeList reference, int width)
{
    if (width < 1 || width > kMaxWidth || current.size() < 6 || reference.size() < 6) {
        return 0;
    }
    const std::uint8_t* data = reader.data;
    const std::size_t size = reader.size;
    std::uint64_t pos = reader.bitOffset;

    const std::int16_t* ref = reference.data();
    const std::size_t refSize = reference.size();
    std::int16_t* out = current.data() + 2;
    // Each step writes at most two entries; three more close the row.
    std::int16_t* const outLast = current.data() + current.size() - 5;
    current[0] = -1;
    current[1] = -1;

    // Every position written lies in max(a0, 0)..width and never falls
    // behind the one before it, so a damaged row stays a rising list inside
    // the row, and the searches below always end at the closing entries.
    int a0 = -1;
    bool white = true;
    std::size_t bi = 2; // b1 = ref[bi]: even entries start black, odd ones white

    while (a0 < width && out <= outLast) {
        while (bi + 3 < refSize && ref[bi] <= a0) {
            bi += 2;
        }
        int b1 = width;
        int b2 = width;
        if (bi + 1 < refSize && ref[bi] > a0) [[likely]] {
            b1 = std::min<int>(ref[bi], width);
            b2 = ref[bi + 1];
        }
        const std::uint64_t bits = peekBits(data, size, pos);
        const std::uint8_t mode = ModeTable[bits >> 57];
        pos += mode & 0x0F;
        switch (mode >> 4) {
        case ModeV0:
        case ModeVR1:
        case ModeVR2:
        case ModeVR3:
        case ModeVL1:
        case ModeVL2:
        case ModeVL3: {
            static constexpr int kOffsets[] = {0, 1, 2, 3, -1, -2, -3};
            const int a1 = std::clamp(b1 + kOffsets[mode >> 4], a0 < 0 ? 0 : a0, width);
            *out++ = static_cast<std::int16_t>(a1);
            a0 = a1;
            white = !white;
            // The next b1 has the other colour and lies at or after bi - 1.
            bi = bi > 0 ? bi - 1 : 1;
            break;
        }
        case ModePass:
            a0 = std::clamp(b2, b1, width);
            bi += 2;
            break;
        case ModeHorizontal: {
            if (a0 < 0) {
                a0 = 0;
            }
            const std::int32_t run1 =
                white ? decodeRun<false>(data, size, pos) : decodeRun<true>(data, size, pos);
            const int a1 = std::clamp(a0 + run1, a0, width);
            const std::int32_t run2 =
                white ? decodeRun<true>(data, size, pos) : decodeRun<false>(data, size, pos);
            const int a2 = std::clamp(a1 + run2, a1, width);
            out[0] = static_cast<std::int16_t>(a1);
            out[1] = static_cast<std::int16_t>(a2);
            out += 2;
            a0 = a2;
            break;
        }
        default:
            // An extension code, an end-of-line code or damaged data ends
            // the row; the rest keeps the colour of a0.
            pos += kEndOfRowBits;
            a0 = width;
            break;
        }
    }
    // The width closes the row; written three times, it also ends the
    // painter's walk on a pair of equal positions whichever colour the row
    // ends in.
    const auto w = static_cast<std::int16_t>(width);
    out[0] = w;
    out[1] = w;
    out[2] = w;
    reader.bitOffset = pos;
    return 1;
}

void PaintChangeList(ConstChangeList list, std::uint8_t* row, std::size_t rowBytes)
{
    std::memset(row, 0, rowBytes);
    if (rowBytes == 0) {
        return;
    }
    const std::int64_t limit = static_cast<std::int64_t>(rowBytes) * 8;
    const std::int16_t* p = list.data() + 2;
    const std::int16_t* const end = list.data() + list.size();
    for (; p + 1 < end; p += 2) {
        // A pair of equal positions ends the row (the closing entries).
        if (p[0] == p[1]) {
            break;
        }
        const std::int64_t s = std::max<std::int64_t>(p[0], 0);
        const std::int64_t e = std::min<std::int64_t>(p[1], limit);
        if (s >= limit) {
            break;
        }
        if (e <= s) {
            continue; // a damaged pair
        }
        const std::size_t sb = static_cast<std::size_t>(s >> 3);
        const std::size_t eb = static_cast<std::size_t>(e >> 3);
        const std::uint8_t headMask = static_cast<std::uint8_t>(0xFFu >> (s & 7));
        const std::uint8_t tailMask = static_cast<std::uint8_t>(~(0xFFu >> (e & 7)));
        if (sb == eb) {
            row[sb] |= headMask & tailMask;
            continue;
        }
        row[sb] |= headMask;
        if (eb > sb + 1) {
            std::memset(row + sb + 1, 0xFF, eb - sb - 1);
        }
        if (tailMask) {
            row[eb] |= tailMask;
        }
    }
}

} // namespace tvx::g4
