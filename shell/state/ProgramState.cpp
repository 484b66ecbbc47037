/*
 * Holds the one program state, created at the first call and shared by reference.
 */
#include "shell/state/ProgramState.h"

namespace tvx::shell {

ProgramState& programState() {
    static ProgramState state;
    return state;
}

} // namespace tvx::shell
