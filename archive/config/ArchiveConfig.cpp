// Reading the archive INI's configuration (Get_ArchivConfig).

#include "archive/config/ArchiveConfig.h"

#include "archive/config/LibraryConfig.h"
#include "services/components/IniAccess.h"
#include "services/files/PathNames.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramState.h"

#include "platform/vbrt/Conversion.h"

#include <cmath>

namespace tvx::archive {

namespace {

// Twips. The minimum is also the starting width in computeFieldRowLayout, so a window without any
// named field still gets a panel of 2000.
constexpr std::int32_t kPanelMin = 2000;
constexpr std::int32_t kPanelMax = 6975;
// Replaces a box width that, with 240 twips added, would exceed kPanelMax.
constexpr std::int32_t kWideBox = 6615;

// Indexed keys are numbered from 0 with no blank before the digit: key("Name Field", 0) gives
// "Name Field0".
QString key(const char* name, int i) {
    return QLatin1String(name) + QString::number(i);
}

std::int32_t wholeTwips(double v) {
    return static_cast<std::int32_t>(std::lrint(v));
}

// The comparison ignores case, so "codabar" gives 3. A missing key arrives as an empty text and
// ends at type 1.
std::int16_t barcodeTypeOf(const QString& name) {
    const QString n = name.toUpper();
    if (n == QLatin1String("2/5I")) {
        return 2;
    }
    if (n == QLatin1String("CODABAR")) {
        return 3;
    }
    if (n == QLatin1String("128")) {
        return 4;
    }
    return 1; // "39" and every other text
}

} // namespace

// Also used for the fixed-width pieces cut out of packed INI texts, where leading zeros or blanks
// fill up the number.
std::int32_t leadingNumber(const QString& text) {
    return vbrt::CLng(vbrt::Val(text));
}

// "5,2" gives 5 * 1024 * 1024 = 5242880, because whatever follows the comma is dropped; "5000"
// gives 5000. The part before the comma is rounded to a whole number before it is multiplied, and
// the multiplication runs in 64 bits.
std::int64_t parseMaximumSize(const QString& text) {
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        return static_cast<std::int64_t>(std::llround(vbrt::Val(text.left(comma)))) * 1024 * 1024;
    }
    return static_cast<std::int64_t>(std::llround(vbrt::Val(text)));
}

// Works only from its arguments. A field with an empty name keeps a box width of 0 and does not
// move lastTop, so the button rows close up under the last box in use.
FieldRowLayout computeFieldRowLayout(const std::array<FieldDefinition, 5>& fields,
                                     const FieldRowMetrics& metrics) {
    FieldRowLayout l;
    // Without a measuring function a letter counts as 120 twips; calling an empty std::function
    // would throw.
    auto width = [&](std::int32_t letters) {
        return metrics.textWidth ? metrics.textWidth(letters) : letters * 120;
    };
    std::int32_t longest = 0;
    std::int32_t panel = kPanelMin;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDefinition& f = fields[i];
        if (f.name.isEmpty()) {
            continue;
        }
        // The panel follows the longest named field. Because the comparison is strict and starts
        // at 0, fields of length 0 leave the panel at its minimum.
        if (f.length > longest) {
            longest = f.length;
            panel = width(f.length + 1);
        }
        std::int32_t w = width(f.length + 1);
        // At 120 twips a letter, length 55 gives 56 * 120 = 6720, and 6960 still fits within 6975.
        // Length 56 gives 6840, and 7080 does not fit, so that box becomes 6615.
        if (w + 240 > kPanelMax) {
            w = kWideBox;
        }
        l.boxWidth[i] = w;
        l.lastTop = metrics.boxTop[i];
    }
    // The 360 twips of margin are added only between the two limits: a text width of 2520 gives a
    // panel of 2880, while 1920 gives 2000.
    l.panelWidth = panel <= kPanelMin ? kPanelMin : (panel > kPanelMax ? kPanelMax : panel + 360);
    const std::int32_t h = metrics.buttonHeight;
    // With cells shown the six buttons stand in two fixed rows of three, whatever the position of
    // the last box.
    if (metrics.cellsShown) {
        l.panelHeight = 6045;
        for (int k = 0; k < 6; ++k) {
            l.buttonTop[static_cast<std::size_t>(k)] = k < 3 ? 3420 : 4020;
        }
    } else {
        // Here everything hangs on lastTop, so this has to follow the field loop. With h = 375 and
        // lastTop = 1000 the panel is 3655 high and the rows start at 1360 and 1795, which leaves
        // 60 twips between them.
        l.panelHeight = 2 * h + l.lastTop + 1905;
        for (int k = 0; k < 6; ++k) {
            l.buttonTop[static_cast<std::size_t>(k)] =
                k < 3 ? l.lastTop + 360 : l.lastTop + wholeTwips(h + 420.0);
        }
    }
    // Both widths derive from the final panelWidth: a panel of 2000 gives rows of 1640 and a
    // container of 1880.
    l.rowWidth = wholeTwips(l.panelWidth - 360.0);
    l.containerWidth = l.rowWidth + 240;
    l.containerHeight = metrics.cellsShown ? 4665 : wholeTwips(2.0 * h + 510) + l.lastTop;
    return l;
}

