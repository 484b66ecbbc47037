/*
 * Decides whether an archive folder may be opened. The verify record is read from the folder and
 * checked first; a missing, unreadable or inconsistent one refuses without asking. A record
 * without a password passes at once. Otherwise the stored password is decoded with the key from
 * the program INI, and the user is asked until the entry matches or they give up.
 */
#include "shell/password/ArchivePassword.h"

#include "archive/store/ArchiveFolder.h"
#include "shell/components/FileTools.h"
#include "shell/components/IniAccess.h"
#include "shell/messages/ProgramMessage.h"
#include "shell/password/VerifyRecord.h"
#include "shell/password/frm_GetPassword.h"
#include "shell/state/ProgramState.h"
#include "shell/text/TextLookup.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace tvx::shell {

namespace {

constexpr std::int16_t kTextInvalidPassword = 54;

// Shared by setPasswordPrompt and the asking loop. An empty function means the dialog is used.
PasswordPrompt& promptOverride() {
    static PasswordPrompt prompt;
    return prompt;
}

// The caller keeps the dialog, so it is built at the first question and reused for retries; Clear
// removes the previous entry. The result of exec() is not used: an empty password is what ends the
// asking.
QString askWithDialog(std::unique_ptr<frm_GetPassword>& dialog) {
    if (!dialog) {
        dialog = std::make_unique<frm_GetPassword>(QApplication::activeWindow());
    }
    dialog->Clear();
    dialog->exec();
    return dialog->Password();
}

// Overwrites the characters first, because clear() alone only sets the length to zero.
void wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

void wipe(QString& s) {
    s.fill(u'\0');
    s.clear();
}

} // namespace

PasswordPrompt setPasswordPrompt(PasswordPrompt prompt) {
    PasswordPrompt previous = std::move(promptOverride());
    promptOverride() = std::move(prompt);
    return previous;
}

std::uint8_t Get_PasswordKey() {
    const std::int32_t key =
        iniAccess().ReadInteger(QStringLiteral("Vendor Specific"), QStringLiteral("Password Key"),
                                kDefaultPasswordKey, programState().ProgramIniPath);
    // Keeps the low byte: &H1A7 gives A7.
    return static_cast<std::uint8_t>(key & 0xFF);
}

bool Check_ArchivePassword(const QString& Folder) {
    const QString file = store::fileInFolder(Folder, QStringLiteral("verify.kv1"));
    if (!fileTools().FileExists(file)) {
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Reads no further than one record; a shorter file reaches the parser with its real length.
    const QByteArray bytes = f.read(static_cast<qint64>(kVerifyRecordSize));
    f.close();
    std::optional<VerifyRecord> record = parseVerifyRecord(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!record || !verifyRecordConsistent(*record)) {
        return false;
    }
    if (!record->hasPasswordField() || record->passwordLength() == 0) {
        return true;
    }
    std::string expected = record->password(Get_PasswordKey());
    // Put in upper case once here, as each entry is below, so case does not count.
    QString wanted =
        QString::fromLatin1(expected.data(), static_cast<qsizetype>(expected.size())).toUpper();
    wipe(expected);
    std::unique_ptr<frm_GetPassword> dialog;
    bool granted = false;
    for (;;) {
        QString entered = promptOverride() ? promptOverride()() : askWithDialog(dialog);
        // An empty entry refuses without the wrong-password message.
        if (entered.isEmpty()) {
            break;
        }
        const bool match = entered.toUpper() == wanted;
        wipe(entered);
        if (match) {
            granted = true;
            break;
        }
        // OK tries again, Cancel gives up.
        if (Show_Message(Get_Text(kTextInvalidPassword),
                         forms::vbOKCancel | forms::vbInformation) != forms::vbOK) {
            break;
        }
    }
    wipe(wanted);
    return granted;
}

} // namespace tvx::shell
