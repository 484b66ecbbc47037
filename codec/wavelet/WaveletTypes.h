// Result codes and fixed values of the wavelet layer coder. The coder answers
// 16-bit codes of its own; the layer writers turn any negative one into -100
// and the layer readers into -13, so these never reach a caller of pvcodec.
#pragma once

#include <cstdint>

namespace tvx::wavelet {

using Code = int16_t;

inline constexpr Code kOk = 0;

// Opening a bit stream: what is wrong with the arguments.
inline constexpr Code kStreamMissing = -1;
inline constexpr Code kBufferMissing = -2;
inline constexpr Code kBadMode = -3;
inline constexpr Code kBadCapacity = -4;
inline constexpr Code kBadBase = -5;
inline constexpr Code kBadValidCount = -6;
inline constexpr Code kBadStart = -7;

// Writing checks. -3 also answers a line range that does not continue the
// lines given before, and a state whose regions are missing.
inline constexpr Code kBadGeometry = -3;
inline constexpr Code kBadSampleType = -4;
inline constexpr Code kBadCodingType = -5;

// Stream codes.
inline constexpr Code kHeaderTooLarge = -7;
inline constexpr Code kMalformedHeader = -9;
inline constexpr Code kFlushFailed = -13;
inline constexpr Code kRefillFailed = -14;
inline constexpr Code kSeekImpossible = -15;
inline constexpr Code kUnsupportedVersion = -16;
inline constexpr Code kHeaderTruncated = -17;
inline constexpr Code kBadStateMagic = -23;
inline constexpr Code kStripNoData = -1000;
inline constexpr Code kStripEndMisplaced = -1001;
inline constexpr Code kSeekRefused = -1003;
inline constexpr Code kSeekWithBits = -1004;

inline constexpr uint32_t kStateMagic = 4625; // 0x1211
inline constexpr uint8_t kStreamVersion = 2;

// Words with a meaning of their own inside coded strips.
inline constexpr uint32_t kEndWord = 0xFFFFFFFFu;
inline constexpr uint32_t kFillWord = 0xFFFFFFFEu;
inline constexpr uint32_t kEscapeWord = 0xFFFFFF00u;

// Stream length that a writer never passes when the caller gives no limit.
inline constexpr int64_t kNoLimit = 0x6FFFFFFF;
inline constexpr uint32_t kMaxPrivateLength = 0x6FFFFFFE;
inline constexpr int32_t kDefaultResolution = 0x480000; // 72 dpi in 16.16

// The tree coder needs three levels at least (node 0's children must have
// children of their own); layers asked for fewer are coded with three, and
// streams that claim fewer, or more than the codec's properties allow, are
// refused.
inline constexpr int kMinLevels = 3;
inline constexpr int kMaxLevels = 10;

// Largest region priority shift: keeps every node offset and the smallest
// shift inside the bits the node state has for them.
inline constexpr int kMaxRegionShift = 8;

// Quality levels (QualityLevel): 60 is a fully coded strip.
inline constexpr int kFullQuality = 60;
inline constexpr int kNoQualityChunk = 1024;
inline constexpr int kUnprotected = 60;

// Working memory a stream may ask for at most; a header that needs more is
// not a layer this codec writes and is refused before anything is allocated.
inline constexpr int64_t kMaxWorkingBytes = int64_t{1} << 30;

} // namespace tvx::wavelet
