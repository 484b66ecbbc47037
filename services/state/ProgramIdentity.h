#pragma once
// Who the program is: its titles, file name and version.

#include <QString>

namespace tvx::services {

// Title of message boxes and print jobs.
inline const QString kProgramTitle = QStringLiteral("Quillbox Retrieval");
// Caption of the main window, about box and wait window.
inline const QString kProductName = QStringLiteral("Quillbox2000 Retrieval");
// The program file's name without extension: names the program INI.
inline const QString kExeName = QStringLiteral("Torvanex2000");

inline constexpr int kVersionMajor = 5;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 265;

// Vendor line of the about box when the program INI names none.
inline const QString kDefaultVendorINet = QStringLiteral("INet: www.quillbox.example");

} // namespace tvx::services
