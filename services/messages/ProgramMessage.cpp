/*
 * Passes prompt and style to forms::MsgBox under the program title and returns its result.
 */
#include "services/messages/ProgramMessage.h"

#include "services/state/ProgramIdentity.h"

namespace tvx::services {

int Show_Message(const QString& prompt, int style) {
    return forms::MsgBox(prompt, style, kProgramTitle);
}

} // namespace tvx::services
