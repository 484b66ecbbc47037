// The compression side's property table: defaults, checks and read-only ids.
#pragma once

#include <cstdint>

namespace pvc {

inline constexpr int kPropCount = 35;
inline constexpr int32_t kUnset = -1;

struct CompressProps {
    int32_t value[kPropCount];
    bool set[kPropCount];

    void reset();
    int32_t operator[](int id) const { return value[id]; }
    bool isSet(int id) const { return set[id]; }
    void put(int id, int32_t v) {
        value[id] = v;
        set[id] = true;
    }
};

bool compressPropDefined(int id);
bool compressPropReadOnly(int id);
// 0 when `v` may be stored for `id`, else -2 or -3.
int compressPropCheck(int id, int32_t v);

} // namespace pvc
