// The parsed or planned form of one layered page: what the directory block
// says about the page and each of its layers.
#pragma once

#include <cstdint>

namespace pvc {

struct LayerRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t scheme = 0; // 0: the layer is not planned / not in the page
    uint16_t photometric = 0;
    uint32_t offset = 0;
    uint16_t samples = 0;
    uint32_t bytes = 0; // 0: absent
};

inline constexpr uint16_t kPageCountUnknown = 65535;
inline constexpr int kMaxNameBytes = 256;

struct PageDescriptor {
    uint16_t pageIndex = 0;
    uint16_t pageCount = 1;
    uint32_t xResNum = 0, xResDen = 1, yResNum = 0, yResDen = 1;
    uint16_t orientation = 1; // TIFF Orientation value
    char documentName[kMaxNameBytes + 1] = {};
    char description[kMaxNameBytes + 1] = {};
    LayerRecord mask, thumb, fore, back;
    uint16_t textScheme = 0;
    uint32_t textOffset = 0;
    uint32_t textBytes = 0;
    bool hasText = false;
};

// The orientation state of a decoded page: -1 as stored, 0 a quarter turn,
// 1 a half turn, 2 three quarter turns.
inline int orientationStateFromTag(uint32_t tag) {
    switch (tag) {
    case 6:
        return 0;
    case 3:
        return 1;
    case 8:
        return 2;
    default:
        return -1;
    }
}
inline uint16_t orientationTagFromState(int state) {
    switch (state) {
    case 0:
        return 6;
    case 1:
        return 3;
    case 2:
        return 8;
    default:
        return 1;
    }
}

} // namespace pvc
