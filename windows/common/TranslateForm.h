#pragma once
// Puts the current language into a window that is designed with German
// texts: a control's dynamic property "Tag" holds the text number of its
// caption, a button's tooltip holds the text number of its tooltip. For
// the Japanese and Chinese languages the controls also get the language's
// font, so that the texts are drawn in the right script. The window's own
// caption, its menus and grid headings are left alone.

#include <QFont>
#include <QString>

#include <cstdint>

class QWidget;

namespace tvx::windows {

void Translate_Form(QWidget& Form);

// The number a Tag or tooltip text holds, read as the forms runtime reads a
// number from text: leading blanks skipped, the digits up to the first other
// character; nothing numeric, or a number too large for 16 bits, gives 0.
std::int16_t textNumberOf(const QString& text);

// True for the languages drawn with a CJK font (4, 5 and 6).
bool isAsianLanguage(std::int16_t language);

// The font family that draws a language's script: the named one when this
// desktop has it, else the CJK font of the language (Japanese, traditional
// or simplified Chinese); empty for the other languages.
QString languageFontFamily(std::int16_t language, const QString& named);

} // namespace tvx::windows
