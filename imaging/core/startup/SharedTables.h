#pragma once
// What the library sets up once when it starts and keeps until it ends: the
// scratch area, the work area with the pixel-count and gray-level tables of
// the display scaler, and the coders it binds (the Group 4 run tables, the
// JPEG writer of page files, the layered codec). A static object builds them
// when the library is loaded; kvscan_core's link options keep that object in
// every program that links the core statically.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

inline constexpr std::size_t kScratchBytes = 32776;
inline constexpr std::size_t kWorkAreaBytes = 196608;
inline constexpr std::size_t kRowBufferBytes = 65536;      // row and output buffer at offset 0
inline constexpr std::size_t kScalerSecondRegion = 131072; // display scaler's second buffer

// Runs once; later calls return 1. Returns 0 when the work area cannot be
// had (the library then runs without it).
int BuildSharedTables();
void FreeSharedTables();

// Short-lived work of one operation; no data is kept in it between calls.
uint8_t* scratchArea();
// The work area (built on first use); null when it could not be allocated.
uint8_t* workArea();
// Start of the table page inside the work area (first 4,096 boundary at or
// after byte 65,536); null without a work area.
uint8_t* workAreaTablePage();
} // namespace tvx::kvscan
