#pragma once
// The general settings of section "Settings" of the program INI: read when
// the main window loads and whenever the archive window unloads, written as
// a whole when the settings dialog is confirmed.

#include <QString>
#include <QStringList>

namespace tvx::services {

// ArchivDrive, the settings and the library date mask.
void Init_Settings();
// Fills the settings, CurrentLanguage and ArchivDrive from the program INI.
void Read_Settings();
// Writes the 34 keys of section "Settings" in their fixed order.
void Save_Settings();
// Writes only the named keys of section "Settings" (names as in the INI,
// any case), in the same order; the other keys keep what the file holds.
void Save_Settings(const QStringList& keys);
// Input mask of the library date fields, from LibraryDateFormat and
// LibraryDateSeparator.
QString Get_DateMask();
// Called by the archive configuration reader with the archive INI's path;
// does nothing.
void Empty_ArchivConfigHook(const QString& ArchiveIniPath);

} // namespace tvx::services
