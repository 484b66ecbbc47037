// The window translation: captions from the Tag's number, tooltips of
// buttons, the number display mode, hidden tooltips and the fonts of the
// Asian languages.

#include "testsupport/ProgramTest.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "testsupport/OffscreenApp.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tvx::test {
namespace {

// A small dialog as designed: German captions, numbers in Tag and tooltips.
struct Dialog {
    // The form stands first so that it is destroyed last: members go in reverse order, and each
    // child then takes itself off its parent. Were the form to go first, it would delete children
    // that live inside this struct and not on the heap.
    QWidget form;
    QPushButton ok{"&OK", &form};
    QPushButton cancel{"&Abbruch", &form};
    QPushButton tipped{&form};
    QLabel letterTag{"Entwurf", &form};
    QLabel plain{"ohne", &form};
    QGroupBox frame{"Rahmen", &form};
    QListWidget list{&form};
    QLineEdit text{&form};
    kvcontrols::KVButton kvbutton{&form};

    // Two ways to carry a text number are set up here: the Tag for captions, the tooltip itself
    // for the two buttons without a Tag. The label "plain" gets neither.
    Dialog() {
        windows::setTag(ok, "6");
        windows::setTag(cancel, "31");
        tipped.setToolTip("204");
        windows::setTag(letterTag, "B");
        windows::setTag(frame, "12247");
        // The frame starts bold so that the font test can see the translation replace the weight
        // along with the family.
        QFont bold = frame.font();
        bold.setBold(true);
        frame.setFont(bold);
        kvbutton.setToolTip("13040");
    }
};

class TranslateFormTest : public ProgramTest {
  protected:
    void SetUp() override {
        // The application must exist before a widget is built, and the tests build a Dialog right
        // away.
        ensureOffscreenApp();
        ProgramTest::SetUp();
        // These tests look texts up through this library; TearDown sets the other path again, so
        // the choice does not carry over into later tests.
        services::setTextLibraryPath(TVX_KVLANG32);
    }
    void TearDown() override {
        services::setTextLibraryPath(TVX_FAKE_KVLANG32);
        ProgramTest::TearDown();
    }
};

TEST_F(TranslateFormTest, CaptionsAndTooltipsInTheCurrentLanguage) {
    // Each row holds a language number and the wording expected for texts 6 and 31; language 1
    // gives back the designed German caption.
    const std::tuple<int, const char*, const char*> cases[] = {
        {2, "&OK", "&Cancel"}, {1, "&OK", "&Abbruch"}, {3, "&OK", "&Annuler"}};
    for (const auto& [language, ok, cancel] : cases) {
        services::programState().CurrentLanguage = static_cast<std::int16_t>(language);
        // A new dialog per language is needed, as translating replaces the number in a tooltip by
        // its text and leaves nothing to look up the next time.
        Dialog d;
        windows::Translate_Form(d.form);
        EXPECT_EQ(d.ok.text(), ok);
        EXPECT_EQ(d.cancel.text(), cancel);
        EXPECT_EQ(d.letterTag.text(), "Entwurf"); // a letter reads as no number
        EXPECT_EQ(d.tipped.toolTip(), services::Get_Text(204));
        EXPECT_EQ(d.kvbutton.toolTip(), services::Get_Text(13040));
        // A second run leaves the translated tooltips as they are.
        windows::Translate_Form(d.form);
        EXPECT_EQ(d.tipped.toolTip(), services::Get_Text(204));
    }
}

TEST_F(TranslateFormTest, NumberModeAndHiddenTooltips) {
    // In number mode a caption becomes its Tag, so "&OK" turns into "6", and a tooltip keeps the
    // number it was designed with.
    services::programState().ShowTextNumbers = true;
    Dialog numbers;
    windows::Translate_Form(numbers.form);
    EXPECT_EQ(numbers.ok.text(), "6");
    EXPECT_EQ(numbers.plain.text(), ""); // the Tag as it stands: empty
    EXPECT_EQ(numbers.tipped.toolTip(), "204");

    // Number mode goes off again before the second half, so that the empty tooltips can come from
    // HideTooltips alone.
    services::programState().ShowTextNumbers = false;
    services::programState().Settings.HideTooltips = true;
    Dialog hidden;
    windows::Translate_Form(hidden.form);
    EXPECT_TRUE(hidden.tipped.toolTip().isEmpty());
    EXPECT_TRUE(hidden.kvbutton.toolTip().isEmpty());
}

TEST_F(TranslateFormTest, AsianLanguagesGetTheirFont) {
    if (!QFontDatabase::hasFamily("Noto Sans CJK JP")) {
        GTEST_SKIP() << "no CJK font on this desktop";
    }
    services::ProgramState& s = services::programState();
    s.CurrentLanguage = 4;
    // Both font names get the same value, so the result does not depend on which of the two is
    // used.
    s.LanguageFontName1 = s.LanguageFontName2 = QString::fromUtf8("ＭＳ Ｐゴシック");
    s.LanguageCharSet = 128;
    s.LanguageFontSize = 9;
    Dialog d;
    // Taken before the translation, to show that a plain label keeps its own font while the frame,
    // the list and the text box change theirs.
    const QFont plainBefore = d.plain.font();
    windows::Translate_Form(d.form);
    // The Windows font is not here: the desktop's Japanese font stands in.
    EXPECT_EQ(d.frame.font().family(), "Noto Sans CJK JP");
    EXPECT_FALSE(d.frame.font().bold());
    EXPECT_EQ(windows::fontCharSetOf(d.frame), 128);
    EXPECT_EQ(d.list.font().family(), "Noto Sans CJK JP");
    EXPECT_EQ(d.text.font().pointSize(), 9);
    EXPECT_EQ(d.plain.font(), plainBefore);
    // The KVButton keeps name and character set in a font object of its own, so they are read
    // there and not from the widget's font.
    EXPECT_EQ(d.kvbutton.fontObject()->name(), "Noto Sans CJK JP");
    EXPECT_EQ(d.kvbutton.fontObject()->charset(), 128);
    EXPECT_EQ(d.frame.title(), services::Get_Text(12247));
}

// Leading blanks are skipped and reading stops at the first character that is no digit: "  12a"
// gives 12. Without a number the answer is 0, and so it is for 99999, which is more than a 16-bit
// text number can hold (32767).
TEST(TextNumberOf, ReadsTheLeadingDigits) {
    EXPECT_EQ(windows::textNumberOf("  12a"), 12);
    EXPECT_EQ(windows::textNumberOf("B"), 0);
    EXPECT_EQ(windows::textNumberOf(" "), 0);
    EXPECT_EQ(windows::textNumberOf("99999"), 0);
}

} // namespace
} // namespace tvx::test
