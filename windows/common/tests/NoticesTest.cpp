// What operations report, shown as the program's message boxes.

#include "testsupport/ProgramTest.h"
#include "windows/common/NextCounter.h"
#include "windows/common/ProgramMessage.h"

#include "platform/fileshare/SharedFile.h"

namespace tvx::test {
namespace {

// Replaces the program's message boxes with a recorder. Each box becomes one "title|style|prompt"
// entry and is answered with OK at once, so no test waits for a user.
class NoticesTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        previous_ = forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
            boxes_ << QStringLiteral("%1|%2|%3").arg(r.title).arg(r.style).arg(r.prompt);
            return int(forms::vbOK);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so the previous one must be back before the fixture
        // is destroyed.
        forms::setMessageBoxHandler(previous_);
        ProgramTest::TearDown();
    }
    QStringList boxes_;
    forms::MessageBoxHandler previous_;
};

TEST_F(NoticesTest, EachNoticeIsOneBoxWithTheIconOfItsKind) {
    // The order of the entries is checked too: three notices give three boxes in the order passed,
    // and a plain one has style 0, meaning no icon.
    windows::showNotices({services::Notice::plain("a"), services::Notice::information("b"),
                          services::Notice::warning("c")});
    const QString title = "Quillbox Retrieval";
    EXPECT_EQ(boxes_, (QStringList{title + "|0|a",
                                   title + QStringLiteral("|%1|b").arg(forms::vbInformation),
                                   title + QStringLiteral("|%1|c").arg(forms::vbExclamation)}));
}

TEST_F(NoticesTest, ACounterThatStaysBusyIsTold) {
    // With this set, the box expected below holds the number " 13028" and not a worded message.
    services::programState().ShowTextNumbers = true;
    dir_.write("QBXDATA.CNT", "5");
    EXPECT_EQ(windows::Get_NextCounter(file("QBXDATA.INI"), 1), 5);
    EXPECT_TRUE(boxes_.isEmpty());
    // Holding the file open with all sharing denied makes the counter busy; the handle has to live
    // until the second call is over.
    auto holder = fileshare::SharedFile::open(dir_ / "QBXDATA.CNT", fileshare::Access::ReadWrite,
                                              fileshare::Share::DenyAll,
                                              fileshare::Disposition::OpenExisting);
    ASSERT_TRUE(holder);
    // A busy counter returns 0 and reports one box, whereas the free one above returned the stored
    // 5 silently.
    EXPECT_EQ(windows::Get_NextCounter(file("QBXDATA.INI"), 1, {2, 0.01}), 0);
    EXPECT_EQ(
        boxes_,
        QStringList{QStringLiteral("Quillbox Retrieval|%1| 13028").arg(forms::vbExclamation)});
}

} // namespace
} // namespace tvx::test
