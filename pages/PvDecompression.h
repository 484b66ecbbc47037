#pragma once
// The settings with which the imaging library composes layered pages: read
// from an INI section "<name> (DeComp.)" and handed over as one 28-byte
// record.

#include <QString>

#include <array>
#include <cstdint>

namespace tvx::pages {

struct PVDecompressionParams {
    std::int32_t size = 28;
    std::int32_t rotation = -1;
    std::int32_t bitonal = 1;
    std::int32_t background = 1;
    std::int32_t foreground = 1;
    std::int32_t thumbnail = 0;
    std::int32_t information = 0;

    // Seven little-endian 32-bit numbers.
    std::array<std::uint8_t, 28> toBytes() const;
};

// The program's record (the image window's layer menu changes it too).
PVDecompressionParams& pvDecompressionParams();

// Reads the section of IniFile into the record and passes it to the imaging
// library. The third argument is not used.
void Set_PvDecompression(const QString& Name, const QString& IniFile, std::int16_t Unused = 0);

// Passes the record to the imaging library; its result.
std::int16_t Pass_PvDecompression(const PVDecompressionParams& params);

} // namespace tvx::pages
