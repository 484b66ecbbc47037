/*
 * Keeps a control's text number and font character set as dynamic properties on the widget itself,
 * so they last as long as the control and need no table beside it. Tag_Caption stores the number
 * before it looks the text up, so a number without a text still stays on the control for a later
 * translation.
 */
#include "windows/common/TextTags.h"

#include "services/text/TextLookup.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace tvx::windows {
namespace {

// The dynamic properties the Tag and the character set are kept in: named
// here only.
constexpr const char* kTagKey = "Tag";
constexpr const char* kFontCharSetKey = "FontCharSet";

// The first matching cast decides; a control of another type is left unchanged.
void setCaption(QWidget& control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
        label->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(&control)) {
        frame->setTitle(text);
    } else if (auto* kvLabel = qobject_cast<kvcontrols::KVLabel*>(&control)) {
        kvLabel->setCaption(text);
    } else if (auto* kvButton = qobject_cast<kvcontrols::KVButton*>(&control)) {
        kvButton->setCaption(text);
    }
}

} // namespace

void setTag(QWidget& control, const QString& tag) {
    control.setProperty(kTagKey, tag);
}

QString tagOf(const QWidget& control) {
    return control.property(kTagKey).toString();
}

void setFontCharSet(QWidget& control, int charSet) {
    control.setProperty(kFontCharSetKey, charSet);
}

// A control never given one has no such property, and the empty variant converts to 0.
int fontCharSetOf(const QWidget& control) {
    return control.property(kFontCharSetKey).toInt();
}

void Tag_Caption(QWidget& control, std::int16_t TextNumber) {
    setTag(control, QString::number(TextNumber));
    const QString text = services::Get_Text(TextNumber);
    if (!text.isEmpty()) {
        setCaption(control, text);
    }
}

} // namespace tvx::windows
