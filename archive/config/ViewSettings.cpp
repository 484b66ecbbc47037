// Per-user view settings of the archive, kept in the archive's own INI
// (Save_Config, Get_Config).

#include "archive/config/ViewSettings.h"

#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include "platform/vbrt/Conversion.h"

namespace tvx::archive {

namespace {

// Shared by Save_Config and Get_Config, so both use the same key.
const QString kPosKey = QStringLiteral("Pos");

QString boolText(bool v) {
    return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// One field of a stored window position: "0000" and the number, of which
// the last five characters count.
QString posField(std::int32_t v) {
    // 120 becomes "0000120" and then "00120"; 12345 stays "12345". The fixed width lets Get_Config
    // cut the fields apart without separators, and values from 0 to 99999 survive whole.
    return (QStringLiteral("0000") + QString::number(v)).right(5);
}

// The section carries no user prefix, unlike the option groups below, and a library's window
// position is kept apart from an archive's.
QString windowSection() {
    return services::programState().LibraryMode ? QStringLiteral("Library Window Settings")
                                                : QStringLiteral("Window Settings");
}

} // namespace

// Writes the groups one after another with no handler of its own, so an exception from a write
// leaves the later keys unwritten. The view settings other than the position are stored only
// outside library mode; in library mode the window options from `config` take their place.
void Save_Config(const QString& iniFile, const ViewSettings& view,
                 const ArchiveConfiguration& config) {
    services::IniAccess& ini = services::iniAccess();
    const services::ProgramState& s = services::programState();
    const QString& file = iniFile;
    const QString u = s.UserSectionPrefix;
    const ViewSettings& v = view;
    // Five fields of five characters, 25 in all. The order Left, Top, Width, Height, WindowState
    // must match the offsets in Get_Config.
    ini.WriteValue(windowSection(), kPosKey,
                   posField(v.Left) + posField(v.Top) + posField(v.Width) + posField(v.Height) +
                       posField(v.WindowState),
                   file);
    if (!s.LibraryMode) {
        // The scanner model is stored under ArchiveUserPrefix, not under the UserSectionPrefix
        // used for the groups that follow.
        ini.WriteValue(s.ArchiveUserPrefix + QStringLiteral("Scanner Settings"),
                       QStringLiteral("Scanner Model"), QString::number(v.ScannerModel), file);
        const QString settings = u + QStringLiteral("Settings");
        ini.WriteValue(settings, QStringLiteral("Detailed Hitlist"), boolText(v.DetailedHitlist),
                       file);
        ini.WriteValue(settings, QStringLiteral("Hits in Hitlist"), boolText(v.HitsInHitlist),
                       file);
        ini.WriteValue(settings, QStringLiteral("Phonetic Search"), boolText(v.PhoneticSearch),
                       file);
        QString edit, post;
        for (std::size_t k = 0; k < 5; ++k) {
            edit += v.EditImageAreas[k];
            post += v.PostImageAreas[k];
        }
        ini.WriteValue(u + QStringLiteral("Edit Imagearea"), QStringLiteral("FieldX"), edit, file);
        ini.WriteValue(u + QStringLiteral("Post Imagearea"), QStringLiteral("FieldX"), post, file);
    } else {
        const LibraryWindowOptions& o = config.library;
        const QString lib = u + QStringLiteral("Library Window Settings");
        ini.WriteValue(lib, QStringLiteral("Show Folderlist"), boolText(o.FolderListShown), file);
        ini.WriteValue(lib, QStringLiteral("Searchmode"),
                       o.SearchAllFolders ? QStringLiteral("ALL") : QStringLiteral("ONE"), file);
        ini.WriteValue(lib, QStringLiteral("AndOr"),
                       o.CombineWithAnd ? QStringLiteral("AND") : QStringLiteral("OR"), file);
        // A number of 0 or more gets a leading blank in the place of the sign, as VB's Str does: 3
        // is written as " 3" and -1 as "-1".
        ini.WriteValue(lib, QStringLiteral("LastFolder"),
                       (o.LastFolderIndex >= 0 ? QStringLiteral(" ") : QString()) +
                           QString::number(o.LastFolderIndex),
                       file);
        ini.WriteValue(lib, QStringLiteral("Show Foldername"), boolText(o.ShowFolderNames), file);
        ini.WriteValue(lib, QStringLiteral("Show MediaID"), boolText(o.ShowMediaIDs), file);
    }
    const QString ext = u + QStringLiteral("Extended Search Settings");
    // Only 0 is written as AND, the coding that readArchiveConfiguration produces.
    ini.WriteValue(ext, QStringLiteral("AndOr"),
                   config.ExtSearchAndOr == 0 ? QStringLiteral("AND") : QStringLiteral("OR"), file);
    ini.WriteValue(ext, QStringLiteral("ShowFields"), boolText(config.ExtSearchShowFields), file);
    // Exactly 1 counts as set; readArchiveConfiguration stores only 0 or 1 here.
    ini.WriteValue(ext, QStringLiteral("UseKeywords"), boolText(config.ExtSearchUseKeywords == 1),
                   file);
}

// Returns 1 when every group was read and 0 when at least one failed. A failure does not stop the
// groups after it, so even with 0 much of `view` may be fresh.
std::int16_t Get_Config(const QString& iniFile, ViewSettings& view) {
    services::IniAccess& ini = services::iniAccess();
    const services::ProgramState& s = services::programState();
    const QString& file = iniFile;
    const QString u = s.UserSectionPrefix;
    ViewSettings& v = view;
    bool failed = false;
    // Runs one group on its own and turns an exception into the `failed` flag, which is never
    // cleared again. Values the group had assigned before the error stay.
    auto attempt = [&](auto&& run) {
        try {
            run();
        } catch (const std::exception&) {
            failed = true;
        }
    };
    attempt([&] {
        const QString pos = ini.ReadText(windowSection(), kPosKey, QString(), file);
        // A missing or shortened text leaves the old position and HasPosition alone; characters
        // beyond the 25th are ignored.
        if (pos.size() >= 25) {
            v.Left = leadingNumber(pos.mid(0, 5));
            v.Top = leadingNumber(pos.mid(5, 5));
            v.Width = leadingNumber(pos.mid(10, 5));
            v.Height = leadingNumber(pos.mid(15, 5));
            v.WindowState = leadingNumber(pos.mid(20, 5));
            // Set last, so an error while converting one of the numbers does not newly mark the
            // position as present.
            v.HasPosition = true;
        }
    });
    if (!s.LibraryMode) {
        attempt([&] {
            const QString fx = ini.ReadText(u + QStringLiteral("Brightness"), QStringLiteral("FX"),
                                            QString(), file);
            // The user's text packs five levels of four characters, 20 in all; level 2, for
            // example, is characters 8 to 11. If it exists, the shared keys are not consulted.
            if (!fx.isEmpty()) {
                for (int k = 0; k < 5; ++k) {
                    v.BrightnessLevels[static_cast<std::size_t>(k)] =
                        leadingNumber(fx.mid(4 * k, 4));
                }
            } else {
                // The shared keys run from F2 to F6: index 0 reads F2 with default 15, index 4
                // reads F6 with default 240.
                const std::array<int, 5> defaults{15, 60, 128, 195, 240};
                for (int k = 0; k < 5; ++k) {
                    v.BrightnessLevels[static_cast<std::size_t>(k)] = ini.ReadInteger(
                        QStringLiteral("Brightness"), QStringLiteral("F") + QString::number(k + 2),
                        defaults[static_cast<std::size_t>(k)], file);
                }
            }
        });
        attempt([&] {
            const QString edit = ini.ReadText(u + QStringLiteral("Edit Imagearea"),
                                              QStringLiteral("FieldX"), QString(), file);
            // The edit text alone decides for both kinds. When it is present, the post areas come
            // from the user's section too, even if nothing is stored there, and they are then
            // empty.
            if (!edit.isEmpty()) {
                const QString post = ini.ReadText(u + QStringLiteral("Post Imagearea"),
                                                  QStringLiteral("FieldX"), QString(), file);
                // Area k starts at character 36 * k, so area 2 covers characters 72 to 107. Past
                // the end of the text mid() gives an empty string.
                for (int k = 0; k < 5; ++k) {
                    v.EditImageAreas[static_cast<std::size_t>(k)] = edit.mid(36 * k, 36);
                    v.PostImageAreas[static_cast<std::size_t>(k)] = post.mid(36 * k, 36);
                }
            } else {
                // The shared keys hold an area as a number; it is kept as its
                // six-digit text.
                for (int k = 1; k <= 5; ++k) {
                    // The shared keys count from 1 and the arrays from 0, so Field1 goes to slot
                    // 0.
                    const QString name = QStringLiteral("Field") + QString::number(k);
                    // 42 becomes "000042". Six is a minimum width: a longer number is not cut.
                    v.EditImageAreas[static_cast<std::size_t>(k - 1)] = QStringLiteral("%1").arg(
                        ini.ReadInteger(QStringLiteral("Edit Imagearea"), name, 0, file), 6, 10,
                        QLatin1Char('0'));
                    v.PostImageAreas[static_cast<std::size_t>(k - 1)] = QStringLiteral("%1").arg(
                        ini.ReadInteger(QStringLiteral("Post Imagearea"), name, 0, file), 6, 10,
                        QLatin1Char('0'));
                }
            }
        });
        attempt([&] {
            std::int32_t model =
                ini.ReadInteger(s.ArchiveUserPrefix + QStringLiteral("Scanner Settings"),
                                QStringLiteral("Scanner Model"), -1, file);
            // -1 is the default that marks a missing key, so a stored -1 also leads to the shared
            // section. If that has no entry either, the current model serves as the default and
            // stays unchanged.
            if (model == -1) {
                model = ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Scanner Model"),
                                        v.ScannerModel, file);
            }
            v.ScannerModel = model;
        });
    }
    // Read in library mode as well, although Save_Config writes these three keys only outside it.
    // Without entries the two hit list options are on and phonetic search is off.
    attempt([&] {
        const QString settings = u + QStringLiteral("Settings");
        v.DetailedHitlist = ini.ReadBool(settings, QStringLiteral("Detailed Hitlist"), true, file);
        v.HitsInHitlist = ini.ReadBool(settings, QStringLiteral("Hits in Hitlist"), true, file);
        v.PhoneticSearch = ini.ReadBool(settings, QStringLiteral("Phonetic Search"), false, file);
    });
    return failed ? 0 : 1;
}

} // namespace tvx::archive
