// The archive password record verify.kv1: its check fields, the check
// characters and the scrambling key.

#include "archive/access/ArchivePassword.h"
#include "archive/access/VerifyRecord.h"
#include "services/components/IniAccess.h"
#include "testsupport/ProgramTest.h"
#include "tools/demo-archive/VerifyRecordWriter.h"

#include <QDir>
#include <QFile>

namespace tvx::test {
namespace {

class PasswordRecordTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        folder_ = folder() + "/ARCH.QBX";
        QDir().mkpath(folder_);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void writeRecord(const std::string& bytes) {
        QFile f(folder_ + "/verify.kv1");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QString folder_;
};

// Flips the lowest bit of one byte in a copy, so the value there is sure to differ and the good
// record stays usable for the next case.
std::string corrupt(std::string b, std::size_t at) {
    b[at] = static_cast<char>(b[at] ^ 0x01);
    return b;
}

TEST_F(PasswordRecordTest, RecordsAreCheckedFieldByField) {
    demo::VerifyRecordSpec plain;
    const std::string good = demo::makeVerifyRecord(plain);
    ASSERT_EQ(good.size(), 84u);
    demo::VerifyRecordSpec two = plain;
    two.checkPairs = 2;
    demo::VerifyRecordSpec none = plain;
    none.checkPairs = 0;
    // Adds the password field but sets no password, which gives a length byte of 0.
    demo::VerifyRecordSpec emptyPassword = plain;
    emptyPassword.withPasswordField = true;
    struct Case {
        const char* what;
        std::string bytes;
        archive::FolderAccess access;
    };
    // Offsets 13, 12, 38 and 71 are the check characters of pairs 1 to 4 and lie outside the
    // summed text fields, so breaking one leaves the checksum right and only the pair can refuse.
    // Offset 0 is in the first text field: the sum moves by one while the pairs hold. With two
    // pairs, damage at 38 (pair 3) goes unnoticed, but at 12 (pair 2) it refuses.
    const std::vector<Case> cases = {
        {"84 bytes", good, archive::FolderAccess::Open},
        {"password field of length 0", demo::makeVerifyRecord(emptyPassword),
         archive::FolderAccess::Open},
        {"83 bytes", good.substr(0, 83), archive::FolderAccess::Refused},
        {"no check pairs", demo::makeVerifyRecord(none), archive::FolderAccess::Refused},
        {"pair 1 broken", corrupt(good, 13), archive::FolderAccess::Refused},
        {"pair 4 broken", corrupt(good, 71), archive::FolderAccess::Refused},
        {"checksum broken", corrupt(good, 0), archive::FolderAccess::Refused},
        {"two pairs, pair 3 broken", corrupt(demo::makeVerifyRecord(two), 38),
         archive::FolderAccess::Open},
        {"two pairs, pair 2 broken", corrupt(demo::makeVerifyRecord(two), 12),
         archive::FolderAccess::Refused},
    };
    for (const Case& c : cases) {
        writeRecord(c.bytes);
        EXPECT_EQ(archive::ArchivePasswordCheck(folder_).access(), c.access) << c.what;
    }
    // Without any record the folder is refused, not opened as one that has no password.
    QFile::remove(folder_ + "/verify.kv1");
    EXPECT_EQ(archive::ArchivePasswordCheck(folder_).access(), archive::FolderAccess::Refused);
}

TEST_F(PasswordRecordTest, CheckCharactersTakeHexDigitsOfTheCheckNumber) {
    // 65 is 41 in hexadecimal, just two digits, so which end is asked for makes no difference.
    EXPECT_EQ(archive::checkCharacterFor(65, true), 0x41);
    EXPECT_EQ(archive::checkCharacterFor(4660, true), 0x12);
    EXPECT_EQ(archive::checkCharacterFor(4660, false), 0x34);
    EXPECT_EQ(archive::checkCharacterFor(7, true), 7);
    // As 32 bits without sign, -1 is FFFFFFFF.
    EXPECT_EQ(archive::checkCharacterFor(-1, true), 0xFF);
    EXPECT_EQ(archive::checkCharacterFor(-2, false), 0xFE);
}

TEST_F(PasswordRecordTest, TheScramblingKeyIsASetting) {
    // Written before the check is built, because the constructor reads the key and decodes the
    // password at once.
    services::iniAccess().WriteValue("Vendor Specific", "Password Key", "&H11", iniPath());
    EXPECT_EQ(archive::Get_PasswordKey(), 0x11);
    demo::VerifyRecordSpec spec;
    spec.withPasswordField = true;
    spec.password = "pw";
    // Has to equal the INI value; with another key the password would decode to other characters
    // and not match.
    spec.key = 0x11;
    writeRecord(demo::makeVerifyRecord(spec));
    const archive::ArchivePasswordCheck check(folder_);
    EXPECT_EQ(check.access(), archive::FolderAccess::PasswordRequired);
    EXPECT_TRUE(check.matches("PW"));
    EXPECT_TRUE(check.matches("pw")); // without regard to case
    // The whole password is compared, so a matching beginning is not enough.
    EXPECT_FALSE(check.matches("P"));
    EXPECT_FALSE(check.matches(""));
}

TEST_F(PasswordRecordTest, APasswordIsStoredInTheArchiveCodePage) {
    // "Preis€" with the euro sign as code page 1252 stores it: byte 0x80.
    demo::VerifyRecordSpec spec;
    spec.withPasswordField = true;
    spec.password = std::string("Preis") + '\x80';
    // The spec's key stays at the writer's default; the match below needs the key read by the
    // check to be the same.
    writeRecord(demo::makeVerifyRecord(spec));
    const archive::ArchivePasswordCheck check(folder_);
    ASSERT_EQ(check.access(), archive::FolderAccess::PasswordRequired);
    EXPECT_TRUE(check.matches(QString::fromUtf8("preis\u20ac")));
    // U+0080 is what byte 0x80 would become if read as Latin-1, so this fails should the code page
    // conversion be dropped.
    EXPECT_FALSE(check.matches(QString::fromUtf8("PREIS\u0080")));
}

} // namespace
} // namespace tvx::test
