#pragma once
// The password record of an archive folder, checked before the folder is
// opened. The check reads and validates the record; asking the user for the
// password is the window's part.

#include <QString>

#include <cstdint>

namespace tvx::archive {

// The byte with which the archiving product scrambles the stored password:
// setting "Password Key" of section [Vendor Specific] of the program INI
// (a number, "&H" hexadecimal allowed), by default the value the product
// uses.
std::uint8_t Get_PasswordKey();
inline constexpr std::uint8_t kDefaultPasswordKey = 0xA7;

// What the folder's record allows.
enum class FolderAccess {
    Refused,          // no record, or one that is incomplete or inconsistent
    Open,             // a valid record without a password
    PasswordRequired, // a valid record with a password: ask for it
};

// The password record (verify.kv1) of one archive folder (its full path with
// ".QBX"). The decoded password is held only while the object lives and is
// overwritten when it goes.
class ArchivePasswordCheck {
  public:
    explicit ArchivePasswordCheck(const QString& folder);
    ~ArchivePasswordCheck();
    ArchivePasswordCheck(const ArchivePasswordCheck&) = delete;
    ArchivePasswordCheck& operator=(const ArchivePasswordCheck&) = delete;

    FolderAccess access() const { return access_; }
    // Whether an entered password is the stored one, without regard to case.
    // The caller's copy is left to the caller to wipe.
    bool matches(const QString& entered) const;

  private:
    FolderAccess access_ = FolderAccess::Refused;
    QString expected_; // upper-cased
};

} // namespace tvx::archive
