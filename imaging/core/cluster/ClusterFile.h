#pragma once
// CLUSTER.CDX: many page files packed into one file under their 8-digit
// numbers. Index blocks ("QBDX", 131,072 bytes, 32,757 numbers each) are
// chained by offset; file records ("IHDR", a 32-byte header and the file's
// bytes) follow them; everything starts on a 16-byte boundary. The file only
// grows: records and blocks are appended, index entries and next-block
// offsets are patched.

#include "imaging/core/files/OpenFile.h"

#include <cstdint>
#include <string>

namespace tvx::kvscan::cluster {

inline constexpr uint32_t kBlockBytes = 131072;
inline constexpr uint32_t kBlockReadBytes = 131068; // header and 32,759 entries
inline constexpr uint32_t kHeaderBytes = 32;
inline constexpr uint32_t kNumbersPerBlock = 32757;
inline constexpr uint32_t kEntriesRead = (kBlockReadBytes - kHeaderBytes) / 4;
inline constexpr uint32_t kRecordHeaderBytes = 32;

// The cluster file of a page path (<base>/AA/BB/CC/AABBCCDD.TIF ->
// <base>/CLUSTER.CDX) and the page-file number. 1 or -3.
int16_t ClusterPathOf(std::string& clusterPath, const char* pagePath, uint32_t& number);

// Finds a page file's record. On success `file` is the open cluster
// (shared reading, writers denied), `dataOffset` the offset of the page's
// first byte and `size` its length. 1, -3, -4, -7, -100, -103, -105, -200,
// -201, -503.
int16_t LocateInCluster(const char* pagePath, OpenFile& file, uint64_t& dataOffset, uint32_t& size);

// Reads the first 131,068 bytes of the index block at `offset`; 1, -103,
// -105, or -503 when it lacks "QBDX".
int16_t readIndexBlock(const OpenFile& file, uint64_t offset, uint8_t* block);

// Appends a zero-filled index block at the next 16-byte boundary; its
// offset, or -104, -105, -200, -201.
int64_t WriteClusterIndexBlock(OpenFile& cluster, uint32_t first, uint32_t last, uint32_t stamp);

// The tick count written into new blocks and records.
uint32_t tickCount();

} // namespace tvx::kvscan::cluster
