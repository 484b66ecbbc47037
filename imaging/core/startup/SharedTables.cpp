#include "imaging/core/startup/SharedTables.h"

#include "imaging/core/display/DisplayTables.h"
#include "imaging/core/memory/GlobalMemory.h"

#include <array>

namespace tvx::kvscan {

namespace {
bool g_built = false;
GlobalHandle g_workArea = nullptr;
std::array<uint8_t, kScratchBytes> g_scratch{};
std::array<uint8_t, 256> g_bitReversal{};
std::array<uint8_t, 256> g_whiteRun{};

void fillTables() {
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b) {
            if (i & (1 << b)) {
                r = static_cast<uint8_t>(r | (0x80 >> b));
            }
        }
        g_bitReversal[static_cast<std::size_t>(i)] = r;
        bool run = (i & 0x0F) == 0 || (i & 0x1E) == 0 || (i & 0x3C) == 0 || (i & 0x78) == 0;
        g_whiteRun[static_cast<std::size_t>(i)] = run ? 1 : 0;
    }
}

std::size_t tablePageOffset() {
    return kRowBufferBytes; // 65,536 is a multiple of 4,096 already
}

// Built by the first call into the library as well as by the start-up
// object below, so a static link that drops this file's initializer still
// finds its tables.
struct ModuleStartup {
    ModuleStartup() { BuildSharedTables(); }
    ~ModuleStartup() { FreeSharedTables(); }
};
ModuleStartup g_startup;
} // namespace

void buildCoderRunTables(); // CoderStartup.cpp

int BuildSharedTables() {
    if (g_built) {
        return 1;
    }
    g_built = true;
    fillTables();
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

const uint8_t* bitReversalTable() {
    BuildSharedTables();
    return g_bitReversal.data();
}

const uint8_t* whiteRunTable() {
    BuildSharedTables();
    return g_whiteRun.data();
}

} // namespace tvx::kvscan
