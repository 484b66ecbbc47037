/*
 * Walks through the child widgets of a window and gives them the texts, tooltips and font of the
 * current language. Translate_Form sorts a control into a Kind, and the predicates on Kind decide
 * which rules apply to it. The control's Tag is read as a text number: a known number leads to the
 * caption, an unknown one to the tooltip and font rules. The language, its font and the display
 * settings come from the program state, which must therefore hold the new language before the
 * call.
 */
#include "windows/common/TranslateForm.h"

#include "windows/common/TextTags.h"

#include "controls/button/KVButton.h"
#include "controls/core/FontObject.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>

namespace tvx::windows {
namespace {

// The kinds of control the translation tells apart.
enum class Kind {
    KVButton,
    CommandButton,
    KVLabel,
    PlainLabel,
    CheckBox,
    OptionButton,
    Frame,
    ListBox,
    ComboBox,
    Grid,
    TextBox,
    MaskedText,
    Other
};

// The first matching cast decides, and a subclass falls under its base: a QListWidget is a
// ListBox, a QTableWidget a Grid. A plain container matches nothing and becomes Other.
Kind kindOf(QWidget* w) {
    if (qobject_cast<kvcontrols::KVButton*>(w)) {
        return Kind::KVButton;
    }
    if (qobject_cast<kvcontrols::KVLabel*>(w)) {
        return Kind::KVLabel;
    }
    if (qobject_cast<kvcontrols::KVMaskedText*>(w)) {
        return Kind::MaskedText;
    }
    if (qobject_cast<QPushButton*>(w)) {
        return Kind::CommandButton;
    }
    if (qobject_cast<QCheckBox*>(w)) {
        return Kind::CheckBox;
    }
    if (qobject_cast<QRadioButton*>(w)) {
        return Kind::OptionButton;
    }
    if (qobject_cast<QGroupBox*>(w)) {
        return Kind::Frame;
    }
    if (qobject_cast<QLabel*>(w)) {
        return Kind::PlainLabel;
    }
    if (qobject_cast<QComboBox*>(w)) {
        return Kind::ComboBox;
    }
    if (qobject_cast<QTableView*>(w)) {
        return Kind::Grid;
    }
    if (qobject_cast<QListView*>(w)) {
        return Kind::ListBox;
    }
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w)) {
        return Kind::TextBox;
    }
    return Kind::Other;
}

bool hasCaption(Kind k) {
    switch (k) {
    case Kind::KVButton:
    case Kind::CommandButton:
    case Kind::KVLabel:
    case Kind::PlainLabel:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::Frame:
        return true;
    default:
        return false;
    }
}

bool takesTooltip(Kind k) {
    return k == Kind::KVButton || k == Kind::CommandButton;
}

// The eleven kinds that take the language font without a caption number.
bool takesSecondFontRule(Kind k) {
    return k != Kind::PlainLabel && k != Kind::Other;
}

// The casts are unchecked, so k must be what kindOf gave for this widget. A kind added to
// hasCaption needs a case here too, or its text is silently dropped.
void setCaption(QWidget* w, Kind k, const QString& text) {
    switch (k) {
    case Kind::KVButton:
        static_cast<kvcontrols::KVButton*>(w)->setCaption(text);
        break;
    case Kind::KVLabel:
        static_cast<kvcontrols::KVLabel*>(w)->setCaption(text);
        break;
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
        static_cast<QAbstractButton*>(w)->setText(text);
        break;
    case Kind::Frame:
        static_cast<QGroupBox*>(w)->setTitle(text);
        break;
    case Kind::PlainLabel:
        static_cast<QLabel*>(w)->setText(text);
        break;
    default:
        break;
    }
}

struct LanguageFont {
    QString name1; // every control but list boxes
    QString name2; // list boxes
    std::int16_t charSet = 0;
    std::int16_t size = 0;
};

// Name (when it can be set), regular weight, character set and, for text
// boxes, the size. The control library's controls change their font object
// in place; the others take a new QFont and keep the character set beside it.
void applyLanguageFont(QWidget* w, Kind k, const LanguageFont& f, bool withSize) {
    const QString& named = k == Kind::ListBox ? f.name2 : f.name1;
    const QString family = languageFontFamily(services::programState().CurrentLanguage, named);
    if (auto* control = qobject_cast<kvcontrols::KVControl*>(w)) {
        kvcontrols::FontObject* font = control->fontObject();
        if (!family.isEmpty()) {
            font->setName(family);
        }
        if (withSize && f.size > 0) {
            font->setSize(f.size);
        }
        if (font->bold()) {
            font->setBold(false);
        }
        font->setCharset(f.charSet);
        return;
    }
    QFont font = w->font();
    if (!family.isEmpty()) {
        font.setFamilies({family});
    }
    if (withSize && f.size > 0) {
        font.setPointSize(f.size);
    }
    // The test spares lighter weights: setBold(false) on a light font would raise it to normal.
    if (font.bold()) {
        font.setBold(false);
    }
    w->setFont(font);
    setFontCharSet(*w, int(f.charSet));
}

