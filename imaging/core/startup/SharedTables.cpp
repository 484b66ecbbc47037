#include "imaging/core/startup/SharedTables.h"

#include "imaging/core/memory/GlobalMemory.h"

#include <array>
#include <bit>

namespace tvx::kvscan {

namespace {
bool g_built = false;
GlobalHandle g_workArea = nullptr;
std::array<uint8_t, kScratchBytes> g_scratch{};
std::array<uint8_t, 256> g_bitReversal{};
std::array<uint8_t, 256> g_whiteRun{};

// The tables stay readable even when the work area could not be had, so
// the scaler's arithmetic never depends on the allocation.
std::array<std::array<uint8_t, 256>, 9> g_pixelCount{};
std::array<uint8_t, 65 * 65 + 65> g_grayLevel{};

uint8_t levelOf(int n, int black)
{
    int l = 255 - (255 * black / n);
    if (l == 255) {
        return 0;
    }
    if (l < 127) {
        return 3;
    }
    if (l < 159) {
        return 2;
    }
    return 1;
}

void fillTables()
{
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
    for (int k = 0; k < 9; ++k) {
        int bits = k == 8 ? 8 : k + 1;
        for (int b = 0; b < 256; ++b) {
            unsigned top = static_cast<unsigned>(b) >> (8 - bits);
            g_pixelCount[static_cast<std::size_t>(k)][static_cast<std::size_t>(b)] =
                static_cast<uint8_t>(std::popcount(top));
        }
    }
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 8; ++b) {
            int n = a * b;
            for (int i = 0; i <= n; ++i) {
                g_grayLevel[static_cast<std::size_t>(65 * n + i)] = levelOf(n, i);
            }
        }
    }
}

std::size_t tablePageOffset()
{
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

void buildCoderRunTables(); // G4RunTables.cpp

int BuildSharedTables()
{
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
    uint8_t* page = globalLock(g_workArea) + tablePageOffset();
    for (int k = 0; k < 9; ++k) {
        for (int b = 0; b < 256; ++b) {
            page[256 * k + b] = g_pixelCount[static_cast<std::size_t>(k)][static_cast<std::size_t>(b)];
        }
    }
    for (std::size_t i = 0; i < g_grayLevel.size(); ++i) {
        page[kGrayLevelOffset + i] = g_grayLevel[i];
    }
    return 1;
}

void FreeSharedTables()
{
    globalFree(g_workArea);
    g_workArea = nullptr;
    g_built = false;
}

uint8_t* scratchArea()
{
    return g_scratch.data();
}

uint8_t* workArea()
{
    BuildSharedTables();
    return globalLock(g_workArea);
}

uint8_t* workAreaTablePage()
{
    uint8_t* w = workArea();
    return w == nullptr ? nullptr : w + tablePageOffset();
}

const uint8_t* bitReversalTable()
{
    BuildSharedTables();
    return g_bitReversal.data();
}

const uint8_t* whiteRunTable()
{
    BuildSharedTables();
    return g_whiteRun.data();
}

const uint8_t* pixelCountTable(int k)
{
    BuildSharedTables();
    return g_pixelCount[static_cast<std::size_t>(k)].data();
}

uint8_t grayLevel(int n, int black)
{
    BuildSharedTables();
    return g_grayLevel[static_cast<std::size_t>(65 * n + black)];
}

} // namespace tvx::kvscan
