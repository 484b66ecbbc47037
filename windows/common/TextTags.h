#pragma once
// Controls whose caption is an interface text carry its TextNumber in their
// "Tag" property, as the windows are designed; the window translation reads
// it again for every new language. Tag_Caption marks a control and gives it
// the text of the current language at once, so a dialog shows its texts
// before and without a later translation run.

#include <QList>

#include <cstdint>

class QWidget;

namespace tvx::windows {

// Sets the control's Tag to the number and its caption (button, check box,
// option, label, frame title, KVLabel or KVButton caption) to the text.
void Tag_Caption(QWidget& control, std::int16_t TextNumber);

// Captions of the given controls again from their Tags, in the current
// language (a dialog that switches the language while it is open).
void Caption_FromTags(const QList<QWidget*>& controls);

} // namespace tvx::windows
