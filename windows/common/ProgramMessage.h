#pragma once
// Message boxes of the program: the program title as the box title.

#include "services/messages/Notice.h"

#include "platform/forms/MessageBox.h"

#include <QString>

namespace tvx::windows {

int Show_Message(const QString& prompt, int style = forms::vbOKOnly);

// Shows what an operation reported, one box per notice, in order: OK only,
// with the icon the notice's kind names.
void showNotices(const services::Notices& notices);

} // namespace tvx::windows
