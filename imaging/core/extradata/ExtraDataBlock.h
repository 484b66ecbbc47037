#pragma once
// The extra-data block of a page file, as bytes: an identification text
// containing "_KV" and its NUL, a version byte, then (version 1 or 2) a
// packed index record, or (version 3) records {u16 length, u16 0, u8 kind,
// u8 encoding, body} ended by four zero bytes. These functions read and
// build blocks in memory; every length in a block is checked against the
// block's size.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::extra {

// A block's length is kept in 16 bits, and so is every record's.
inline constexpr std::size_t kMaxBlockBytes = 65535;
// Buffers that take a block or a decoded record.
inline constexpr std::size_t kBufferBytes = 65536;
inline constexpr std::size_t kRecordHeaderBytes = 6;

inline constexpr char kIndex = 'I';
inline constexpr char kAnnotations = 'A';
inline constexpr char kCells = 'C';
inline constexpr char kCold = 'D';
inline constexpr char kOcr = 'O';
inline constexpr char kWholeBlock = 'F';

// The position of the identification's NUL (within the first 256 bytes),
// or -1 when there is none or the identification lacks "_KV".
int identificationEnd(const uint8_t* block, std::size_t size);

// Finds the first record of `kind` and decodes it into `out` (kBufferBytes)
// as {u16 data length + 6, u16 0, u8 kind, u8 1} and the data; a version 1
// or 2 block asked for kind I gives the whole block as the data. 1, -7 (no
// identification, no record of the kind), -506 (bad version, record or
// encoding), -507 (run-length data of the wrong length).
int16_t decodeRecord(const uint8_t* block, std::size_t size, char kind, uint8_t* out);

// Builds the block that replaces `old` (`oldSize` bytes) when a record of
// `kind` with `data` is stored: the identification (of the new data for
// kind I, else of the old block), version 3, the old records of other kinds
// in order (a version 1 or 2 block becomes an I record unless kind is I),
// the new record and four zero bytes. `out` holds kBufferBytes. The block
// length, or -1 (old block without a valid identification), -3 (kind I data
// without a valid identification), -506 (a damaged old record, or a block
// that would outgrow 65,535 bytes; nothing is built then).
int32_t buildBlock(const uint8_t* old, std::size_t oldSize, const uint8_t* data, std::size_t length,
                   char kind, uint8_t* out);

} // namespace tvx::kvscan::extra
