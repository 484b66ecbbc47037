// Exports of the scanner acquisition.

#include "imaging/core/stream/StreamWriter.h"
#include "imaging/core/twain/TwainSession.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan::twain;

extern "C" {

int16_t TWAIN_Enter(uint32_t connection) {
    return enter(connection);
}

int16_t TWAIN_Leave(uint32_t) {
    return leave();
}

int16_t TWAIN_SelectSource(void) {
    return selectSource();
}

int16_t TWAIN_SelectSourceSense(void) {
    return selectSourceSense();
}

int32_t TWAIN_GetCap(uint32_t capability) {
    return getCap(capability);
}

int32_t TWAIN_SetCap(uint32_t capability, uint32_t value) {
    return setCap(capability, value);
}

int16_t TWAIN_Scan(uint8_t flags) {
    return scan(flags);
}

int16_t TWAIN_Stop(void) {
    return stop();
}

int16_t TWAIN_GetWindow(void* info) {
    return getWindow(static_cast<uint8_t*>(info));
}

int16_t TWAIN_Read_ImageData(uint32_t maximum, void* buffer) {
    return readImageData(maximum, static_cast<uint8_t*>(buffer));
}

uint16_t TWAIN_GetDatasize(void) {
    return dataSize();
}

int16_t KVAppendImageData(int16_t slot, int32_t count, const void* data) {
    return tvx::kvscan::stream::appendImageData(slot, count, static_cast<const uint8_t*>(data));
}

int16_t KVAppendImageData2(int16_t slot, int32_t count, const void* data) {
    return tvx::kvscan::stream::appendImageData(slot, count, static_cast<const uint8_t*>(data));
}

int16_t KVEndAppendImageData(int16_t slot) {
    return tvx::kvscan::stream::endAppendImageData(slot);
}

} // extern "C"
