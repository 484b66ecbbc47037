/*
 * Hands out one object, made at first use and kept for the run.
 */
#include "services/state/ProgramState.h"

namespace tvx::services {

ProgramState& programState() {
    static ProgramState state;
    return state;
}

} // namespace tvx::services