void refresh(QWidget* w, Kind k) {
    if (k == Kind::KVButton) {
        static_cast<kvcontrols::KVButton*>(w)->Refresh();
    } else if (k == Kind::KVLabel) {
        static_cast<kvcontrols::KVLabel*>(w)->Refresh();
    }
}

} // namespace

// The digits build the value from the left: "  120 x" gives 1, 12, 120 and stops at the blank. A
// sign is not a digit, so "-5" gives 0.
std::int16_t textNumberOf(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    std::int32_t value = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 leaves 0 to 9, where
    // subtracting the code of 0 gives the value.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so value stays at or below 327679 and cannot overflow. "32768"
        // passes 3276 and then returns 0.
        if (value > 32767) {
            return 0;
        }
    }
    return static_cast<std::int16_t>(value);
}

bool isAsianLanguage(std::int16_t language) {
    return language >= 4 && language <= 6;
}

// A language outside 4 to 6 gets the named font back without a look at whether it is installed.
// For 4 to 6, when neither the named font nor the fallback is installed, the name comes back as it
// was, possibly empty.
QString languageFontFamily(std::int16_t language, const QString& named) {
    if (!isAsianLanguage(language)) {
        return named;
    }
    if (!named.isEmpty() && QFontDatabase::hasFamily(named)) {
        return named;
    }
    // The desktop's CJK fonts in place of the Windows fonts of the language.
    static const QString cjk[] = {QStringLiteral("Noto Sans CJK JP"),
                                  QStringLiteral("Noto Sans CJK TC"),
                                  QStringLiteral("Noto Sans CJK SC")};
    // The check at the top keeps the index between 0 and 2; language 5 takes entry 1, the
    // traditional Chinese font.
    const QString& family = cjk[language - 4];
    return QFontDatabase::hasFamily(family) ? family : named;
}

void Translate_Form(QWidget& Form) {
    const services::ProgramState& s = services::programState();
    const bool asian = isAsianLanguage(s.CurrentLanguage);
    const LanguageFont font{s.LanguageFontName1, s.LanguageFontName2, s.LanguageCharSet,
                            s.LanguageFontSize};
    // The collection is taken once; a control that goes while the walk runs
    // is passed over.
    QList<QPointer<QWidget>> controls;
    for (QWidget* w : Form.findChildren<QWidget*>()) {
        controls.append(w);
    }
    for (const QPointer<QWidget>& control : controls) {
        QWidget* w = control.data();
        if (w == nullptr) {
            continue;
        }
        const Kind k = kindOf(w);
        const QString tag = tagOf(*w);
        // In this mode a captioned control shows its Tag as it is, even an empty one, and fonts
        // and tooltips are left alone.
        if (s.ShowTextNumbers) {
            // The numbers themselves, on the controls that have a caption.
            if (hasCaption(k)) {
                setCaption(w, k, tag);
            }
            continue;
        }
        const std::int16_t number = textNumberOf(tag);
        const std::int32_t index = number != 0 ? services::Get_TextIndex(number) : 0;
        // A control with a known number is finished inside this block and never reaches the
        // tooltip and second font rules below.
        if (index != 0) {
            // A text box or grid whose Tag happens to be a known number is left as it is, font
            // included.
            if (!hasCaption(k)) {
                continue;
            }
            const QString text = services::Get_Text(number);
            if (text.isEmpty()) {
                continue; // the row has no text: the design caption stays
            }
            if (asian) {
                applyLanguageFont(w, k, font, false);
            }
            setCaption(w, k, text);
            continue;
        }
        // Reached by buttons whose Tag gives no known number. The tooltip is looked up by its own
        // number and stays as it stands when that is unknown.
        if (takesTooltip(k)) {
            if (s.Settings.HideTooltips) {
                w->setToolTip(QString());
            } else {
                const std::int16_t tip = textNumberOf(w->toolTip());
                if (tip != 0 && services::Get_TextIndex(tip) != 0) {
                    const QString text = services::Get_Text(tip);
                    if (!text.isEmpty()) {
                        w->setToolTip(text);
                    }
                }
            }
        }
        // A plain label is left out here: it takes the language font only together with a caption
        // text found by its number.
        if (asian && takesSecondFontRule(k)) {
            applyLanguageFont(w, k, font, k == Kind::TextBox || k == Kind::MaskedText);
            refresh(w, k);
        }
    }
}

} // namespace tvx::windows
