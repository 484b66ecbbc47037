#pragma once
// Controls whose caption is an interface text carry its TextNumber in their
// Tag, as the windows are designed; the window translation reads it again
// for every new language (Translate_Form). Tag_Caption marks a control and
// gives it the text of the current language at once. The Tag and the
// character set of a control's language font are kept with the control and
// reached only through the functions here.

#include <QString>

#include <cstdint>

class QWidget;

namespace tvx::windows {

// Sets the control's Tag to the number and its caption (button, check box,
// option, label, frame title, KVLabel or KVButton caption) to the text.
void Tag_Caption(QWidget& control, std::int16_t TextNumber);

// The control's Tag (a text number, or any text the design gave it).
void setTag(QWidget& control, const QString& tag);
QString tagOf(const QWidget& control);

// The character set of the language font a control was given (0 none).
void setFontCharSet(QWidget& control, int charSet);
int fontCharSetOf(const QWidget& control);

} // namespace tvx::windows
