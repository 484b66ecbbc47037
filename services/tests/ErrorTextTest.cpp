// The program's words for an error without a text of its own: its number
// and the description of the layer that raised it.

#include "services/messages/ErrorText.h"

#include "platform/dao/DaoError.h"
#include "platform/vbrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tvx::services {
namespace {

// Each row compares a finished text with its expected form. standardErrorText finds the
// description by number and places the insert, inside the sentence for 3314 but after a colon for
// 76. errorText takes the description as given, or an exception: a DaoError brings its own number
// 3021, while a plain std::runtime_error has none and comes out as 51 with its what() text.
TEST(ErrorTextTest, NumbersCarryTheDescriptionOfTheirLayer) {
    struct Case {
        const char* what;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"the engine's", standardErrorText(3218),
         QStringLiteral("Error (3218): Could not update; currently locked.")},
        {"the engine's with its insert", standardErrorText(3314, QStringLiteral("Customer")),
         QStringLiteral("Error (3314): The field 'Customer' cannot contain a Null value because "
                        "the Required property for this field is set to True. Enter a value in "
                        "this field.")},
        {"the run-time's", standardErrorText(70), QStringLiteral("Error (70): Permission denied")},
        {"the run-time's with a path", standardErrorText(76, QStringLiteral("/a/POSTIDX/")),
         QStringLiteral("Error (76): Path not found: /a/POSTIDX/")},
        {"a layer's own description", errorText(-303, QStringLiteral("Printer error")),
         QStringLiteral("Error (-303): Printer error")},
        {"a numbered failure", errorText(dao::DaoError(3021, "No current record.")),
         QStringLiteral("Error (3021): No current record.")},
        {"any other failure", errorText(std::runtime_error("bad")),
         QStringLiteral("Error (51): bad")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.what;
        // Whatever the builders produce must be recognised again, the text with the negative
        // number included.
        EXPECT_TRUE(isErrorText(c.text)) << c.what;
    }
    // The word "Error" alone is not enough: both texts lack the number in parentheses.
    EXPECT_FALSE(isErrorText(QStringLiteral("Error: something")));
    EXPECT_FALSE(isErrorText(QStringLiteral("Error opening file.")));
}

} // namespace
} // namespace tvx::services
