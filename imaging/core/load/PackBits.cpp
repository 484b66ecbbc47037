/*
 * Expands PackBits runs from a ByteWindow until one row is full. Runs that would pass the row's
 * end are cut, and the code 0x80 does nothing.
 */
#include "imaging/core/load/PackBits.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan::load {

void unpackBitsRow(ByteWindow& in, uint8_t* row, std::size_t rowBytes) {
    std::size_t done = 0;
    while (done < rowBytes) {
        const uint8_t c = in.next();
        if (c < 0x80) {
            const std::size_t n = c + 1u;
            const std::size_t keep = std::min(n, rowBytes - done);
            // All n bytes are taken even if fewer are kept, so the next code is read from the
            // right place.
            std::memcpy(row + done, in.take(n), keep);
            done += keep;
        } else if (c > 0x80) {
            const std::size_t n = 257u - c;
            const uint8_t value = in.next();
            const std::size_t keep = std::min(n, rowBytes - done);
            std::memset(row + done, value, keep);
            done += keep;
        }
    }
}

} // namespace tvx::kvscan::load
