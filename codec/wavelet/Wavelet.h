// The wavelet layer coder: the foreground, background and thumbnail layers of
// a layered page are each one wavelet stream (chunk header, then coded strips).
// The layer writers drive Wavelet_EncodeInit / Wavelet_Encode, the layer
// readers Wavelet_DecodeReset / Wavelet_DecodeOpen / Wavelet_DecodeInit /
// Wavelet_Decode. The coder allocates nothing: the init calls report the sizes
// of its working regions in the WaveletState, the caller obtains the memory
// (through its allocate callback) and hands it over with attachWorkingBlock.
//
// Writing:
//   WaveletState st{}; st.magic = kStateMagic;
//   Wavelet_EncodeInit(&img, &enc, &st);
//   block = alloc(tvx::wavelet::workingBlockSize(st));
//   tvx::wavelet::attachWorkingBlock(st, block);
//   enc.flags = kWaveletFirstCall | kWaveletLastCall; Wavelet_Encode(&img, &enc, &st);
// Reading:
//   Wavelet_DecodeReset(&st);                         // header region only
//   attachWorkingBlock(st, alloc(workingBlockSize(st)));
//   Wavelet_DecodeOpen(&info, &dec, &st);
//   Wavelet_DecodeInit(&img, &dec, &st);              // the other regions
//   attachWorkingBlock(st, alloc(workingBlockSize(st)));
//   Wavelet_Decode(&img, &dec, &st);                  // once or in line runs
// Every call answers 0 or a negative code of WaveletTypes.h.
#pragma once

#include "codec/wavelet/WaveletTypes.h"

#include <cstddef>
#include <cstdint>

// Sample layout of a WaveletImage.
inline constexpr int kWaveletGrey = 0;       // one byte per pixel
inline constexpr int kWaveletThreeByte = 16; // three bytes per pixel

// Coding types: 1 grey, 4 three plain components (the codec writes these two);
// 2 and 6 are reversible colour forms a reader turns back to R, G, B.
inline constexpr int kWaveletCodingGrey = 1;
inline constexpr int kWaveletCodingPlain3 = 4;

// Call flags of Wavelet_Encode and Wavelet_Decode.
inline constexpr uint32_t kWaveletFirstCall = 1;
inline constexpr uint32_t kWaveletLastCall = 2;

// Bit 0 of the GE flags: the layer is coded strip by strip (baseline order).
inline constexpr uint8_t kWaveletStripMode = 1;

struct WaveletImage {
    int32_t height = 0;
    int32_t width = 0;
    uint8_t* samples = nullptr; // line y starts at samples + y * stride
    int64_t stride = 0;
    int32_t sampleType = kWaveletGrey;
    int32_t resolutionX = 0; // written to DP
    int32_t resolutionY = 0;
    int32_t maxValue = 255; // written to MV when non-zero
};

// A rectangle of the transformed layer whose coefficients are coded with
// priority; a coefficient at (column, row) is inside when
// x <= column <= x + width and y <= row <= y + height.
struct WaveletRegion {
    uint32_t x = 0;
    uint32_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Hands the buffered bytes over; non-zero means failure. After it returns the
// coder takes the buffer address again from WaveletEncodeParams::output.
using WaveletFlushFn = int (*)(void* user, const uint8_t* bytes, int64_t count);
// Moves the caller's write position to an absolute stream offset; non-zero
// means it cannot.
using WaveletSeekFn = int (*)(void* user, int64_t position);

struct WaveletEncodeParams {
    int32_t firstLine = 0;
    int32_t endLine = 0;
    uint32_t flags = 0;
    uint8_t* output = nullptr; // working and output buffer
    int64_t outputCapacity = 0;
    WaveletFlushFn flush = nullptr; // none: the whole stream stays in output
    WaveletSeekFn seek = nullptr;
    void* callbackUser = nullptr;
    int64_t byteBudget = 0;    // limit of the whole stream; 0 none
    int64_t bytesWritten = 0;  // out: grows by what each call wrote
    int32_t qualityFloor = 42; // QualityLevel always coded, 1 to 60
    int32_t levels = 7;        // 3 to 10; fewer are raised to 3, more lowered to 10
    bool stripMode = false;
    int32_t codingType = kWaveletCodingGrey;
    int32_t regionCount = 0;
    int32_t regionShift = 0;
    const WaveletRegion* regions = nullptr;
    const uint8_t* privateData = nullptr;
    int64_t privateLength = 0;
    int32_t quality = 0; // out: lowest QualityLevel reached by a strip
};

struct WaveletDecodeParams {
    int32_t firstLine = 0;
    int32_t endLine = 0;
    uint32_t flags = 0;
    const uint8_t* stream = nullptr; // the whole layer stream
    int64_t streamSize = 0;
    int64_t byteBudget = 0;         // 0: none
    int32_t highestQuality = 60;    // pass limit of the coefficient decoder
    int32_t quality = 0;            // out: lowest quality reached by a strip
    uint8_t* privateData = nullptr; // optional: receives the PR chunks
    int64_t privateCapacity = 0;
    bool privateComplete = false; // out: privateData holds all of it
    int32_t stripFailure = 0;     // out: -1000/-1001 when a strip ended the
                                  // coefficient decoding early (not an error)
};

struct WaveletStreamInfo {
    int32_t height = 0;
    int32_t width = 0;
    int64_t totalLength = 0; // header plus the strip table's sum, 0 without ST
    int32_t quality = 0;     // QU, 1024 without it
    int32_t version = 0;
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    int32_t codingType = 0;
    int32_t flags = 0;
    int32_t levels = 0;
    int32_t protectionLevel = 0; // PW, 60 without it
    int32_t maxValue = 0;        // MV, 255 without it
    int64_t privateLength = 0;
};

inline constexpr int kWaveletRegions = 5;

struct WaveletState {
    int64_t regionSize[kWaveletRegions] = {};
    void* region[kWaveletRegions] = {};
    uint32_t magic = 0; // kStateMagic; the coder refuses a state without it
};

tvx::wavelet::Code Wavelet_EncodeInit(const WaveletImage* image, const WaveletEncodeParams* params,
                                      WaveletState* state);
tvx::wavelet::Code Wavelet_Encode(const WaveletImage* image, WaveletEncodeParams* params,
                                  WaveletState* state);
tvx::wavelet::Code Wavelet_DecodeReset(WaveletState* state);
tvx::wavelet::Code Wavelet_DecodeOpen(WaveletStreamInfo* info, WaveletDecodeParams* params,
                                      WaveletState* state);
tvx::wavelet::Code Wavelet_DecodeInit(const WaveletImage* image, const WaveletDecodeParams* params,
                                      WaveletState* state);
tvx::wavelet::Code Wavelet_Decode(WaveletImage* image, WaveletDecodeParams* params,
                                  WaveletState* state);

namespace tvx::wavelet {

// Bytes of one block that holds every region whose size is set and whose
// address is not yet attached (each region 16-byte aligned inside it).
int64_t workingBlockSize(const WaveletState& state);
// Cuts `block` (at least workingBlockSize bytes, 16-byte aligned) into those
// regions in the coder's order.
void attachWorkingBlock(WaveletState& state, void* block);
// Whether every region has its memory (Wavelet_Encode and Wavelet_Decode
// refuse a state that does not).
bool allRegionsAttached(const WaveletState& state);

} // namespace tvx::wavelet
