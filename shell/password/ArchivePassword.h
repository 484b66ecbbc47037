#pragma once
// The password check of an archive folder before it is opened.

#include <QString>

#include <cstdint>
#include <functional>

namespace tvx::shell {

// The byte with which the archiving product scrambles the stored password:
// setting "Password Key" of section [Vendor Specific] of the program INI
// (a number, "&H" hexadecimal allowed), by default the value the product
// uses.
std::uint8_t Get_PasswordKey();
inline constexpr std::uint8_t kDefaultPasswordKey = 0xA7;

// True when the folder (its full path with ".QBX") may be opened: its
// verify.kv1 is complete and consistent and, when it carries a password,
// the user typed it. Shows no message but the wrong-password prompt.
bool Check_ArchivePassword(const QString& Folder);

// Asks for the password; "" for Cancel. Tests put their own in place; an
// empty function restores the password dialog.
using PasswordPrompt = std::function<QString()>;
PasswordPrompt setPasswordPrompt(PasswordPrompt prompt);

} // namespace tvx::shell
