#pragma once
// Message boxes of the program: the program title as the box title.

#include "platform/forms/MessageBox.h"

#include <QString>

namespace tvx::services {

int Show_Message(const QString& prompt, int style = forms::vbOKOnly);

} // namespace tvx::services
