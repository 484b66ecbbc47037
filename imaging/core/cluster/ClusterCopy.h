#pragma once
// Adding a page file to its folder's cluster, and copying a stored page
// file (or its record in the cluster) out to a file of its own.

#include <cstdint>

namespace tvx::kvscan::cluster {

// Appends the page file to CLUSTER.CDX in `directory` (created when
// missing). 1, -1 when its number is stored already, -3 for a name that
// carries no page number or a directory name over 100 bytes, or the code of
// the file operation that failed.
int16_t appendPageFile(const char* directory, const char* filePath);
// Copies a page file, or its record in the cluster, to a new file; a copy
// that fails half-way is deleted. 1, -3, or the code of what failed.
int16_t extractPageFile(const char* storedPath, const char* targetPath);

} // namespace tvx::kvscan::cluster
