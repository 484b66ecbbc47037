/*
 * Packs repeated bytes into short runs and expands them again. The encoder walks the input run by
 * run and relies on the caller for the size of `out`, while the decoder checks its reads against
 * the code length and its writes against the wanted length. Neither keeps state between calls.
 */
#include "imaging/core/extradata/RunLength.h"

#include <cstring>

namespace tvx::kvscan {

namespace {
constexpr std::size_t kMaxInput = 32760;
constexpr std::size_t kMaxRun = 255;

uint8_t runPrefix(uint8_t value) {
    switch (value) {
    case 0x00:
        return 0xC0;
    case 0x20:
        return 0xD0;
    case 0x30:
        return 0xE0;
    default:
        return 0xF0;
    }
}
} // namespace

std::size_t RleEncode(const uint8_t* in, std::size_t length, uint8_t* out) {
    if (length == 0 || length >= kMaxInput) {
        return 0;
    }
    std::size_t o = 0;
    std::size_t i = 0;
    while (i < length) {
        uint8_t v = in[i];
        std::size_t run = 1;
        // The cap lets a run's length fit in one byte: 600 equal bytes become runs of 255, 255 and
        // 90.
        while (i + run < length && in[i + run] == v && run < kMaxRun) {
            ++run;
        }
        if (run >= 2) {
            uint8_t prefix = runPrefix(v);
            // Five blanks become 0xD5. Sixteen no longer fit the nibble, so they become 0xD0 0x10,
            // the zero nibble announcing a length byte.
            if (run <= 15) {
                out[o++] = static_cast<uint8_t>(prefix + run);
            } else {
                out[o++] = prefix;
                out[o++] = static_cast<uint8_t>(run);
            }
            if (prefix == 0xF0) {
                out[o++] = v;
            }
        } else if (v < 0xC0) {
            out[o++] = v;
        } else {
            // A lone 0xC5 would read back as the start of a run, so it is stored as a run of one,
            // 0xF1 0xC5.
            out[o++] = 0xF1;
            out[o++] = v;
        }
        i += run;
    }
    return o;
}

std::size_t RleDecode(const uint8_t* code, std::size_t codeLength, uint8_t* out,
                      std::size_t length) {
    std::size_t o = 0;
    std::size_t i = 0;
    while (o < length) {
        if (i >= codeLength) {
            return 0;
        }
        uint8_t c = code[i++];
        if (c < 0xC0) {
            out[o++] = c;
            continue;
        }
        std::size_t n = c & 0x0F;
        if (n == 0) {
            if (i >= codeLength) {
                return 0;
            }
            n = code[i++];
        }
        uint8_t value;
        switch (c & 0xF0) {
        case 0xC0:
            value = 0x00;
            break;
        case 0xD0:
            value = 0x20;
            break;
        case 0xE0:
            value = 0x30;
            break;
        default:
            if (i >= codeLength) {
                return 0;
            }
            value = code[i++];
            break;
        }
        // Compared with the room left before anything is written, so a damaged run cannot pass the
        // end of `out`.
        if (n > length - o) {
            return 0;
        }
        std::memset(out + o, value, n);
        o += n;
    }
    return length;
}

} // namespace tvx::kvscan
