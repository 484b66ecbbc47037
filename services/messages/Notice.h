#pragma once
// What an operation has to tell the user, handed back with its outcome in
// the order it arose. The operation never shows it: the window or command
// that called it decides how (a message box of the program, a DDE answer, a
// line in a test).

#include <QString>

#include <vector>

namespace tvx::services {

struct Notice {
    enum class Kind {
        Plain,       // a message with an OK button and no icon
        Information, // ... with the information icon
        Warning,     // ... with the exclamation icon
    };
    Kind kind = Kind::Plain;
    QString text;

    static Notice plain(const QString& text) { return {Kind::Plain, text}; }
    static Notice information(const QString& text) { return {Kind::Information, text}; }
    static Notice warning(const QString& text) { return {Kind::Warning, text}; }
    bool operator==(const Notice&) const = default;
};

using Notices = std::vector<Notice>;

} // namespace tvx::services
