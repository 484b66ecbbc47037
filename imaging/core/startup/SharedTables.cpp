#include "imaging/core/startup/SharedTables.h"

#include "imaging/core/display/DisplayTables.h"
#include "imaging/core/memory/GlobalMemory.h"

#include <array>

namespace tvx::kvscan {

namespace {
bool g_built = false;
GlobalHandle g_workArea = nullptr;
std::array<uint8_t, kScratchBytes> g_scratch{};

std::size_t tablePageOffset() {
    return kRowBufferBytes; // 65,536 is a multiple of 4,096 already
}

// Built when the library is loaded. A static link would leave this file out
// (nothing below the start-up calls into it), so kvscan_core asks the linker
// for the anchor below, which brings the file and its initializer in.
struct ModuleStartup {
    ModuleStartup() { BuildSharedTables(); }
    ~ModuleStartup() { FreeSharedTables(); }
};
ModuleStartup g_startup;
} // namespace

void buildCoderRunTables(); // CoderStartup.cpp

extern "C" void tvx_kvscan_startup_anchor() {}

int BuildSharedTables() {
    if (g_built) {
        return 1;
    }
    g_built = true;
    buildCoderRunTables();
    g_workArea = globalAlloc(kWorkAreaBytes);
    if (g_workArea == nullptr) {
        return 0;
    }
    writeDisplayTables(globalLock(g_workArea) + tablePageOffset());
    return 1;
}

void FreeSharedTables() {
    globalFree(g_workArea);
    g_workArea = nullptr;
    g_built = false;
}

uint8_t* scratchArea() {
    return g_scratch.data();
}

uint8_t* workArea() {
    BuildSharedTables();
    return globalLock(g_workArea);
}

uint8_t* workAreaTablePage() {
    uint8_t* w = workArea();
    return w == nullptr ? nullptr : w + tablePageOffset();
}

} // namespace tvx::kvscan
