#pragma once
// The pixels of a page file's image as the imaging library loads them, for
// tests that check a page kept its image while its file moved or its index
// data changed.

#include "imaging/include/kvscan.h"
#include "pages/PageLoad.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tvx::test {

// The image rows (bottom-up, as the slot holds them); empty when the file
// cannot be loaded.
inline QByteArray pixelsOf(const QString& path) {
    const std::int16_t slot = pages::loadPageSlot(path, 1);
    if (slot < 1 || slot > 32) {
        return {};
    }
    void* pixels = nullptr;
    const void* info = nullptr;
    QByteArray copy;
    if (KVRecLockImgPtr(slot, &pixels, &info) == 1) {
        auto u32 = [](const std::uint8_t* b) {
            return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                   std::uint32_t(b[3]) << 24;
        };
        const auto* fields = static_cast<const std::uint8_t*>(info);
        const std::uint32_t height = u32(fields + 4);
        const std::uint32_t stride = u32(fields + 16);
        copy = QByteArray(static_cast<const char*>(pixels), qsizetype(height) * stride);
        KVRecUnlockImgPtr(slot);
    }
    pages::unloadPageSlot(slot);
    return copy;
}

} // namespace tvx::test
