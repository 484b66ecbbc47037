#pragma once
// The open-archive dialog's list of archive folders.

#include <QString>

#include <cstdint>

class QListWidget;

namespace tvx::windows {

// Fills the list (sorted by text, ignoring case) and the path lists of the
// program-wide choice; item data of an entry names its element.
void Fill_ArchiveList(const QString& Drive, QListWidget& List, std::int16_t Subfolders,
                      std::int16_t Mode);

} // namespace tvx::windows
