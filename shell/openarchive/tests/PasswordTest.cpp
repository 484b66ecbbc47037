// The archive password record and the password dialog.

#include "archive/store/tests/StoreTestSupport.h"

#include "shell/components/IniAccess.h"
#include "shell/password/ArchivePassword.h"
#include "shell/password/VerifyRecord.h"
#include "shell/password/frm_GetPassword.h"
#include "shell/state/ProgramState.h"
#include "tools/demo-archive/VerifyRecordWriter.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tvx::test {
namespace {

// Gives each test an archive folder of its own in which a verify.kv1 record can be placed, and
// replaces the password prompt by scripted answers. Tests write a record, queue answers, call
// Check_ArchivePassword and then look at its result, the number of prompts and the messages shown.
class PasswordTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        folder_ = folder() + "/ARCH.QBX";
        QDir().mkpath(folder_);
    }
    void TearDown() override {
        // The scripted prompt captures this fixture, so it must be removed before the fixture is
        // destroyed.
        shell::setPasswordPrompt({});
        StoreTest::TearDown();
    }
    void writeRecord(const std::string& bytes) {
        QFile f(folder_ + "/verify.kv1");
        // WriteOnly truncates the file, so a shorter record leaves no bytes of the one before it.
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Answers the prompts in turn; counts them.
    void answers(QStringList typed) {
        // The lambda keeps its own copy of the list and is mutable so that it can use it up. Once
        // the list is empty each further prompt gets "", which the check takes as giving up.
        shell::setPasswordPrompt([this, typed]() mutable {
            ++prompts_;
            return typed.isEmpty() ? QString() : typed.takeFirst();
        });
    }
    QString folder_;
    int prompts_ = 0;
};

std::string corrupt(std::string b, std::size_t at) {
    // Flipping the lowest bit guarantees that the byte differs from the original, whatever its
    // value.
    b[at] = static_cast<char>(b[at] ^ 0x01);
    return b;
}

// Damaged records are refused without asking for a password, and sound ones that need no password
// are granted the same way. A password field of length 0 counts as no password.
TEST_F(PasswordTest, RecordsAreCheckedBeforeAnyPrompt) {
    demo::VerifyRecordSpec plain;
    const std::string good = demo::makeVerifyRecord(plain);
    ASSERT_EQ(good.size(), 84u);
    demo::VerifyRecordSpec two = plain;
    two.checkPairs = 2;
    demo::VerifyRecordSpec none = plain;
    none.checkPairs = 0;
    demo::VerifyRecordSpec emptyPassword = plain;
    emptyPassword.withPasswordField = true;
    struct Case {
        const char* what;
        std::string bytes;
        bool granted;
    };
    // The last two cases show that only the pairs in use are checked: with two pairs, damage in
    // pair 3 does no harm, while damage in pair 2 refuses the archive.
    const std::vector<Case> cases = {
        {"84 bytes", good, true},
        {"password field of length 0", demo::makeVerifyRecord(emptyPassword), true},
        {"83 bytes", good.substr(0, 83), false},
        {"no check pairs", demo::makeVerifyRecord(none), false},
        {"pair 1 broken", corrupt(good, 13), false},
        {"pair 4 broken", corrupt(good, 71), false},
        {"checksum broken", corrupt(good, 0), false},
        {"two pairs, pair 3 broken", corrupt(demo::makeVerifyRecord(two), 38), true},
        {"two pairs, pair 2 broken", corrupt(demo::makeVerifyRecord(two), 12), false},
    };
    // No answers are queued; the prompt is installed only to count calls, which must stay at 0
    // over all the cases.
    answers({});
    for (const Case& c : cases) {
        writeRecord(c.bytes);
        EXPECT_EQ(shell::Check_ArchivePassword(folder_), c.granted) << c.what;
    }
    EXPECT_EQ(prompts_, 0);
    // A missing record refuses the archive; it is not taken as an archive without a password.
    QFile::remove(folder_ + "/verify.kv1");
    EXPECT_FALSE(shell::Check_ArchivePassword(folder_));
}

