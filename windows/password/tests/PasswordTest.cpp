// Asking for an archive's password, and the password dialog.

#include "testsupport/StoreTest.h"

#include "archive/access/ArchivePassword.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/VerifyRecordWriter.h"
#include "windows/password/CheckArchivePassword.h"
#include "windows/password/frm_GetPassword.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tvx::test {
namespace {

// The tests of the check write their own verify.kv1 into folder_ and script what the user types,
// so no dialog waits for input. prompts_ runs on across calls of answers() until a test resets it.
class PasswordTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        folder_ = folder() + "/ARCH.QBX";
        QDir().mkpath(folder_);
    }
    void TearDown() override {
        // The scripted prompt captures this, so it must go before the fixture does.
        windows::setPasswordPrompt({});
        StoreTest::TearDown();
    }
    void writeRecord(const std::string& bytes) {
        QFile f(folder_ + "/verify.kv1");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Answers the prompts in turn; counts them.
    void answers(QStringList typed) {
        // The handler keeps and shortens its own copy of the list, hence mutable. Once the list is
        // used up it returns "", which counts as Cancel and ends the asking instead of repeating
        // it for ever.
        windows::setPasswordPrompt([this, typed]() mutable {
            ++prompts_;
            return typed.isEmpty() ? QString() : typed.takeFirst();
        });
    }
    QString folder_;
    int prompts_ = 0;
};

std::string corrupt(std::string b, std::size_t at) {
    // Flipping the lowest bit changes the byte whatever its value, so the record surely differs
    // from the one passed in.
    b[at] = static_cast<char>(b[at] ^ 0x01);
    return b;
}

TEST_F(PasswordTest, NoPromptWithoutAPasswordOrForARefusedRecord) {
    answers({"anything"});
    writeRecord(demo::makeVerifyRecord({}));
    EXPECT_TRUE(windows::Check_ArchivePassword(folder_));
    writeRecord(corrupt(demo::makeVerifyRecord({}), 0));
    EXPECT_FALSE(windows::Check_ArchivePassword(folder_));
    QFile::remove(folder_ + "/verify.kv1");
    EXPECT_FALSE(windows::Check_ArchivePassword(folder_));
    // One count at the end covers all three records: intact without a password, damaged in its
    // first byte, and absent.
    EXPECT_EQ(prompts_, 0);
}

TEST_F(PasswordTest, ThePasswordIsAskedUntilRightOrAbandoned) {
    demo::VerifyRecordSpec spec;
    spec.withPasswordField = true;
    spec.password = "Secret";
    spec.key = archive::kDefaultPasswordKey;
    writeRecord(demo::makeVerifyRecord(spec));

    // Case is ignored: "sEcReT" opens the record made with "Secret".
    answers({"sEcReT"});
    EXPECT_TRUE(windows::Check_ArchivePassword(folder_));
    EXPECT_EQ(prompts_, 1);

    prompts_ = 0;
    answers({"wrong", "SECRET"});
    EXPECT_TRUE(windows::Check_ArchivePassword(folder_));
    EXPECT_EQ(prompts_, 2);
    EXPECT_EQ(messagesWith(54), 1);

    messages_.clear();
    answers({""});
    EXPECT_FALSE(windows::Check_ArchivePassword(folder_));
    EXPECT_EQ(messagesWith(54), 0);

    answer_ = forms::vbCancel; // Cancel on the wrong-password message
    // The right password is second in the list but must not be reached: Cancel on the message ends
    // the check, which would otherwise return true.
    answers({"wrong", "Secret"});
    EXPECT_FALSE(windows::Check_ArchivePassword(folder_));
    EXPECT_EQ(messagesWith(54), 1);
    // The password itself is never shown.
    for (const QString& m : messages_) {
        EXPECT_FALSE(m.contains("ecret", Qt::CaseInsensitive));
    }
}

TEST_F(PasswordTest, TheDialogMasksTheEntryAndForgetsItOnCancel) {
    windows::frm_GetPassword dialog;
    EXPECT_EQ(dialog.txt_Password()->echoMode(), QLineEdit::Password);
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
    // The "abc" accepted earlier is gone as well, not only the "xyz" just typed.
    EXPECT_EQ(dialog.Password(), "");
    EXPECT_TRUE(dialog.txt_Password()->text().isEmpty());
}

} // namespace
} // namespace tvx::test
