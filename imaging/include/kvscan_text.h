#pragma once
// kvscan: text utilities for clients that handle the OCR and COLD text of
// archive pages (part of the exported function set; included by kvscan.h).
// Texts are byte strings in code page 1252.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Word list for full-text indexing: the distinct words of `text` (letters
// folded to lower case, words of 3 to 31 characters or all digits, stop
// words left out), each followed by one space and NUL-terminated in `out`
// (`outSize` bytes); `counts` (8,192 entries) gets each word's count by its
// place in the list. `stopWords` holds `stopWordCount` entries of 16 UTF-16
// characters, blank-padded. Answers the list's length.
KVSCAN_API int32_t ParseANSI(const char* text, uint32_t length, char* out, uint32_t outSize,
                             const uint16_t* stopWords, uint16_t stopWordCount, uint16_t* counts);
// Index of the first match of the NUL-terminated `needle` in
// buffer[start..end] (end inclusive), "a"-"z" matching "A"-"Z"; -1 when
// none, for an empty needle or one longer than 128 bytes.
KVSCAN_API int32_t HugeSearch(const char* buffer, uint32_t start, uint32_t end, const char* needle);
// Adds a 64-byte filter rule to the process-wide rule table (created with
// room for `capacity` rules on first use; capacity 0 releases it). 1.
KVSCAN_API int16_t FilterTextInit(const void* rule, uint16_t capacity);
// Applies the first `ruleCount` rules to `text` and writes the filtered
// text into `work` (length bytes plus the longest pattern); the bytes
// written, 0 without rules or text.
KVSCAN_API int16_t FilterText(const char* text, uint16_t length, char* work, uint16_t ruleCount);
// The same on a NUL-terminated text (`nonZero` must not be 0); the result,
// at most 32,000 bytes and not NUL-terminated, goes to `out`. The number of
// characters of the filtered text.
KVSCAN_API int16_t FilterTextFE(const char* text, uint16_t nonZero, char* out, uint16_t ruleCount);
// Length of a byte string in bytes.
KVSCAN_API uint32_t KVGetStringLen(const char* bstr);
// A new memory handle holding `length` bytes and a NUL; 0 for a negative
// length or when memory runs out.
KVSCAN_API uint32_t String2Handle(const char* bytes, int16_t length);
// A byte string of the handle's bytes up to the first NUL; the handle is
// freed in every case. Null for a number that is not a live handle.
KVSCAN_API char* Handle2String(uint32_t handle);
// The byte at `address`, or 65535 unless it lies inside memory the library
// handed out (handles, locked pixel rows).
KVSCAN_API uint16_t Peek(const void* address);

// Memory handles the library hands out (String2Handle, a scanned page's
// bitmap): the address of the handle's bytes, or null for a number that is
// not a live handle; its size in bytes (0 likewise); and freeing it (1, or
// -3 for a number that is not a live handle).
KVSCAN_API void* KVLockHandle(uint32_t handle);
KVSCAN_API uint32_t KVHandleSize(uint32_t handle);
KVSCAN_API int16_t KVFreeHandle(uint32_t handle);

#ifdef __cplusplus
}
#endif