// Writes straight into `config`, group by group. An archive reads fields, layout, size limit,
// barcode and image filter; a library reads its window options and members instead. Paths, export
// and extended search settings are then read for both. For a library `maximumSize` is left
// untouched.
bool readArchiveConfiguration(const ArchiveConfigSource& source, ArchiveConfiguration& config,
                              std::optional<std::int64_t>& maximumSize) {
    services::IniAccess& ini = services::iniAccess();
    const services::ProgramState& s = services::programState();
    const QString& file = source.iniFile;
    const QString& as = kArchiveSettings;
    const QString u = s.UserSectionPrefix;
    ArchiveConfiguration& c = config;
    try {
        if (!source.library) {
            for (int i = 0; i < 5; ++i) {
                FieldDefinition& f = c.fields[static_cast<std::size_t>(i)];
                // The name is stored before it is tested, so a field that has gone from the INI
                // loses its old caption and counts as unused in the layout.
                f.name = ini.ReadText(as, key("Name Field", i), QString(), file);
                if (f.name.isEmpty()) {
                    continue; // flags, mask, length and attribute keep what they had
                }
                f.mustExist = ini.ReadBool(as, key("MustExist Field", i), false, file) ? 1 : 0;
                f.verifyDate = ini.ReadBool(as, key("VerifyDate Field", i), false, file) ? 1 : 0;
                f.mask = ini.ReadText(as, key("Mask Field", i), QString(), file);
                f.maskChars = ini.ReadText(as, key("MaskChars Field", i), QString(), file);
                f.length = ini.ReadInteger(as, key("Length Field", i), 0, file);
                // A field without a mask gets one asterisk per character, so length 4 gives "****"
                // and a length of 0 or less gives an empty mask. The length must therefore be read
                // first.
                if (f.mask.isEmpty()) {
                    f.mask = QString(f.length > 0 ? f.length : 0, u'*');
                }
                f.attribute = ini.ReadInteger(as, key("Attribut Field", i), 0, file);
            }
            // Needs the names and lengths that the loop above has just settled.
            c.layout = computeFieldRowLayout(c.fields, source.metrics);
            maximumSize =
                parseMaximumSize(ini.ReadText(as, QStringLiteral("Maximum Size"), QString(), file));

            // Read as text with an empty default, so that a missing key can be told from a stored
            // FALSE. Its presence decides which section supplies the remaining barcode keys; they
            // are not looked up one by one in both.
            const QString checksum = ini.ReadText(
                u + QStringLiteral("Barcode"), QStringLiteral("Barcode Checksum"), QString(), file);
            QString barcodeSection = as;
            if (!checksum.isEmpty()) {
                barcodeSection = u + QStringLiteral("Barcode");
                c.BarcodeChecksum = checksum.toUpper() == QLatin1String("TRUE");
            } else {
                c.BarcodeChecksum =
                    ini.ReadBool(as, QStringLiteral("Barcode Checksum"), false, file);
            }
            c.BarcodeNeedleprint =
                ini.ReadBool(barcodeSection, QStringLiteral("Barcode Needleprint"), false, file);
            c.BarcodeRotation =
                ini.ReadBool(barcodeSection, QStringLiteral("Barcode Rotation"), false, file);
            c.BarcodeType = barcodeTypeOf(
                ini.ReadText(barcodeSection, QStringLiteral("Barcode"), QString(), file));

            const QString filter = u + QStringLiteral("Imagefilter");
            c.ImageFilterUse = ini.ReadBool(filter, QStringLiteral("Use Filter"), false, file);
            // One text packs ten numbers of four characters each: the nine weights at offsets 0 to
            // 32 and the threshold at 36. Weight 2, for example, is characters 8 to 11. A packed
            // text that is too short yields empty pieces for the rest.
            const QString p = ini.ReadText(filter, QStringLiteral("ParameterX"), QString(), file);
            if (!p.isEmpty()) {
                for (int k = 0; k < 9; ++k) {
                    c.ImageFilterWeights[static_cast<std::size_t>(k)] =
                        leadingNumber(p.mid(4 * k, 4));
                }
                c.ImageFilterThreshold = leadingNumber(p.mid(36, 4));
            } else {
                // The shared section keeps the weights under separate keys, Parameter0 to
                // Parameter8. These defaults equal the initial weights in ArchiveConfiguration.
                const std::array<int, 9> defaults{1, 2, 1, 2, 3, 2, 1, 2, 1};
                c.ImageFilterThreshold = ini.ReadInteger(QStringLiteral("Imagefilter"),
                                                         QStringLiteral("Threshold"), 6, file);
                for (int k = 0; k < 9; ++k) {
                    c.ImageFilterWeights[static_cast<std::size_t>(k)] =
                        ini.ReadInteger(QStringLiteral("Imagefilter"), key("Parameter", k),
                                        defaults[static_cast<std::size_t>(k)], file);
                }
            }
            services::Empty_ArchivConfigHook(file);
        } else {
            const QString lib = u + QStringLiteral("Library Window Settings");
            LibraryWindowOptions& o = c.library;
            o.FolderListShown = !ini.ReadBool(lib, QStringLiteral("Show Folderlist"), true, file);
            // A missing key counts as "ALL"; any other stored text, such as the "ONE" that
            // Save_Config writes, turns the option off.
            o.SearchAllFolders =
                ini.ReadText(lib, QStringLiteral("Searchmode"), QStringLiteral("ALL"), file)
                    .toUpper() == QLatin1String("ALL");
            o.CombineWithAnd =
                ini.ReadText(lib, QStringLiteral("AndOr"), QStringLiteral("AND"), file).toUpper() ==
                QLatin1String("AND");
            o.LastFolderIndex = ini.ReadInteger(lib, QStringLiteral("LastFolder"), 0, file);
            o.ShowFolderNames = ini.ReadBool(lib, QStringLiteral("Show Foldername"), false, file);
            o.ShowMediaIDs = ini.ReadBool(lib, QStringLiteral("Show MediaID"), false, file);
            // Besides returning the number, this refills the table behind LibraryMembers().
            o.FolderCount = archive::Read_LibraryConfig(source.archivePath);
            // Keeps the remembered index inside a library that has shrunk: index 5 with 3 folders
            // becomes 2. With no folders, an index of 0 or more becomes -1.
            if (o.LastFolderIndex + 1 > o.FolderCount) {
                o.LastFolderIndex = o.FolderCount - 1;
            }
        }

        // The user's own path comes first, then the shared one, then the program directory.
        QString t = ini.ReadText(u + QStringLiteral("Import"), QStringLiteral("Importpath"),
                                 QString(), file);
        if (t.isEmpty()) {
            t = ini.ReadText(as, QStringLiteral("Importpath"), s.ProgramDir, file);
        }
        c.ImportPath = services::Map_UncPath(t);
        // The section that supplies the path also supplies delimiter, counter and MultiPages.
        // Without a user path, the user's other export keys are therefore not consulted.
        QString exportSection = u + QStringLiteral("Export");
        t = ini.ReadText(exportSection, QStringLiteral("Exportpath"), QString(), file);
        if (t.isEmpty()) {
            exportSection = as;
            t = ini.ReadText(as, QStringLiteral("Exportpath"), s.ProgramDir, file);
        }
        c.ExportPath = services::Map_UncPath(t);
        c.ExportDelimiter =
            ini.ReadText(exportSection, QStringLiteral("Delimiter"), QStringLiteral(","), file);
        c.ExportCounter = ini.ReadText(exportSection, QStringLiteral("Export-Counter"),
                                       QStringLiteral("1500"), file);
        c.ExportMultiPages = ini.ReadBool(exportSection, QStringLiteral("MultiPages"), false, file);
        const QString ext = u + QStringLiteral("Extended Search Settings");
        // 0 stands for AND and 1 for any other text; Save_Config relies on the same coding.
        c.ExtSearchAndOr =
            ini.ReadText(ext, QStringLiteral("AndOr"), QStringLiteral("AND"), file).toUpper() ==
                    QLatin1String("AND")
                ? 0
                : 1;
        c.ExtSearchShowFields = ini.ReadBool(ext, QStringLiteral("ShowFields"), true, file);
        c.ImportStorageFormat =
            ini.ReadInteger(as, QStringLiteral("Import storage format"), 0, file);
        c.ExtSearchUseKeywords =
            ini.ReadBool(ext, QStringLiteral("UseKeywords"), false, file) ? 1 : 0;
        // Swaps the last three characters of the INI path, so QBXDATA.INI becomes QBXDATA.imp.
        // This expects a three-letter extension.
        c.ImportDefinitionFile = file.left(file.size() - 3) + QStringLiteral("imp");
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

} // namespace tvx::archive
