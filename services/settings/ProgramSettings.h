#pragma once
// The general settings of section "Settings" of the program INI: read when
// the main window loads and whenever the archive window unloads, written as
// a whole when the settings dialog is confirmed.

#include <QString>

namespace tvx::services {

// ArchivDrive, the settings and the library date mask.
void Init_Settings();
// Fills the settings, CurrentLanguage and ArchivDrive from the program INI.
void Read_Settings();
// Writes the 34 keys of section "Settings" in their fixed order.
void Save_Settings();
// Input mask of the library date fields, from LibraryDateFormat and
// LibraryDateSeparator.
QString Get_DateMask();
// Called by the archive configuration reader with the archive INI's path;
// does nothing.
void Empty_ArchivConfigHook(const QString& ArchiveIniPath);

} // namespace tvx::services
