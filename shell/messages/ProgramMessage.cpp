/*
 * Shows a message box titled kProgramTitle and returns MsgBox's result.
 */
#include "shell/messages/ProgramMessage.h"

#include "shell/state/ProgramIdentity.h"

namespace tvx::shell {

int Show_Message(const QString& prompt, int style) {
    return forms::MsgBox(prompt, style, kProgramTitle);
}

} // namespace tvx::shell
