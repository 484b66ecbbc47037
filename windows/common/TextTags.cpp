#include "windows/common/TextTags.h"

#include "services/text/TextLookup.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace tvx::windows {
namespace {

void setCaption(QWidget& control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
        label->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(&control)) {
        frame->setTitle(text);
    } else {
        // The control library's captions.
        control.setProperty("Caption", text);
    }
}

} // namespace

void Tag_Caption(QWidget& control, std::int16_t TextNumber) {
    control.setProperty("Tag", QString::number(TextNumber));
    const QString text = services::Get_Text(TextNumber);
    if (!text.isEmpty()) {
        setCaption(control, text);
    }
}

} // namespace tvx::windows
