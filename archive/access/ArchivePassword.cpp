/*
 * Turns the password record of an archive folder into an access decision and, where there is a
 * password, the upper-cased text to compare with. All reading happens once, in the constructor;
 * access_ starts as Refused, so each early return before the record is validated refuses the
 * folder. The key comes from the program INI, so ProgramIniPath must be set before a check is
 * built.
 */
#include "archive/access/ArchivePassword.h"

#include "platform/codepage/QtCodePage.h"

#include "archive/access/VerifyRecord.h"
#include "archive/location/ArchiveFolder.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include <QFile>

#include <algorithm>

namespace tvx::archive {

namespace {

void wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

void wipe(QString& s) {
    s.fill(u'\0');
    s.clear();
}

} // namespace

std::uint8_t Get_PasswordKey() {
    const std::int32_t key = services::iniAccess().ReadInteger(
        QStringLiteral("Vendor Specific"), QStringLiteral("Password Key"), kDefaultPasswordKey,
        services::programState().ProgramIniPath);
    // Only the low byte counts: &H1A7 gives 0xA7.
    return static_cast<std::uint8_t>(key & 0xFF);
}

ArchivePasswordCheck::ArchivePasswordCheck(const QString& folder) {
    const QString file = fileInFolder(folder, kPasswordRecordName);
    if (!services::fileTools().FileExists(file)) {
        return;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return;
    }
    // Reads at most 116 bytes; anything after them in a longer file is ignored.
    const QByteArray bytes = f.read(static_cast<qint64>(kVerifyRecordSize));
    f.close();
    std::optional<VerifyRecord> record = parseVerifyRecord(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!record || !verifyRecordConsistent(*record)) {
        return;
    }
    // A record of 84 bytes has no length byte at all; a longer one may hold length 0. Both mean no
    // password.
    if (!record->hasPasswordField() || record->passwordLength() == 0) {
        access_ = FolderAccess::Open;
        return;
    }
    std::string stored = record->password(Get_PasswordKey());
    // The record holds the password in the archive's code page, so € and the
    // other letters of 0x80-0x9F compare as what the user types.
    expected_ = codepage::toQString(stored, 1252).toUpper();
    wipe(stored);
    std::fill(record->bytes.begin(), record->bytes.end(), '\0');
    access_ = FolderAccess::PasswordRequired;
}

ArchivePasswordCheck::~ArchivePasswordCheck() {
    wipe(expected_);
}

bool ArchivePasswordCheck::matches(const QString& entered) const {
    QString upper = entered.toUpper();
    // The access test is needed because expected_ is empty for Refused and Open, where an empty
    // entry would otherwise match.
    const bool match = access_ == FolderAccess::PasswordRequired && upper == expected_;
    wipe(upper);
    return match;
}

} // namespace tvx::archive
