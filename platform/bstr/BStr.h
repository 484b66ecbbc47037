#pragma once
// Length-prefixed byte strings handed across module boundaries. The
// allocating module returns a pointer to the first byte; a 32-bit length sits
// just before it and a NUL just after the last byte, so the string can be read
// as a C string too. Whoever receives one frees it with tvx_bstr_free, in any
// module: the memory comes from the C heap.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" {

// Copies `length` bytes (or, when `bytes` is null, `length` zero bytes) into a
// new byte string. Returns null when memory runs out.
char* tvx_bstr_alloc(const void* bytes, uint32_t length);

// Byte length of a byte string; 0 for null.
uint32_t tvx_bstr_len(const char* bstr);

// Frees a byte string; null is ignored.
void tvx_bstr_free(char* bstr);
}

namespace tvx {

struct BStrDeleter {
    void operator()(char* p) const { tvx_bstr_free(p); }
};
using BStrPtr = std::unique_ptr<char, BStrDeleter>;

inline BStrPtr makeBStr(std::string_view bytes) {
    return BStrPtr(tvx_bstr_alloc(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

// The bytes of a byte string as std::string (empty for null).
inline std::string bstrBytes(const char* bstr) {
    return bstr == nullptr ? std::string() : std::string(bstr, tvx_bstr_len(bstr));
}

} // namespace tvx
