#pragma once
// The archive window's view settings, kept per user in the archive INI
// (window position, hit-list, brightness, image areas, scanner), saved with
// the library window's and the extended search's choices. They are the
// window's own state: the window holds them and reads and writes them here.

#include "archive/config/ArchiveConfig.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tvx::archive {

struct ViewSettings {
    bool DetailedHitlist = true;
    bool HitsInHitlist = true;
    bool PhoneticSearch = false;
    std::array<std::int32_t, 5> BrightnessLevels{15, 60, 128, 195, 240};
    std::array<QString, 5> EditImageAreas;
    std::array<QString, 5> PostImageAreas;
    std::int32_t ScannerModel = -1;
    // The archive window's rectangle in twips and its state (0, 1, 2).
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0, WindowState = 0;
    bool HasPosition = false;
};

// Writes the view settings, and the library window's and extended search's
// choices of `config`, to the archive INI `iniFile` (Save_Config).
void Save_Config(const QString& iniFile, const ViewSettings& view,
                 const ArchiveConfiguration& config);

// Reads the view settings from the archive INI (Get_Config): 1 when every
// group was read, 0 when one failed (the others are read all the same).
std::int16_t Get_Config(const QString& iniFile, ViewSettings& view);

} // namespace tvx::archive
