// Dates in a masked field follow the field's mask whatever the machine's
// locale: under C.UTF-8 as under German and English (United States).

#include "testsupport/ProgramWindowTest.h"

#include "services/state/ProgramState.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <clocale>
#include <string>

namespace tvx::test {
namespace {

class ProgramDatesTest : public ProgramWindowTest,
                         public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        const char* previous = std::setlocale(LC_ALL, nullptr);
        saved_ = previous != nullptr ? previous : "C";
        // scripts/install-deps installs and generates both locales.
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << GetParam() << " is missing: scripts/install-deps generates it";
        savedLocale_ = QLocale();
        const std::string name = GetParam();
        QLocale::setDefault(name.starts_with("de") ? QLocale(QLocale::German, QLocale::Germany)
                            : name.starts_with("en")
                                ? QLocale(QLocale::English, QLocale::UnitedStates)
                                : QLocale::c());
    }
    void TearDown() override {
        QLocale::setDefault(savedLocale_);
        std::setlocale(LC_ALL, saved_.c_str());
        ProgramWindowTest::TearDown();
    }
    std::string saved_;
    QLocale savedLocale_;
};

TEST_P(ProgramDatesTest, TodayInADateFieldReadsAsItsMaskShows) {
    startProgram();
    // A user who may scan: the scan row is the work row.
    services::programState().UserLevel = 80;
    openDemoArchive();
    QWidget* archive = window(QStringLiteral("frm_Archiv"));
    ASSERT_NE(archive, nullptr);
    auto* clear = find<kvcontrols::KVButton>(*archive, QStringLiteral("cmdScan_3"));
    ASSERT_NE(clear, nullptr);
    click(*clear);
    auto* date = find<kvcontrols::KVMaskedText>(*archive, QStringLiteral("txtScan_1"));
    ASSERT_NE(date, nullptr);
    ASSERT_EQ(date->editMask(), QStringLiteral("##.##.####"));
    EXPECT_EQ(date->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// A record's date is read day first in every locale: 20.01.2020 typed into
// the edit row passes Enter (the focus moves on to the next field) and is
// saved as typed.
TEST_P(ProgramDatesTest, ADottedDateInTheEditRowIsDayMonthYear) {
    startProgram();
    services::programState().UserLevel = 80;
    openDemoArchive();
    QWidget* archive = window(QStringLiteral("frm_Archiv"));
    ASSERT_NE(archive, nullptr);
    click(*find<QPushButton>(*window(QStringLiteral("frm_Search")), QStringLiteral("OK_CMD")));
    click(*find<kvcontrols::KVButton>(*archive, QStringLiteral("cmdCommand1_2")));
    auto* date = find<kvcontrols::KVMaskedText>(*archive, QStringLiteral("txtEdit_1"));
    ASSERT_NE(date, nullptr);
    ASSERT_EQ(date->editMask(), QStringLiteral("##.##.####"));
    date->setFocus();
    settle();
    date->setSelStart(0);
    date->setSelLength(static_cast<int>(date->text().size()));
    QTest::keyClicks(date->innerTextBox(), QStringLiteral("20012020"));
    ASSERT_EQ(date->text(), QStringLiteral("20.01.2020"));
    keyToFocus(Qt::Key_Return);
    auto* next = find<kvcontrols::KVMaskedText>(*archive, QStringLiteral("txtEdit_2"));
    EXPECT_EQ(QApplication::focusWidget(), next->innerTextBox())
        << "Enter was refused in the date field under " << GetParam();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramDatesTest,
                         ::testing::Values("C.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"));

} // namespace
} // namespace tvx::test
