// Exports of the text utilities: word lists, buffer search, the text filter
// and text held by handle.

#include "imaging/core/memory/SharedHandles.h"
#include "imaging/core/text/StringHandles.h"
#include "imaging/core/text/TextFilter.h"
#include "imaging/core/text/WordList.h"
#include "imaging/include/kvscan.h"

#include <cstring>

using namespace tvx::kvscan::text;

extern "C" {

int32_t ParseANSI(const char* text, uint32_t length, char* out, uint32_t outSize,
                  const uint16_t* stopWords, uint16_t stopWordCount, uint16_t* counts) {
    return parseAnsi(reinterpret_cast<const uint8_t*>(text), length, out, outSize,
                     reinterpret_cast<const char16_t*>(stopWords), stopWordCount, counts);
}

int32_t HugeSearch(const char* buffer, uint32_t start, uint32_t end, const char* needle) {
    if (needle == nullptr) {
        return -1;
    }
    return hugeSearch(reinterpret_cast<const uint8_t*>(buffer), start, end,
                      std::string_view(needle, strnlen(needle, 129)));
}

int16_t FilterTextInit(const void* rule, uint16_t capacity) {
    return filterTextInit(static_cast<const uint8_t*>(rule), capacity);
}

int16_t FilterText(const char* text, uint16_t length, char* work, uint16_t ruleCount) {
    return filterText(reinterpret_cast<const uint8_t*>(text), length,
                      reinterpret_cast<uint8_t*>(work), ruleCount);
}

int16_t FilterTextFE(const char* text, uint16_t nonZero, char* out, uint16_t ruleCount) {
    return filterTextWide(text, nonZero, out, ruleCount);
}

uint32_t KVGetStringLen(const char* bstr) {
    return byteStringLength(bstr);
}

uint32_t String2Handle(const char* bytes, int16_t length) {
    return stringToHandle(bytes, length);
}

char* Handle2String(uint32_t handle) {
    return handleToString(handle);
}

uint16_t Peek(const void* address) {
    return peekByte(address);
}

void* KVLockHandle(uint32_t handle) {
    return tvx::kvscan::globalLock(tvx::kvscan::registeredBlock(handle));
}

uint32_t KVHandleSize(uint32_t handle) {
    return static_cast<uint32_t>(tvx::kvscan::globalSize(tvx::kvscan::registeredBlock(handle)));
}

int16_t KVFreeHandle(uint32_t handle) {
    return tvx::kvscan::freeRegisteredBlock(handle) ? 1 : -3;
}

} // extern "C"
