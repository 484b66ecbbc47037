// The main window in each of the nine languages: every menu caption that
// has a text number shows that text, fixed captions stay, tooltips are
// texts, the Asian languages are drawn with a CJK font, and "/NUMS" shows
// the numbers.

#include "windows/main/tests/MainTestBase.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "windows/main/MenuTable.h"

#include <QFontDatabase>
#include <QMenuBar>

namespace tvx::test {
namespace {

using CaptionsTest = MainTestBase;

// menuItem gives null for a name it does not know, and the result is used unchecked here, so the
// name must be one from the menu table.
QString caption(windows::frm_Main& main, const char* name) {
    return main.menuItem(QString::fromLatin1(name))->text();
}

TEST_F(CaptionsTest, EveryNumberedMenuAndTooltipHasItsTextInEachLanguage) {
    for (int lang = 1; lang <= 9; ++lang) {
        SCOPED_TRACE(lang);
        language(lang);
        // The language is chosen before the window is loaded, because the captions and tooltips
        // are set during the load. Each pass therefore loads a window of its own.
        auto& main = loadMain();
        EXPECT_EQ(services::programState().CurrentLanguage, lang);
        for (const windows::MenuEntry& entry : windows::menuTable()) {
            const QString shown = caption(main, entry.name);
            // Separators also carry text number 0, so they are sorted out before the fixed
            // captions. The string_view makes this a comparison of characters instead of pointers.
            if (entry.text == 0 && std::string_view(entry.caption) == "-") {
                EXPECT_TRUE(main.menuItem(QString::fromLatin1(entry.name))->isSeparator());
                continue;
            }
            if (entry.text == 0) {
                EXPECT_EQ(shown, QString::fromUtf8(entry.caption)) << entry.name;
                continue;
            }
            // Equality alone would also hold if the text lookup gave an empty string or "x" on
            // both sides, so the two checks after it rule those out.
            EXPECT_EQ(shown, services::Get_Text(entry.text)) << entry.name;
            EXPECT_FALSE(shown.isEmpty()) << entry.name;
            EXPECT_NE(shown, "x") << entry.name;
        }
        // The actions count from 0 and the captions from 1, so action 0 reads "add_in_1" and
        // action 9 "add_in_10", whatever the language.
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(main.menuItem(u"men_add_ins")->menu()->actions()[i]->text(),
                      QStringLiteral("add_in_%1").arg(i + 1));
        }
        // Tooltips: texts, and the three replaced at start.
        const std::pair<kvcontrols::KVButton*, int> tips[] = {
            {&main.cmd1(1), 180},       {&main.cmd1(2), 12242},    {&main.cmd1(4), 12333},
            {&main.cmd1(0), 12074},     {&main.cmd2(0), 12023},    {&main.cmd2(12), 12305},
            {&main.cmdImage(0), 12098}, {&main.cmdMemo(1), 12349}, {&main.cmd5(), 12027}};
        for (const auto& [button, number] : tips) {
            EXPECT_EQ(button->toolTip(), services::Get_Text(static_cast<std::int16_t>(number)))
                << button->objectName().toStdString();
        }
        // No event loop runs between the passes, so deferred deletions are carried out by hand.
        // Otherwise objects of the old window could still be alive when the next one loads. The
        // reference main must not be used after this.
        forms::unloadForm(&main);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CaptionsTest, GermanFrenchAndTheFixedCaptions) {
    language(1);
    auto& german = loadMain();
    EXPECT_EQ(caption(german, "men_file"), "&Datei");
    EXPECT_EQ(caption(german, "men_file_quit"), "&Ende");
    // These two captions have no text number, so they read the same in German as in any other
    // language.
    EXPECT_EQ(caption(german, "men_file_scanner_twain"), "&TWAIN");
    EXPECT_EQ(caption(german, "men_cold"), "&COLD");
    forms::unloadForm(&german);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    language(3);
    auto& french = loadMain();
    EXPECT_EQ(caption(french, "men_file"), "&Fichier");
    EXPECT_EQ(caption(french, "men_options_compression_settings_palvera"), "&Palvera");
    // Two items share text 315, and the Search menu shares 10 with an item.
    EXPECT_EQ(caption(french, "men_options_settings"), caption(french, "men_cold_settings"));
    EXPECT_EQ(caption(french, "men_search"), caption(french, "men_edit_search"));
}

TEST_F(CaptionsTest, AsianLanguagesAreDrawnWithTheirCjkFont) {
    // The family name itself is compared below, so without the font installed the test would fail
    // for a reason that lies outside the program.
    if (!QFontDatabase::hasFamily("Noto Sans CJK JP")) {
        GTEST_SKIP() << "no CJK font on this desktop";
    }
    language(4);
    auto& main = loadMain();
    EXPECT_EQ(caption(main, "men_file"), QString::fromUtf8("ファイル(&F)"));
    EXPECT_EQ(main.menuBar()->font().family(), "Noto Sans CJK JP");
    // The brightness label has a caption number: its caption and its font.
    auto* label = main.findChild<kvcontrols::KVLabel*>("KVLabel1_1");
    EXPECT_EQ(label->caption(), services::Get_Text(12121));
    EXPECT_EQ(label->fontObject()->name(), "Noto Sans CJK JP");
    EXPECT_FALSE(label->fontObject()->bold());
}

TEST_F(CaptionsTest, TextNumberModeShowsTheNumbers) {
    // Set before the load, since the captions are formed there. Menu captions show the number
    // after a blank, as in " 181", while tooltips and the label show it bare. An item without a
    // number, such as "&OCR", keeps its caption.
    services::programState().ShowTextNumbers = true;
    auto& main = loadMain();
    EXPECT_EQ(caption(main, "men_file"), " 181");
    EXPECT_EQ(caption(main, "men_help_info"), " 324");
    EXPECT_EQ(caption(main, "men_ocr"), "&OCR");
    // Tooltips keep their numbers; the label its Tag.
    EXPECT_EQ(main.cmd2(0).toolTip(), "12023");
    EXPECT_EQ(main.findChild<kvcontrols::KVLabel*>("KVLabel1_1")->caption(), "12121");
}

TEST_F(CaptionsTest, HiddenTooltipsSettingClearsTheButtonsTooltips) {
    // The setting has to be in place before the window loads. One button from each of two arrays
    // is then checked.
    setting("Hide Tooltips", "TRUE");
    auto& main = loadMain();
    EXPECT_TRUE(main.cmd1(0).toolTip().isEmpty());
    EXPECT_TRUE(main.cmd2(5).toolTip().isEmpty());
}

} // namespace
} // namespace tvx::test
