/*
 * Assembles an annotation block as a byte string: entry() calls are chained to collect records,
 * and bytes() puts the block header with total size and count in front of them.
 */
#pragma once
// Builds annotation blocks for tests, entry by entry.

#include "imaging/core/tests/StringBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::kvscan::test {

class AnnotationBuilder {
  public:
    AnnotationBuilder& entry(uint16_t kind, int16_t l, int16_t t, int16_t r, int16_t b,
                             const std::string& data = {}) {
        std::string e(12, '\0');
        // The size includes the 12-byte entry header, so 6 bytes of data give 18. It has 16 bits,
        // which limits data to 65523 bytes.
        put(e, 0, static_cast<uint16_t>(12 + data.size()));
        put(e, 2, kind);
        put(e, 4, static_cast<uint16_t>(l));
        put(e, 6, static_cast<uint16_t>(t));
        put(e, 8, static_cast<uint16_t>(r));
        put(e, 10, static_cast<uint16_t>(b));
        entries_ += e + data;
        ++count_;
        return *this;
    }
    std::string bytes() const {
        std::string h(10, '\0');
        // Computed on each call, so more entries may follow; the total, header included, must also
        // fit 16 bits.
        put(h, 0, static_cast<uint16_t>(10 + entries_.size()));
        h.replace(2, 4, "ANNO");
        h[6] = 1;
        put(h, 8, count_);
        return h + entries_;
    }
    static std::string points(const std::vector<int16_t>& xy) {
        std::string s(2 * xy.size(), '\0');
        for (std::size_t i = 0; i < xy.size(); ++i) {
            put(s, 2 * i, static_cast<uint16_t>(xy[i]));
        }
        return s;
    }
    static void put(std::string& s, std::size_t at, uint16_t v) { put16(s, at, v); }
    static int16_t get(const std::string& s, std::size_t at) {
        return static_cast<int16_t>(get16(s, at));
    }

  private:
    std::string entries_;
    uint16_t count_ = 0;
};

} // namespace tvx::kvscan::test
