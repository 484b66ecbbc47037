#pragma once
// Scanning for outside capture clients: the polled acquisition state
// machine of the TWAIN exports, over the scanner layer (platform/twain).
// One connection exists per process; every call runs on the caller's
// thread and advances the acquisition by at most one step.

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::kvscan::twain {

// Capability numbers used here and by the viewer's value lists.
namespace cap {
inline constexpr uint16_t XferCount = 0x0001;
inline constexpr uint16_t Compression = 0x0100;
inline constexpr uint16_t PixelType = 0x0101;
inline constexpr uint16_t Units = 0x0102;
inline constexpr uint16_t XferMech = 0x0103;
inline constexpr uint16_t FeederEnabled = 0x1002;
inline constexpr uint16_t FeederLoaded = 0x1003;
inline constexpr uint16_t Brightness = 0x1101;
inline constexpr uint16_t Contrast = 0x1103;
inline constexpr uint16_t PhysicalWidth = 0x1111;
inline constexpr uint16_t PhysicalHeight = 0x1112;
inline constexpr uint16_t XNativeResolution = 0x1116;
inline constexpr uint16_t YNativeResolution = 0x1117;
inline constexpr uint16_t XResolution = 0x1118;
inline constexpr uint16_t YResolution = 0x1119;
inline constexpr uint16_t PixelFlavor = 0x111F;
inline constexpr uint16_t Threshold = 0x1123;
inline constexpr uint16_t BitDepth = 0x112B;
} // namespace cap

inline constexpr int16_t kBusySelecting = -701;
inline constexpr int16_t kBusyStep = -702;
inline constexpr int16_t kManagerFailed = -711;
inline constexpr int16_t kSourceFailed = -712;
inline constexpr int32_t kCapRefused = -32000;
inline constexpr int32_t kCapNotSettable = -65536;
inline constexpr int kStreamHeaderBytes = 32;
inline constexpr int kWindowInfoBytes = 42;

int16_t enter(uint32_t connection);
int16_t leave();
int16_t selectSource();
int16_t selectSourceSense();
int32_t getCap(uint32_t capability);
int32_t setCap(uint32_t capability, uint32_t value);
int16_t scan(uint8_t flags);
int16_t stop();
int16_t getWindow(uint8_t* info);
int16_t readImageData(uint32_t maximum, uint8_t* buffer);
uint16_t dataSize();

// The capability query: mode 5 the current value; mode 4 every value the
// source allows (the viewer's value lists). Busy codes, -3 for another
// mode, 0 when no source could be opened, as a one-item list for mode 5.
struct CapabilityAnswer {
    int32_t code = 0;                           // the value (mode 5) or a failure code
    std::optional<std::vector<int32_t>> values; // mode 4
};
CapabilityAnswer queryCapability(uint16_t capability, int mode);

} // namespace tvx::kvscan::twain