// With true the expected value is the number's first two hex digits, with false its last two. 4660
// is 0x1234 and gives 0x12 or 0x34. 65 is 0x41 and has just the two digits, 7 only one. Negative
// numbers count by their two's complement, so -1 gives 0xFF and -2 ends in 0xFE.
TEST_F(PasswordTest, CheckCharactersTakeHexDigitsOfTheCheckNumber) {
    EXPECT_EQ(shell::checkCharacterFor(65, true), 0x41);
    EXPECT_EQ(shell::checkCharacterFor(4660, true), 0x12);
    EXPECT_EQ(shell::checkCharacterFor(4660, false), 0x34);
    EXPECT_EQ(shell::checkCharacterFor(7, true), 7);
    EXPECT_EQ(shell::checkCharacterFor(-1, true), 0xFF);
    EXPECT_EQ(shell::checkCharacterFor(-2, false), 0xFE);
}

TEST_F(PasswordTest, ThePasswordIsAskedUntilRightOrAbandoned) {
    demo::VerifyRecordSpec spec;
    spec.withPasswordField = true;
    spec.password = "Secret";
    spec.key = shell::kDefaultPasswordKey;
    writeRecord(demo::makeVerifyRecord(spec));

    // Upper and lower case do not matter: "sEcReT" opens a record made with "Secret".
    answers({"sEcReT"});
    EXPECT_TRUE(shell::Check_ArchivePassword(folder_));
    EXPECT_EQ(prompts_, 1);

    prompts_ = 0;
    // One wrong entry costs one message 54 and a second prompt.
    answers({"wrong", "SECRET"});
    EXPECT_TRUE(shell::Check_ArchivePassword(folder_));
    EXPECT_EQ(prompts_, 2);
    EXPECT_EQ(messagesWith(54), 1);

    messages_.clear();
    // An empty entry gives up quietly, without the wrong-password message.
    answers({""});
    EXPECT_FALSE(shell::Check_ArchivePassword(folder_));
    EXPECT_EQ(messagesWith(54), 0);

    answer_ = forms::vbCancel; // Cancel on the wrong-password message
    // The right password is queued second but must not be reached, since Cancel on the message
    // ends the asking.
    answers({"wrong", "Secret"});
    EXPECT_FALSE(shell::Check_ArchivePassword(folder_));
    EXPECT_EQ(messagesWith(54), 1);
    // The password itself is never shown.
    for (const QString& m : messages_) {
        // messages_ was last cleared before the empty entry, so this covers the messages shown
        // since then.
        EXPECT_FALSE(m.contains("ecret", Qt::CaseInsensitive));
    }
}

TEST_F(PasswordTest, TheScramblingKeyIsASetting) {
    // "&H11" is hexadecimal notation for 17. The record below is made with the same key, so the
    // check has to use the setting to accept the password.
    shell::iniAccess().WriteValue("Vendor Specific", "Password Key", "&H11",
                                  shell::programState().ProgramIniPath);
    EXPECT_EQ(shell::Get_PasswordKey(), 0x11);
    demo::VerifyRecordSpec spec;
    spec.withPasswordField = true;
    spec.password = "pw";
    spec.key = 0x11;
    writeRecord(demo::makeVerifyRecord(spec));
    answers({"PW"});
    EXPECT_TRUE(shell::Check_ArchivePassword(folder_));
}

// Return keeps the entry in Password() and hides the dialog, while Abort leaves Password() empty,
// replacing the "abc" accepted before. Either way the text field itself is cleared.
TEST_F(PasswordTest, TheDialogMasksTheEntryAndForgetsItOnCancel) {
    shell::frm_GetPassword dialog;
    EXPECT_EQ(dialog.txt_Password()->echoMode(), QLineEdit::Password);
    // The title is the text number with a leading blank, the form Get_Text gives when
    // ShowTextNumbers is set.
    EXPECT_EQ(dialog.windowTitle(), " 12590");
    dialog.show();
    QTest::keyClicks(dialog.txt_Password(), "abc");
    QTest::keyClick(dialog.txt_Password(), Qt::Key_Return);
    EXPECT_EQ(dialog.Password(), "abc");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.txt_Password()->text().isEmpty());
    dialog.show();
    QTest::keyClicks(dialog.txt_Password(), "xyz");
    QTest::mouseClick(dialog.cmd_Abort(), Qt::LeftButton);
    EXPECT_EQ(dialog.Password(), "");
    EXPECT_TRUE(dialog.txt_Password()->text().isEmpty());
}

} // namespace
} // namespace tvx::test
