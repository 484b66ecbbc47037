#pragma once
// The COLD settings of the open archive: the font, page size, text position
// and form images with which COLD pages are drawn, read from the archive INI
// (or from a library member's configuration) and handed to the imaging
// library as its one COLD layout.

#include "archive/config/LibraryConfig.h"
#include "pages/ColdLayout.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tvx::archive {

struct ColdSettings {
    QString fontName = QStringLiteral("Courier New"); // with its closing NUL once read
    std::int16_t fontSize = 10;
    std::int16_t format = 0;
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t lineOffset = 0;
    QString overlay1; // settled: an existing file with its closing NUL, or empty
    QString overlayX;
    QString templateName;
};

// The settings of the last archive read (kept for the whole run).
ColdSettings& coldSettings();

// Reads the COLD keys of "Archive Settings" of `iniFile` into coldSettings().
// A form image that does not exist falls back to the archive's own
// (<archivePath>.QBX/qbxdata.ov1 or .ovx), and to none when that is missing
// too.
void Load_ColdSettings(const QString& iniFile, const QString& archivePath);

// Takes page size, offsets and font from a library member's configuration;
// no form image for page kind 1; the rest of coldSettings() stays.
void Read_ColdSettings(const LibraryMemberConfig& member);

// The layout of the settings as the imaging library takes it.
pages::ColdLayout coldLayoutOf(const ColdSettings& settings);

// Reads the settings (from the member `memberIndex` of the open library when
// `fromLibraryMember`, else from the archive INI), hands the layout to the
// imaging library and returns the record handed over.
std::array<std::uint8_t, pages::kColdLayoutBytes> Init_Cold(const QString& iniFile,
                                                            const QString& archivePath,
                                                            bool fromLibraryMember = false,
                                                            std::int16_t memberIndex = 0);

} // namespace tvx::archive
