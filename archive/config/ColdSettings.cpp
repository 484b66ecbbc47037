/*
 * Fills one process-wide set of COLD drawing settings and passes it on as a byte record. Init_Cold
 * is the entry that ties the steps together: it picks a library member or the archive INI as the
 * source, lets the matching reader update coldSettings(), converts the result to a layout and
 * registers its bytes. Both readers write into the same object, and the member reader sets only
 * part of it, so values from an earlier INI load can remain in effect. Strings are given a closing
 * NUL here, before they reach the layout.
 */
#include "archive/config/ColdSettings.h"

#include "archive/location/ArchiveFolder.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvx::archive {

namespace {

const QChar kNul(u'\0');

// Can be applied twice without harm: a text that already ends in NUL is returned as it is, and an
// empty one becomes a single NUL.
QString withNul(QString text) {
    if (text.isEmpty() || text.back() != kNul) {
        text.append(kNul);
    }
    return text;
}

// Limits instead of wrapping, so 40000 from the INI becomes 32767 and not a negative number.
std::int16_t short16(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// A configured form image as the renderer gets it: the file named, else the
// archive's own default, else none.
QString settledOverlay(const QString& configured, const QString& fallback) {
    // An empty setting means no form image at all; the archive's default is tried only when a file
    // is named but not found.
    if (configured.isEmpty()) {
        return QString();
    }
    services::FileTools& files = services::fileTools();
    QString name = configured;
    if (!files.FileExists(name)) {
        name = fallback;
    }
    // This second lookup covers the fallback, whose existence has not been tested yet.
    if (files.FindFirst(name) <= 0) {
        return QString();
    }
    return withNul(name);
}

} // namespace

ColdSettings& coldSettings() {
    // Created on first use and shared by all callers, so a reference to it sees every later load.
    static ColdSettings settings;
    return settings;
}

void Load_ColdSettings(const QString& iniFile, const QString& archivePath) {
    services::IniAccess& ini = services::iniAccess();
    ColdSettings& c = coldSettings();
    const QString& as = kArchiveSettings;
    auto integer = [&](const char* key, std::int32_t fallback) {
        return ini.ReadInteger(as, QLatin1String(key), fallback, iniFile);
    };
    // Template name and format are set only by this function; Read_ColdSettings leaves them as
    // they are.
    c.templateName = ini.ReadText(as, QStringLiteral("Cold Template"), QString(), iniFile);
    c.fontName = withNul(
        ini.ReadText(as, QStringLiteral("Cold CharSet"), QStringLiteral("Courier New"), iniFile));
    c.fontSize = short16(integer("Cold CharSize", 10));
    c.format = short16(integer("Cold Format", 0));
    c.pageWidth = integer("Cold Width", 0);
    c.pageHeight = integer("Cold Height", 0);
    c.xOffset = short16(integer("Cold XOffset", 0));
    c.yOffset = short16(integer("Cold YOffset", 0));
    c.lineOffset = short16(integer("Cold Lineoffset", 0));
    const QString folder = archiveFolderPath(archivePath) + u'/';
    c.overlay1 =
        settledOverlay(ini.ReadText(as, QStringLiteral("Cold Overlay1"), QString(), iniFile),
                       folder + QStringLiteral("qbxdata.ov1"));
    c.overlayX =
        settledOverlay(ini.ReadText(as, QStringLiteral("Cold OverlayX"), QString(), iniFile),
                       folder + QStringLiteral("qbxdata.ovx"));
}

void Read_ColdSettings(const LibraryMemberConfig& member) {
    ColdSettings& c = coldSettings();
    c.pageWidth = member.coldWidth;
    c.pageHeight = member.coldHeight;
    c.xOffset = short16(member.coldXOffset);
    c.yOffset = short16(member.coldYOffset);
    c.lineOffset = short16(member.coldLineOffset);
    // Under the default rounding mode halves go to the even number, so a size of 10.5 becomes 10.
    c.fontSize = short16(static_cast<std::int32_t>(std::nearbyint(member.coldCharSize)));
    c.fontName = member.coldFontName + kNul;
    // A lone NUL: as a QString it is not empty, but as a NUL-terminated string it has no
    // characters. overlayX is not touched here.
    c.overlay1 = QString(kNul);
}

// format and templateName are not part of the layout and stay behind in the settings.
pages::ColdLayout coldLayoutOf(const ColdSettings& settings) {
    pages::ColdLayout l;
    l.pageWidth = settings.pageWidth;
    l.pageHeight = settings.pageHeight;
    l.xOffset = settings.xOffset;
    l.yOffset = settings.yOffset;
    l.lineOffset = settings.lineOffset;
    l.fontSize = settings.fontSize;
    l.fontName = settings.fontName;
    l.overlay1 = settings.overlay1;
    l.overlayX = settings.overlayX;
    return l;
}

std::array<std::uint8_t, pages::kColdLayoutBytes> Init_Cold(const QString& iniFile,
                                                            const QString& archivePath,
                                                            bool fromLibraryMember,
                                                            std::int16_t memberIndex) {
    const std::vector<LibraryMemberConfig>& members = LibraryMembers();
    // A negative index or one beyond the table falls back to the INI. The table is larger than the
    // number of members read, so callers should keep the index below the count that
    // Read_LibraryConfig returned.
    if (fromLibraryMember && memberIndex >= 0 &&
        static_cast<std::size_t>(memberIndex) < members.size()) {
        Read_ColdSettings(members[static_cast<std::size_t>(memberIndex)]);
    } else {
        Load_ColdSettings(iniFile, archivePath);
    }
    // Has to come after the settings are read, since the record is a snapshot; later changes to
    // coldSettings() need another Init_Cold to take effect.
    const auto record = pages::coldLayoutBytes(coldLayoutOf(coldSettings()));
    pages::setColdLayout(record);
    return record;
}

} // namespace tvx::archive
