#include "imaging/core/load/FaxReader.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/load/LoaderHooks.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace tvx::kvscan::load {

namespace {

constexpr uint8_t kExplicitHeader = 0x08;
constexpr uint8_t kFineResolution = 0x02;
constexpr uint8_t kNibbleMode = 0x10;

// The coded rows, read byte by byte; past the end every byte is 0, which
// ends a row (so missing rows repeat the last one).
class Codes {
  public:
    Codes(const std::vector<uint8_t>& data, std::size_t start) : data_(data), pos_(start) {}
    uint8_t next() { return pos_ < data_.size() ? data_[pos_++] : 0; }
    // Copies up to `count` literal bytes; those past the end are 0.
    void literal(uint8_t* out, std::size_t count) {
        const std::size_t have = pos_ < data_.size() ? std::min(count, data_.size() - pos_) : 0;
        std::memcpy(out, data_.data() + pos_, have);
        std::memset(out + have, 0, count - have);
        pos_ += count;
    }
    void skip(std::size_t count) { pos_ += count; }

  private:
    const std::vector<uint8_t>& data_;
    std::size_t pos_;
};

// Decodes one row's XOR bytes into `diff` (rowBytes, zeroed here). Counts
// that would pass the row are cut at its end. Answers the number of rows
// after this one that repeat it; `changed` tells whether any byte was set.
int decodeRow(Codes& codes, uint8_t* diff, std::size_t rowBytes, bool& changed) {
    std::memset(diff, 0, rowBytes);
    changed = false;
    std::size_t at = 0;
    while (at < rowBytes) {
        const uint8_t code = codes.next();
        if (code == 0x00) {
            break;
        }
        if (code == 0x80) {
            const uint8_t m = codes.next();
            return m == 0 ? 255 : m - 1;
        }
        if (code > 0x80) {
            at += std::min<std::size_t>(code & 0x7F, rowBytes - at);
            continue;
        }
        const std::size_t literals = code < 0x10 ? code : code >> 4;
        const std::size_t keep = std::min(literals, rowBytes - at);
        codes.literal(diff + at, keep);
        codes.skip(literals - keep);
        changed = changed || keep > 0;
        at += keep;
        if (code >= 0x10) {
            const std::size_t zeros = code & 0x0F;
            if (zeros == 0) {
                break;
            }
            at += std::min(zeros, rowBytes - at);
        }
    }
    return 0;
}

} // namespace

int16_t readFax(void* window, const PageSource& source) {
    uint8_t head[12] = {};
    const int64_t got = source.readAt(0, head, sizeof head);
    if (got < 3 || head[0] != 'K' || head[1] != 'V') {
        return got < 2 || head[1] != 'V' ? rc::Unsupported : rc::BadFileStructure;
    }
    const uint8_t flags = head[2];
    if (flags & kNibbleMode) {
        showLoaderMessage("KVP-Nibble-Mode is not supported!");
        return rc::Refused;
    }
    int32_t width = 1728;
    int32_t height = 2303;
    int32_t xdpi = kFaxDefaultXdpi;
    int32_t ydpi = kFaxDefaultYdpi;
    std::size_t start = 3;
    if (flags & kExplicitHeader) {
        if (got < 12) {
            return rc::BadFileStructure;
        }
        start = 3 + 2 * static_cast<std::size_t>(head[3]);
        width = le::u16(head + 4);
        height = le::u16(head + 6);
        xdpi = le::u16(head + 8);
        ydpi = le::u16(head + 10);
    } else if (flags & kFineResolution) {
        width = 3296;
        height = 4696;
        xdpi = 400;
        ydpi = 400;
    }
    if (width > 32767) {
        return rc::PageTooLarge;
    }
    // The whole file is read into memory.
    std::vector<uint8_t> data;
    try {
        data.resize(static_cast<std::size_t>(source.size()));
    } catch (const std::bad_alloc&) {
        return rc::NoMemory;
    }
    if (source.readAt(0, data.data(), data.size()) != static_cast<int64_t>(data.size())) {
        return rc::ReadFailed;
    }

    const int16_t slot = createImage(window, width, height, xdpi, ydpi, nullptr, 6);
    if (slot < 0) {
        return slot;
    }
    ImageSlot& s = *usedSlot(slot);
    const std::size_t rowBytes = (static_cast<std::size_t>(s.Width) + 7) / 8;
    const uint8_t lastMask = s.Width % 8 ? static_cast<uint8_t>(0xFF00u >> (s.Width % 8)) : 0xFF;
    std::vector<uint8_t> diff(rowBytes);
    Codes codes(data, start);
    const bool doubled = hasDoubledRows(s);
    const int pageRows = doubled ? s.Height / 2 : s.Height;
    // The slot holds each row inverted (in the file a 1 bit is white), and
    // XOR commutes with the inversion: a slot row is the slot row before it
    // XOR the decoded bytes. The row before the first is white.
    const std::vector<uint8_t> whiteRow(rowBytes, 0);
    const uint8_t* before = whiteRow.data();
    int row = 0;
    int repeats = 0;
    for (int y = 0; y < pageRows; ++y) {
        bool changed = false;
        if (repeats > 0) {
            --repeats;
        } else {
            repeats = decodeRow(codes, diff.data(), rowBytes, changed);
        }
        uint8_t* out = slotRowFromTop(s, row++);
        if (changed) {
            for (std::size_t i = 0; i < rowBytes; ++i) {
                out[i] = before[i] ^ diff[i];
            }
            out[rowBytes - 1] &= lastMask;
        } else {
            std::memcpy(out, before, rowBytes);
        }
        if (doubled) {
            std::memcpy(slotRowFromTop(s, row++), out, rowBytes);
        }
        before = out;
    }
    s.RowsAppended = static_cast<uint16_t>(row);
    s.Type = 6;
    s.TypeAsCreated = 6;
    s.FileBytes = static_cast<uint32_t>(std::min<uint64_t>(source.size(), 0xFFFFFFFF));
    return slot;
}

} // namespace tvx::kvscan::load
