/*
 * Decides whether an archive folder may be opened. Refused and open folders are answered without
 * asking; otherwise passwords are asked for until one matches or the user gives up. Asking goes
 * through a replaceable prompt shared by the whole process, with the password dialog used when
 * none is set.
 */
#include "windows/password/CheckArchivePassword.h"

#include "archive/access/ArchivePassword.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/password/frm_GetPassword.h"

#include <QApplication>

#include <memory>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextInvalidPassword = 54;

PasswordPrompt& promptOverride() {
    static PasswordPrompt prompt;
    return prompt;
}

// The dialog is made at the first question and reused for later tries. It is cleared before each
// showing, so an earlier entry is not there to be returned again.
QString askWithDialog(std::unique_ptr<frm_GetPassword>& dialog) {
    if (!dialog) {
        dialog = std::make_unique<frm_GetPassword>(QApplication::activeWindow());
    }
    dialog->Clear();
    dialog->exec();
    return dialog->Password();
}

void wipe(QString& s) {
    // Overwritten first, since clear alone would let the buffer go with its characters still in
    // it.
    s.fill(u'\0');
    s.clear();
}

} // namespace

PasswordPrompt setPasswordPrompt(PasswordPrompt prompt) {
    PasswordPrompt previous = std::move(promptOverride());
    promptOverride() = std::move(prompt);
    return previous;
}

bool Check_ArchivePassword(const QString& Folder) {
    const archive::ArchivePasswordCheck check(Folder);
    switch (check.access()) {
    case archive::FolderAccess::Refused:
        return false;
    case archive::FolderAccess::Open:
        return true;
    case archive::FolderAccess::PasswordRequired:
        break;
    }
    std::unique_ptr<frm_GetPassword> dialog;
    for (;;) {
        QString entered = promptOverride() ? promptOverride()() : askWithDialog(dialog);
        // An empty entry counts as giving up and is not compared.
        if (entered.isEmpty()) {
            return false;
        }
        const bool match = check.matches(entered);
        // The result is kept first, so the entry can be wiped before a message box waits for the
        // user.
        wipe(entered);
        if (match) {
            return true;
        }
        // OK tries again, Cancel gives up.
        if (Show_Message(services::Get_Text(kTextInvalidPassword),
                         forms::vbOKCancel | forms::vbInformation) != forms::vbOK) {
            return false;
        }
    }
}

} // namespace tvx::windows
