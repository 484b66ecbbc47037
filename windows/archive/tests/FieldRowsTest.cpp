// The field rows: what the attribute codes write into a row by themselves
// when a record is shown or a row is cleared, and the archive's field
// definitions on the four rows.

#include "windows/archive/FieldRows.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tvx;
using namespace tvx::windows;

namespace {

class FieldRowsTest : public test::ProgramTest {
  protected:
    void SetUp() override {
        test::ensureOffscreenApp();
        ProgramTest::SetUp(); // the row switches take their captions from the texts
        panel_ = std::make_unique<QWidget>();
        rows_ = std::make_unique<FieldRows>(*panel_);
    }
    void TearDown() override {
        rows_.reset();
        panel_.reset();
        ProgramTest::TearDown();
    }
    // Five fields with these attribute codes and lengths.
    void define(std::array<int, 5> attributes, std::array<int, 5> lengths) {
        archive::ArchiveConfiguration config;
        for (std::size_t i = 0; i < 5; ++i) {
            config.fields[i].name = QStringLiteral("F%1").arg(i + 1);
            config.fields[i].attribute = attributes[i];
            config.fields[i].length = lengths[i];
        }
        rows_->applyConfiguration(config);
    }
    // The field's text without the blanks its template pads it with.
    QString text(FieldRow r, int i) {
        QString t = rows_->field(r, i).text();
        while (t.endsWith(u' ')) {
            t.chop(1);
        }
        return t;
    }

    std::unique_ptr<QWidget> panel_;
    std::unique_ptr<FieldRows> rows_;
};

TEST(FieldValues, FillAndCountUp) {
    struct Case {
        const char* value;
        int length;
        char fill;
        const char* filled;
        const char* counted;
    };
    const Case cases[] = {
        {"A9", 4, ' ', "  A9", "  B0"},       {"9", 4, ' ', "   9", "   0"},
        {"00419", 5, '0', "00419", "00420"},  {"99999", 5, '0', "99999", "00000"},
        {"12345678", 4, '0', "5678", "5679"}, {"", 3, ' ', "   ", "   "},
        {"7  ", 3, '0', "007", "008"},
    };
    for (const Case& c : cases) {
        const QString filled =
            fillField(QString::fromLatin1(c.value), c.length, QChar::fromLatin1(c.fill));
        EXPECT_EQ(filled, QString::fromLatin1(c.filled)) << c.value;
        EXPECT_EQ(countedUp(filled), QString::fromLatin1(c.counted)) << c.value;
    }
}

TEST_F(FieldRowsTest, DefinitionsReachAllFourRows) {
    archive::ArchiveConfiguration config;
    config.fields[0] = {QStringLiteral("Customer"), 1, 0, QString(), QString(), 6, 0};
    config.fields[2] = {QStringLiteral("Date"),       0,  1, QStringLiteral("99.99.9999"),
                        QStringLiteral("0123456789"), 10, 3};
    rows_->applyConfiguration(config);
    for (FieldRow r : {FieldRow::Scan, FieldRow::Search, FieldRow::Edit, FieldRow::PostIndex}) {
        EXPECT_EQ(rows_->row(r).labels[0]->caption(), "Customer");
        EXPECT_FALSE(rows_->row(r).fields[1]->isVisibleTo(panel_.get())); // unnamed: hidden
        EXPECT_EQ(rows_->field(r, 0).editMask(), "******");
    }
    EXPECT_EQ(rows_->field(FieldRow::Edit, 2).editMask(), "99.99.9999");
    EXPECT_EQ(rows_->field(FieldRow::Edit, 2).charList(), "0123456789");
    // The search row takes any character up to the field length.
    EXPECT_EQ(rows_->field(FieldRow::Search, 2).editMask(), "**********");
    EXPECT_EQ(rows_->m_FieldMustExist[0], 1);
    EXPECT_EQ(rows_->m_FieldVerifyDate[2], 1);
}

TEST_F(FieldRowsTest, AShownRecordFillsOnlyTheEditRowsEmptyFields) {
    define({1, 5, 0, 2, 12}, {6, 5, 6, 4, 6});
    rows_->m_RecordFieldValues = {"Miller", "00419", "old", "  A9", "keep"};
    for (int i = 0; i < 5; ++i) {
        rows_->field(FieldRow::Edit, i).setText(QString());
    }
    rows_->field(FieldRow::Edit, 2).setText("held");
    rows_->Do_FieldAction(3, false, 0);
    EXPECT_EQ(text(FieldRow::Edit, 0), "Miller"); // kept from the record before
    EXPECT_EQ(text(FieldRow::Edit, 1), "00420");  // counted on from it
    EXPECT_EQ(text(FieldRow::Edit, 2), "held");   // holds text: untouched
    EXPECT_EQ(text(FieldRow::Edit, 3), "  B0");
    EXPECT_EQ(text(FieldRow::Edit, 4), ""); // code 12 acts like 4
    rows_->field(FieldRow::Edit, 1).setText(QString());
    rows_->Do_FieldAction(3, true, 0); // without counting up
    EXPECT_EQ(text(FieldRow::Edit, 1), "00419");
}

TEST_F(FieldRowsTest, ClearingARowSetsItsStartValues) {
    define({2, 9, 4, 12, 5}, {4, 6, 6, 6, 3});
    for (int i = 0; i < 5; ++i) {
        rows_->field(FieldRow::Scan, i).setText("abc");
    }
    rows_->Do_ClearFields(0);
    EXPECT_EQ(text(FieldRow::Scan, 0), "1");
    EXPECT_EQ(text(FieldRow::Scan, 1), "");
    EXPECT_EQ(text(FieldRow::Scan, 2), ""); // code 4 is emptied here
    EXPECT_EQ(text(FieldRow::Scan, 3), "abc");
    EXPECT_EQ(text(FieldRow::Scan, 4), "1");
    rows_->field(FieldRow::Search, 0).setText("x");
    rows_->Do_ClearFields(1);
    EXPECT_EQ(text(FieldRow::Search, 0), "");
}

} // namespace
