#pragma once
// kvlang32: the interface texts of the retrieval program in nine languages.
//
// The table has 1,960 rows (one per text number) by 9 language columns,
// stored row by row: index = row * 9 + column. Column = language number - 1:
// 0 German, 1 English (UK forms), 2 French, 3 Japanese (code page 932),
// 4 Chinese traditional (950), 5 Chinese simplified (936), 6 English
// (second text set), 7 Swedish, 8 Dutch. Western columns are code page 1252.
// Texts come back as bytes of their column's code page, never converted.
//
// The program loads the library at its first text lookup with dlopen and
// binds GetLangText by name (kGetLangTextSymbol); the two signatures below
// are what dlsym hands back.

#include <stdint.h>

// The library is built with hidden symbols; the two functions below are the
// only ones it exports.
#ifndef KVLANG32_API
#define KVLANG32_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A new byte string (free it with tvx_bstr_free) holding the bytes of cell
// `index`, or NULL for an index of 17,640 or more and for a cell without
// text.
KVLANG32_API char* GetLangText(uint32_t index);

// Copies the text of cell (index & 0xFFFF) into `buffer` of `size` bytes,
// cut to size - 1 bytes (also inside a double-byte character), and writes a
// NUL after it. Returns the number of bytes copied without the NUL. For an
// index past the table, a cell without text, a size below 1 or a null
// buffer it returns 0 and leaves the buffer untouched.
KVLANG32_API int32_t GetLangText_ext(uint32_t index, char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#define KVLANG32_LIBRARY_FILE "libkvlang32.so"
#define KVLANG32_GET_LANG_TEXT "GetLangText"
#define KVLANG32_GET_LANG_TEXT_EXT "GetLangText_ext"

typedef char* (*GetLangTextFunction)(uint32_t index);
typedef int32_t (*GetLangTextExtFunction)(uint32_t index, char* buffer, int32_t size);
