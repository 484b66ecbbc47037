// What the program tells its user comes from the language table: a search
// the database refuses is one without hits ("No matches found.") in the
// chosen language, and the program stays as usable as after any search; the
// check of every program test's message boxes tells table texts from typed
// English sentences.

#include "testsupport/ProgramMessages.h"
#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "services/messages/ErrorText.h"
#include "services/text/TextLookup.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/main/frm_Main.h"

#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace tvx::test {
namespace {

class ProgramMessagesTest : public ProgramWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramMessagesTest, ASearchTheDatabaseRefusesFindsNothing) {
    startProgram(GetParam());
    openDemoArchive();
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    QPushButton* start = find<QPushButton>(*search, QStringLiteral("OK_CMD"));
    click(*start);
    ASSERT_NE(shownRecord(), 0);
    messages_.clear();

    // A bracket that opens a character set and never closes it.
    auto* customer = find<QLineEdit>(*search, QStringLiteral("feldsuch0"));
    ASSERT_NE(customer, nullptr);
    customer->setText(QStringLiteral("Alpen[Druck"));
    click(*start);
    EXPECT_EQ(messages_, QStringList{services::Get_Text(12328)});
    EXPECT_EQ(shownRecord(), 0);
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(find<KVView>(*image, QStringLiteral("KVView1"))->hBmp(), 0);
    auto* list = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_RowCount(), 0);
    EXPECT_TRUE(main().isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The next search runs as ever.
    messages_.clear();
    customer->setText(QStringLiteral("*"));
    click(*start);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_NE(shownRecord(), 0);
}

// The check every program test makes of each message box: a table text in
// the chosen language with its details, or the numbered-error form, passes;
// an English sentence typed into the program does not.
TEST_P(ProgramMessagesTest, OnlyTableTextsPassAsMessages) {
    startProgram(GetParam());
    const QString path = QStringLiteral("/archive.QBX/00/00/00/00000001.TIF");
    const QString accepted[] = {
        services::Get_Text(89) + QStringLiteral("\r\n") + path,
        services::Get_Text(264, path),
        services::Get_Text(12202) + QStringLiteral("Path/File access error"),
        services::Get_Text(12791, QStringLiteral("Pages")) + QStringLiteral(" 12.00"),
        services::standardErrorText(3218),
        QStringLiteral("Error (3): Path not found\r\nSource: a\r\nTarget: b"),
    };
    for (const QString& message : accepted) {
        EXPECT_TRUE(isProgramMessage(message)) << message.toStdString();
    }
    const QString refused[] = {
        QStringLiteral("Nothing was printed: no printer is installed or none can be reached."),
        QStringLiteral("Page 3 of the record names no page file."),
        QStringLiteral("No free name in the post-index folder."),
        QStringLiteral("Error: another change of this folder is still running."),
        services::Get_Text(67) + QStringLiteral(" 3 of the record has no page row."),
    };
    for (const QString& message : refused) {
        EXPECT_FALSE(isProgramMessage(message)) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramMessagesTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("German")
                                                    : std::string("English");
                         });

} // namespace
} // namespace tvx::test
