#pragma once
// The password check of an archive folder before it is opened: the folder's
// record decides, and where it holds a password the user is asked for it.

#include <QString>

#include <functional>

namespace tvx::windows {

// True when the folder (its full path with ".QBX") may be opened: its
// verify.kv1 is complete and consistent and, when it carries a password,
// the user typed it. Shows no message but the wrong-password prompt.
bool Check_ArchivePassword(const QString& Folder);

// Asks for the password; "" for Cancel. Tests put their own in place; an
// empty function restores the password dialog.
using PasswordPrompt = std::function<QString()>;
PasswordPrompt setPasswordPrompt(PasswordPrompt prompt);

} // namespace tvx::windows
