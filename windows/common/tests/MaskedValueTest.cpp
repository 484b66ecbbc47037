// Stored values in masked fields: each mask kind of the demo archive and of
// the field's mask classes, with values shorter, as long as and longer than
// the template. What the field shows is the value laid where its literals
// meet the mask's, and a field that shows it gives back the text read here.

#include "windows/common/MaskedValue.h"

#include "controls/maskedtext/KVMaskedText.h"

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

TEST(MaskedValue, AValueStandsWhereItsLiteralsMeetTheMasks) {
    struct Case {
        const char* mask;
        const char* charList;
        QString value;
        QString shown; // what the field shows
    };
    const Case cases[] = {
        // the demo archive's amount, date, invoice number and plain fields
        {"#########.##", "", "13851.10", "    13851.10"},
        {"#########.##", "", "5.5", "        5.5 "},
        {"#########.##", "", "123456789.12", "123456789.12"},
        {"#########.##", "", "1234567890.12", "123456789..1"}, // laid as any text
        {"#########.##", "", "13851", "13851    .  "},
        {"##.##.####", "", "20.01.2020", "20.01.2020"},
        {"##.##.####", "", "1", "1 .  .    "},
        {"##.##.####", "", "20.01.20201", "20.01.2020"},
        {"R-########", "", "R-10000007", "R-10000007"},
        {"R-########", "", "R-1234", "R-1234    "},
        {"R-########", "", "10000007", "R-10000007"},
        {"R-########", "", "R-100000071", "R-10000007"},
        {"********", "", "Müller", "Müller  "},
        {"********", "", "   12", "   12   "},
        {"********", "", "abcdefgh", "abcdefgh"},
        {"********", "", "abcdefghi", "abcdefgh"},
        // the mask classes
        {"%%%%", "", "12", "12  "},
        {"%%%%", "", "12a", "12  "},
        {"UU-###", "", "ab-123", "AB-123"},
        {"UU-###", "", "ab", "AB-   "},
        {"UU-###", "", "-12", "  -12 "},
        {"LL", "", "ÄB", "äb"},
        {"??", "AB", "A", "A "},
        {"??", "AB", "Ab", "A "},
        {"\\\\#", "", "\\5", "\\5"},
        {"\\\\#", "", "5", "\\5"},
        {"(###)", "", "12", "(12 )"},
        {"(###)", "", "(123)", "(123)"},
    };
    kvcontrols::KVMaskedText field;
    for (const Case& c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        field.setEditMask(mask);
        field.setCharList(QString::fromUtf8(c.charList));
        field.setText(valueForMask(c.value, mask, field.charList()));
        EXPECT_EQ(field.text(), c.shown) << c.mask << " " << c.value.toStdString();
    }
    // A field without a mask shows the value as it is.
    EXPECT_EQ(valueForMask(QStringLiteral(" a.b "), QString(), QString()), " a.b ");
    EXPECT_EQ(valueForMask(QString(), QStringLiteral("##.##.####"), QString()), QString());
}

} // namespace
} // namespace tvx::windows
