#pragma once
// Reading and rewriting the extra-data block of a page file. The block is
// reached through the Software tag (305) of the second directory (or a
// later one). Readers fall back to CLUSTER.CDX; the writer holds the page
// file alone for the whole update and never touches a clustered page.

#include "imaging/core/cluster/PageSource.h"

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::extra {

// Reads the record of `kind` (or the whole block for kind F) from an open
// page into `out` (kBufferBytes). 1 (kind F: the block length), -7, -103,
// -105, -200, -501 (not a TIFF file), -503 (a looping directory chain),
// -506, -507.
int32_t ParseExtraData(const PageSource& page, uint8_t* out, char kind);

// Opens the page file (shared, cluster, exclusive) and parses it.
int32_t ReadExtraDataRecord(const char* pagePath, uint8_t* out, char kind);

// Stores one record of `kind`, or the whole block for kind F. 1, or -1,
// -3, -100, -103, -104, -105, -200, -501, -503, -506.
int16_t PutImageExtraData(const char* pagePath, const uint8_t* data, char kind, std::size_t length);

// The data of a record of `kind` as a new byte string (null on failure);
// the code goes to the last-result word.
char* GetExtraDataString(const char* pagePath, char kind);

// Stores `data` as kind `kind`; kind D is stored as 1, the COLD page kind
// and the text. -3 for an empty text.
int16_t PutExtraDataRecord(const char* pagePath, const uint8_t* data, std::size_t length, char kind,
                           int coldKind);

} // namespace tvx::kvscan::extra
