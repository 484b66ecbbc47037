// What the program tells its user comes from the language table: a search
// the database refuses is one without hits ("No matches found.") in the
// chosen language, and the program stays as usable as after any search.

#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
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

INSTANTIATE_TEST_SUITE_P(Languages, ProgramMessagesTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("German")
                                                    : std::string("English");
                         });

} // namespace
} // namespace tvx::test
