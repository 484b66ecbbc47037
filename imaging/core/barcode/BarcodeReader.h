#pragma once
// Reading one-dimensional barcodes from an image slot.

#include "imaging/core/barcode/ElementDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::kvscan::barcode {

inline constexpr int kRequestBytes = 414;
inline constexpr int kResultBytes = 82;
inline constexpr int kMaxResults = 5;
inline constexpr int kMaxTextChars = 75;

inline constexpr uint16_t kVerifyCheck = 0x20;
inline constexpr uint16_t kVerticalWhitening = 0x40;
inline constexpr uint16_t kRotatedPass = 0x80;

struct BarcodeFound {
    std::string text;     // without start and stop; "?" for unreadable characters
    bool certain = false; // read on two lines at least and its check passed
    int left = 0;         // pixel columns and rows of the working image
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A bilevel page, rows top first, 1 = black, `stride` bytes a row.
struct BilevelImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bits;
    int rowStep = 1; // stored rows per scanned row (2 when rows are doubled)
    int dpi = 200;   // the page's resolution across the rows
};

// One pass over an image: up to `wanted` codes, top to bottom, those on
// one text line left to right.
std::vector<BarcodeFound> scanImage(const BilevelImage& image, uint16_t flags, int wanted);

// KVImage2Barcode: fills the 414-byte request; the number found, negative
// when any of them is not certain; -11, -201, or the code of the bilevel
// copy of a colour slot.
int16_t readBarcodes(int slot, uint8_t* request);

} // namespace tvx::kvscan::barcode
