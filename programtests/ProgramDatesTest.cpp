// Dates the program writes into a masked field follow the field's mask
// whatever the machine's locale: under C.UTF-8 as under German.

#include "testsupport/ProgramWindowTest.h"

#include "services/state/ProgramState.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QDate>
#include <QLocale>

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
        QLocale::setDefault(std::string(GetParam()).starts_with("de")
                                ? QLocale(QLocale::German, QLocale::Germany)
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

INSTANTIATE_TEST_SUITE_P(Locales, ProgramDatesTest, ::testing::Values("C.UTF-8", "de_DE.UTF-8"));

} // namespace
} // namespace tvx::test
