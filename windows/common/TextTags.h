#pragma once
// Controls whose caption is an interface text carry its TextNumber in their
// "Tag" property, as the windows are designed; the window translation reads
// it again for every new language (Translate_Form). Tag_Caption marks a
// control and gives it the text of the current language at once.

#include <cstdint>

class QWidget;

namespace tvx::windows {

// Sets the control's Tag to the number and its caption (button, check box,
// option, label, frame title, KVLabel or KVButton caption) to the text.
void Tag_Caption(QWidget& control, std::int16_t TextNumber);

} // namespace tvx::windows
