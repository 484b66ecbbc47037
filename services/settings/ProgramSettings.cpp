/*
 * Moves the general settings between the program INI and the shared ProgramState. Reading takes
 * two passes: the first gives each listed setting a value or its default, the second lets the text
 * in the file overrule it where a key is present. Writing goes the other way through one ordered
 * table, whole or limited to named keys. The date mask is derived from settings in memory and is
 * stored by Init_Settings only. All functions work on the one state object, whose ProgramIniPath
 * must be set before the first read or write.
 */
#include "services/settings/ProgramSettings.h"

#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

namespace tvx::services {
namespace {

const QString kSettings = QStringLiteral("Settings");

struct BoolKey {
    const char* key;
    // A pointer to member lets the loops in Read_Settings fill a different field for each row, so
    // a new Boolean needs a row here and one in writeSettings.
    bool ProgramSettings::*value;
    bool defaultValue;
    bool secondPass; // read again as text, so that only "TRUE" counts as True
};

// The Booleans of the first pass, in the order they are read.
const BoolKey kBoolKeys[] = {
    {"Show Brightness", &ProgramSettings::ShowBrightness, true, false},
    {"Show inactive Buttons", &ProgramSettings::ShowInactiveButtons, true, true},
    {"Show Rownumbers", &ProgramSettings::ShowRownumbers, true, true},
    {"Show Notes", &ProgramSettings::ShowNotes, true, true},
    {"Save Columnsettings", &ProgramSettings::SaveColumnsettings, true, true},
    {"Skip Backside", &ProgramSettings::SkipBackside, false, true},
    {"Rotate Backside", &ProgramSettings::RotateBackside, false, true},
    {"Exact Print", &ProgramSettings::ExactPrint, true, true},
    {"Ignore Front-Back", &ProgramSettings::IgnoreFrontBack, true, true},
    {"Hide Cells", &ProgramSettings::HideCells, false, true},
    {"Cells 5x5", &ProgramSettings::Cells5x5, false, true},
    {"Hide Tooltips", &ProgramSettings::HideTooltips, false, true},
    {"Check Number of Barcodes", &ProgramSettings::CheckNumberOfBarcodes, true, false},
    {"Stamp Pages", &ProgramSettings::StampPages, true, false},
    {"Hide Annotations", &ProgramSettings::HideAnnotations, false, false},
    {"Print Indexinfo", &ProgramSettings::PrintIndexinfo, true, false},
    {"Print Text-Annotations", &ProgramSettings::PrintTextAnnotations, true, false},
    {"Clear Keywords", &ProgramSettings::ClearKeywords, true, false},
    {"Show FolderSize", &ProgramSettings::ShowFolderSize, true, false},
};

// The second pass accepts exactly TRUE as true, so what is written with these words reads back as
// the same value.
QString boolText(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

void Init_Settings() {
    ProgramState& s = programState();
    // Read_Settings reads this key again and comes to its own result, with the same default drive.
    s.Settings.ArchivDrive = iniAccess().ReadText(kSettings, QStringLiteral("ArchivDrive"),
                                                  s.DefaultArchivDrive, s.ProgramIniPath);
    Read_Settings();
    // The mask uses the format and separator held in memory, which Read_Settings does not touch.
    // After a change of either, LibraryDateMask has to be set anew from Get_DateMask.
    s.Settings.LibraryDateMask = Get_DateMask();
}

// Can be called again at any time during the run: settings with a key in the tables are set
// afresh, while those it does not name, such as MessageTime, keep their values. The five set to
// false first are written by Save_Settings, yet a TRUE in the file does not bring them back.
void Read_Settings() {
    ProgramState& s = programState();
    ProgramSettings& p = s.Settings;
    IniAccess& ini = iniAccess();
    const QString& file = s.ProgramIniPath;

    // Never taken from the INI.
    p.Autoindex = false;
    p.AutomaticDeletion = false;
    p.AdditionalToolbar = false;
    p.SaveImagearea = false;
    p.AutoDate = false;

    p.DisplayMode = static_cast<std::int16_t>(
        ini.ReadInteger(kSettings, QStringLiteral("Displaymode"), 0, file));
    for (const BoolKey& k : kBoolKeys) {
        p.*k.value = ini.ReadBool(kSettings, QString::fromLatin1(k.key), k.defaultValue, file);
    }
    // This comparison is exact, so "or" gives 2 here; the second pass ignores case and turns it
    // into 1.
    p.CellsSearch = ini.ReadText(kSettings, QStringLiteral("Cells Search"), QStringLiteral("OR"),
                                 file) == QLatin1String("OR")
                        ? 1
                        : 2;

    // The default -1 marks an absent key. CurrentLanguage then keeps its value; otherwise 3 is
    // taken as it is, while 0 or 12 becomes 2.
    std::int32_t language =
        ini.ReadInteger(QStringLiteral("Diverses"), QStringLiteral("Language"), -1, file);
    if (language != -1) {
        // A number outside the nine columns would address a neighbouring
        // row of the text table: such a value means English.
        s.CurrentLanguage =
            static_cast<std::int16_t>(language >= 1 && language <= 9 ? language : 2);
    }

    // -1 serves as the mark for no entry, so a key that holds just this text also leads to the
    // default drive.
    QString drive =
        ini.ReadText(kSettings, QStringLiteral("ArchivDrive"), QStringLiteral("-1"), file);
    p.ArchivDrive = drive == QLatin1String("-1") ? s.DefaultArchivDrive : drive;

    // Asked again with -1 as default to tell an absent key from a stored 0; when absent, the value
    // of the first pass stays.
    std::int32_t displayMode = ini.ReadInteger(kSettings, QStringLiteral("Displaymode"), -1, file);
    if (displayMode != -1) {
        p.DisplayMode = static_cast<std::int16_t>(displayMode);
    }

    // Second pass: a key that holds a text decides by that text alone.
    for (const BoolKey& k : kBoolKeys) {
        // These keys keep what ReadBool made of them, so their accepted spellings are those of
        // ReadBool.
        if (!k.secondPass) {
            continue;
        }
        QString text =
            ini.ReadText(kSettings, QString::fromLatin1(k.key), QStringLiteral("-1"), file);
        if (text != QLatin1String("-1")) {
            // Whatever the first pass made of it, "1" or "yes" becomes false here, while "true" in
            // any case becomes true.
            p.*k.value = text.toUpper() == QLatin1String("TRUE");
        }
    }
    QString cells =
        ini.ReadText(kSettings, QStringLiteral("Cells Search"), QStringLiteral("-1"), file);
    if (cells != QLatin1String("-1")) {
        // Any text other than OR, even a misspelt one, means AND.
        p.CellsSearch = cells.toUpper() == QLatin1String("OR") ? 1 : 2;
    }
}

namespace {

// Writes the keys in their fixed order; with `only`, just the keys it names.
void writeSettings(const QStringList* only) {
    // The values are turned into text before the first write, and the order of the rows is the
    // order of writing. They come from memory, including those Read_Settings does not load, such
    // as Message Time, so a full save replaces what the file held for them.
    ProgramState& s = programState();
    const ProgramSettings& p = s.Settings;
    const std::pair<const char*, QString> keys[] = {
        {"Autoindex", boolText(p.Autoindex)},
        {"Displaymode", QString::number(p.DisplayMode)},
        {"Show inactive Buttons", boolText(p.ShowInactiveButtons)},
        {"Automatic Deletion", boolText(p.AutomaticDeletion)},
        {"Additional Toolbar", boolText(p.AdditionalToolbar)},
        {"Show Brightness", boolText(p.ShowBrightness)},
        {"Show Rownumbers", boolText(p.ShowRownumbers)},
        {"Show Notes", boolText(p.ShowNotes)},
        {"Save Columnsettings", boolText(p.SaveColumnsettings)},
        {"Auto Date", boolText(p.AutoDate)},
        {"Skip Backside", boolText(p.SkipBackside)},
        {"Rotate Backside", boolText(p.RotateBackside)},
        {"Save Imagearea", boolText(p.SaveImagearea)},
        {"Exact Print", boolText(p.ExactPrint)},
        {"Ignore Front-Back", boolText(p.IgnoreFrontBack)},
        {"Hide Cells", boolText(p.HideCells)},
        {"Cells Search", p.CellsSearch == 1 ? QStringLiteral("OR") : QStringLiteral("AND")},
        {"Cells 5x5", boolText(p.Cells5x5)},
        {"Hide Tooltips", boolText(p.HideTooltips)},
        {"Check Number of Barcodes", boolText(p.CheckNumberOfBarcodes)},
        {"Stamp Pages", boolText(p.StampPages)},
        {"Hide Annotations", boolText(p.HideAnnotations)},
        {"Print Indexinfo", boolText(p.PrintIndexinfo)},
        {"Print Text-Annotations", boolText(p.PrintTextAnnotations)},
        {"Clear Keywords", boolText(p.ClearKeywords)},
        {"Show FolderSize", boolText(p.ShowFolderSize)},
        {"Message Reminder", QString::number(p.MessageReminder)},
        {"Message Time", QString::number(p.MessageTime)},
        {"Message Type", QString::number(p.MessageType)},
        {"Send MultiTiff", boolText(p.SendMultiTiff)},
        {"Customized PostIndex", QString::number(p.CustomizedPostIndex)},
        {"Customized Postindex Path", p.CustomizedPostindexPath},
        {"Library Date Format", QString::number(p.LibraryDateFormat)},
        {"Library Date Separator", p.LibraryDateSeparator},
    };
    for (const auto& [key, value] : keys) {
        // A null list lets all keys through. A name in the list that matches no row is passed over
        // without notice.
        if (only != nullptr && !only->contains(QLatin1String(key), Qt::CaseInsensitive)) {
            continue;
        }
        iniAccess().WriteValue(kSettings, QString::fromLatin1(key), value, s.ProgramIniPath, 150);
    }
}

} // namespace

void Save_Settings() {
    writeSettings(nullptr);
}

void Save_Settings(const QStringList& keys) {
    // An empty list is not the same as no list: it writes nothing.
    writeSettings(&keys);
}

QString Get_DateMask() {
    const ProgramSettings& p = programState().Settings;
    const QString& sep = p.LibraryDateSeparator;
    const QString two = QStringLiteral("%%");
    // With "." as separator, formats 0, 2 and 4 give %%.%%.%% for two-digit years, 1 and 3 give
    // %%.%%.%%%% with the long year last, and 5 gives %%%%.%%.%% with it first. Other numbers give
    // an empty mask.
    switch (p.LibraryDateFormat) {
    case 0:
    case 2:
    case 4:
        return two + sep + two + sep + two;
    case 1:
    case 3:
        return two + sep + two + sep + two + two;
    case 5:
        return two + two + sep + two + sep + two;
    default:
        return {};
    }
}

void Empty_ArchivConfigHook(const QString& /*ArchiveIniPath*/) {}

} // namespace tvx::services
