#pragma once
// The INI component every window uses for the program INI, the archive INI
// and the library files. Texts cross into the file as code page 1252 bytes;
// a failure (a file that cannot be read or written, an entry refused
// because it holds a line break, a text code page 1252 cannot hold) is a
// run-time error in the caller.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

namespace tvx::services {

class IniAccess {
  public:
    enum ReadType : std::int32_t { Boolean = 1, Text = 2, Integer = 3 };

    // Sets Key of Section in File to Value, creating the file, section or key
    // when missing. Mode is accepted for the callers' sake and has no effect.
    // The result is empty.
    QVariant WriteValue(const QString& Section, const QString& Key, const QString& Value,
                        const QString& File, const QVariant& Mode = 150);

    // Reads Key of Section in File. A missing file or key, or a present key
    // whose text does not fit the type, gives Default unchanged. Type 1: the
    // texts TRUE and FALSE (any case) and numbers (non-zero is True) give a
    // bool; type 2: the text (an empty value gives ""); type 3: a decimal or
    // "&H" number at the start of the text, rounded to a 32-bit int.
    QVariant ReadValue(const QString& Section, const QString& Key, const QVariant& Default,
                       std::int32_t Type, const QString& File);

    // Typed forms of ReadValue for C++ callers.
    bool ReadBool(const QString& Section, const QString& Key, bool Default, const QString& File);
    QString ReadText(const QString& Section, const QString& Key, const QString& Default,
                     const QString& File);
    std::int32_t ReadInteger(const QString& Section, const QString& Key, std::int32_t Default,
                             const QString& File);
    // The keys of File whose values are too long to be used (they read as
    // missing), as "[section] key"; for telling the user what was set
    // aside. Nothing for a file that is missing or cannot be read.
    QStringList SetAsideKeys(const QString& File);
};

// The one instance of the run, made at its first use.
IniAccess& iniAccess();

} // namespace tvx::services
