/*
 * Keeps one shared record of layer settings, fills it from an INI section and passes it to the
 * imaging library as bytes. Set_PvDecompression does all three steps; code that changes the shared
 * record directly has to call Pass_PvDecompression itself for the library to receive the change.
 */
#include "pages/PvDecompression.h"

#include "imaging/include/kvscan_palvera.h"
#include "services/components/IniAccess.h"

namespace tvx::pages {

std::array<std::uint8_t, 28> PVDecompressionParams::toBytes() const {
    std::array<std::uint8_t, 28> out{};
    const std::array<std::int32_t, 7> fields{size,       rotation,  bitonal,    background,
                                             foreground, thumbnail, information};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Unsigned, so that a negative value shifts in zeros: rotation -1 becomes FF FF FF FF at
        // bytes 4 to 7, and size 28 becomes 1C 00 00 00 at bytes 0 to 3.
        const auto v = static_cast<std::uint32_t>(fields[i]);
        for (std::size_t b = 0; b < 4; ++b) {
            out[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
        }
    }
    return out;
}

PVDecompressionParams& pvDecompressionParams() {
    // Created on the first call and kept until the program ends, so references to it stay valid.
    static PVDecompressionParams params;
    return params;
}

std::int16_t Pass_PvDecompression(const PVDecompressionParams& params) {
    const auto bytes = params.toBytes();
    return KVSetPVDecompression(bytes.data());
}

void Set_PvDecompression(const QString& Name, const QString& IniFile, std::int16_t /*Unused*/) {
    services::IniAccess& ini = services::iniAccess();
    const QString section = Name + QStringLiteral(" (DeComp.)");
    PVDecompressionParams& p = pvDecompressionParams();
    // Every field is set again, so changes made to the shared record since the last call are lost.
    p.size = 28;
    p.rotation = ini.ReadInteger(section, QStringLiteral("Rotation"), -1, IniFile);
    p.bitonal = ini.ReadInteger(section, QStringLiteral("Bitonal"), 1, IniFile);
    p.background = ini.ReadInteger(section, QStringLiteral("Background"), 1, IniFile);
    p.foreground = ini.ReadInteger(section, QStringLiteral("Foreground"), 1, IniFile);
    p.thumbnail = ini.ReadInteger(section, QStringLiteral("Thumbnail"), 0, IniFile);
    p.information = 0;
    Pass_PvDecompression(p);
}

} // namespace tvx::pages
