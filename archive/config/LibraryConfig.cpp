/*
 * Scans a library folder for member INI files and loads those marked as imported into a table that
 * lives for the whole run. Read_LibraryConfig fills the table from the front and returns how many
 * entries are valid; that number is needed to use the table, because its size says nothing about
 * it. The same pass works out the largest number of named fields in any member and leaves it in
 * LibraryFieldCount(). Each call overwrites the results of the one before.
 */
#include "archive/config/LibraryConfig.h"

#include "archive/location/ArchiveFolder.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"

#include <limits>

namespace tvx::archive {

namespace {
constexpr std::size_t kMemberIdWidth = 8;
}

std::vector<LibraryMemberConfig>& LibraryMembers() {
    // Starts with 4097 default entries and grows when needed. Growth can move the entries, so
    // references to them should not be held across a Read_LibraryConfig call.
    static std::vector<LibraryMemberConfig> members(4097);
    return members;
}

std::int16_t& LibraryFieldCount() {
    static std::int16_t count = 0;
    return count;
}

std::int16_t Read_LibraryConfig(const QString& LibraryPath) {
    services::IniAccess& ini = services::iniAccess();
    const QString folder = archiveFolderPath(LibraryPath, true) + u'/';
    // Reset first, because the loop only ever raises it.
    LibraryFieldCount() = 0;
    QStringList names;
    services::fileTools().FindFirst(folder + QStringLiteral("*.cnf"), &names);
    std::vector<LibraryMemberConfig>& members = LibraryMembers();
    std::int16_t count = 0;
    const QString& as = kArchiveSettings;
    for (const QString& name : names) {
        const QString file = folder + name;
        // A file without the key counts as "NO". Skipped files do not advance `count`, so the
        // imported members lie in the table without gaps.
        if (ini.ReadText(QStringLiteral("Settings"), QStringLiteral("Imported"),
                         QStringLiteral("NO"), file)
                .toUpper() != QLatin1String("YES")) {
            continue;
        }
        // Stops at 32767, the largest number the return type can hold.
        if (count == std::numeric_limits<std::int16_t>::max()) {
            break;
        }
        // The table grows with the library: no member is left out.
        if (static_cast<std::size_t>(count) >= members.size()) {
            members.resize(static_cast<std::size_t>(count) + 1);
        }
        // Bound only after the resize, which could otherwise leave the reference dangling.
        LibraryMemberConfig& m = members[static_cast<std::size_t>(count)];
        // Drops ".cnf", cuts to 8 characters and pads with blanks: "ABC.cnf" gives "ABC" and five
        // blanks. The cut is needed because leftJustified does not shorten a longer name by
        // default.
        m.memberId =
            name.left(name.size() - 4).left(kMemberIdWidth).leftJustified(kMemberIdWidth, u' ');
        m.displayName = ini.ReadText(as, QStringLiteral("Longname"),
                                     QStringLiteral("??? Longname not found ???"), file);
        m.coldWidth = ini.ReadInteger(as, QStringLiteral("Cold Width"), 2100, file);
        m.coldHeight = ini.ReadInteger(as, QStringLiteral("Cold Height"), 2969, file);
        m.coldXOffset = ini.ReadInteger(as, QStringLiteral("Cold XOffset"), 0, file);
        m.coldYOffset = ini.ReadInteger(as, QStringLiteral("Cold YOffset"), 0, file);
        m.coldLineOffset = ini.ReadInteger(as, QStringLiteral("Cold LineOffset"), 0, file);
        m.coldFontName =
            ini.ReadText(as, QStringLiteral("Cold Charset"), QStringLiteral("Courier New"), file);
        m.coldCharSize =
            static_cast<float>(ini.ReadInteger(as, QStringLiteral("Cold Charsize"), 10, file));
        std::int16_t named = 0;
        for (int i = 0; i < 5; ++i) {
            LibraryFieldDefinition& f = m.fields[static_cast<std::size_t>(i)];
            const QString n = QString::number(i);
            f.name = ini.ReadText(as, QStringLiteral("Name Field") + n, QString(), file);
            f.length = static_cast<std::int16_t>(
                ini.ReadInteger(as, QStringLiteral("Length Field") + n, 0, file));
            f.attribute = static_cast<std::int16_t>(
                ini.ReadInteger(as, QStringLiteral("Attribut Field") + n, 0, file));
            // Must follow the read of the attribute, as date checking overrides the stored value
            // with 3.
            if (ini.ReadBool(as, QStringLiteral("VerifyDate Field") + n, false, file)) {
                f.attribute = 3;
            }
            if (!f.name.isEmpty()) {
                ++named;
            }
        }
        // Keeps the maximum over all members: with 2, 4 and 3 named fields the result is 4.
        if (named > LibraryFieldCount()) {
            LibraryFieldCount() = named;
        }
        ++count;
    }
    return count;
}

} // namespace tvx::archive
