#pragma once
// Decoding one barcode from the widths of its elements along a line: bar,
// space, bar ... beginning with the first bar, the white before it given
// as the quiet zone.

#include <cstdint>
#include <vector>

namespace tvx::kvscan::barcode {

enum class Symbology { Code39 = 1, Interleaved2of5 = 2, Codabar = 3, Code128 = 4 };

struct ElementRead {
    // Symbol values, start and stop included: Code 39 and Codabar table
    // indices, Interleaved 2 of 5 digits (start and stop as -1), Code 128
    // symbol values.
    std::vector<int> values;
    int elements = 0; // elements used from the first bar
};

// Reads a whole symbol (start, characters, stop, quiet zones on both
// sides). `widths` runs to the end of the line; the element after the last
// one, when present, is the white behind the symbol.
bool readElements(Symbology symbology, const int* widths, int count, int quietBefore,
                  ElementRead& out);

} // namespace tvx::kvscan::barcode
