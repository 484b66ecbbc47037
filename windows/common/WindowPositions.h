#pragma once
// Where a window was left: one key "Pos" of a section of the program INI
// holds its rectangle in twips and its window state, five fields of five
// characters. The reset marker "-9999" in that key makes a child window take
// its default placement.

#include <QString>

#include <cstdint>

class QWidget;

namespace tvx::windows {

inline const QString kResetPosition = QStringLiteral("-9999");

// A value as a field of five characters: "0000" and its shortest decimal
// text, of which the last five characters count (1440 "01440", -60 "00-60").
QString PosField(double value);
// A field read back as a decimal number from the left (leading zeros, a
// minus sign only as the first character; "00-60" reads 0).
double PosFieldValue(const QString& field);

// Writes the window's Left, Top, Width, Height (twips, in its container's
// coordinates) and state as key "Pos" of Section.
void Save_WindowPos(const QString& Section, QWidget& Window);
// Applies a stored position to a window that is loading; a maximised or
// minimised window is left alone. Without "Pos" the keys Top, Left (and,
// with WithSize, Width and Height when not 0) are used.
void Get_WindowPos(const QString& Section, QWidget& Window, bool WithSize);

// Places a window of the open archive: at the place stored in the program
// INI's Section, else (the reset marker, or nothing stored) at the archive's
// default from DefaultSection of ArchiveIni; an archive without that section
// leaves the window at its own default place. The program INI path is the
// program's again afterwards, whatever happens.
void Get_ArchiveWindowPos(const QString& Section, const QString& DefaultSection,
                          const QString& ArchiveIni, QWidget& Window, bool WithSize = true);

// The text of key "Pos" of Section, "-9999" when the key is missing: a
// child window takes its stored place only when this is not the marker.
QString storedWindowPos(const QString& Section);

// Twips per pixel of the screen a window is on (15 at 96 dots per inch).
double twipsPerPixel(const QWidget& window);

} // namespace tvx::windows
