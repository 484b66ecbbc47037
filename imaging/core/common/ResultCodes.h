#pragma once
// Result codes of the imaging core: 1 for success, a negative code for a
// failure. The numbers are part of the exported interface; callers compare
// against them, so they never change.

#include <cstdint>

namespace tvx::kvscan::rc {

inline constexpr int16_t Ok = 1;
inline constexpr int16_t Refused = -1; // nothing to do, invalid target block, number stored already
inline constexpr int16_t NoThumbnail = -2; // no thumbnail slot, or the slot is being written
inline constexpr int16_t BadArgument = -3;
inline constexpr int16_t BadRecord = -4; // missing or bad part of a record
inline constexpr int16_t NotSet = -6;
inline constexpr int16_t NotFound = -7;
inline constexpr int16_t AlreadyWriting = -9;
inline constexpr int16_t NoFreeSlot = -10;
inline constexpr int16_t BadSlot = -11;
inline constexpr int16_t DepthMismatch = -40;
inline constexpr int16_t OpenFailed = -100;
inline constexpr int16_t CreateFailed = -101;
inline constexpr int16_t CloseFailed = -102;
inline constexpr int16_t ReadFailed = -103;
inline constexpr int16_t WriteFailed = -104;
inline constexpr int16_t SeekFailed = -105;
inline constexpr int16_t NoMemory = -200;
inline constexpr int16_t LockFailed = -201;
inline constexpr int16_t FreeFailed = -202;
inline constexpr int16_t SlotReadFailed = -220;
inline constexpr int16_t SlotWriteFailed = -221;
inline constexpr int16_t Unsupported = -501;
inline constexpr int16_t BadFileStructure = -503;
inline constexpr int16_t PageTooLarge = -505;
inline constexpr int16_t BadExtraData = -506;
inline constexpr int16_t RunLengthMismatch = -507;
inline constexpr int16_t ValueTooLarge = -508;

} // namespace tvx::kvscan::rc
