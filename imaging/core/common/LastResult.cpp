/*
 * Keeps one result code for the whole process, starting at Ok; reading does not reset it.
 */
#include "imaging/core/common/LastResult.h"

#include "imaging/core/common/ResultCodes.h"

namespace tvx::kvscan {

namespace {
int16_t g_lastResult = rc::Ok;
}

int16_t lastResult() {
    return g_lastResult;
}

void setLastResult(int16_t code) {
    g_lastResult = code;
}

} // namespace tvx::kvscan
