/*
 * Shows message boxes under the program's title, either one prompt or a list of notices.
 */
#include "windows/common/ProgramMessage.h"

#include "services/state/ProgramIdentity.h"

namespace tvx::windows {

int Show_Message(const QString& prompt, int style) {
    return forms::MsgBox(prompt, style, services::kProgramTitle);
}

void showNotices(const services::Notices& notices) {
    for (const services::Notice& notice : notices) {
        // Plain stays with the OK button alone, and the other kinds add their icon to it. The
        // returned button is dropped, since OK is the only choice.
        int style = forms::vbOKOnly;
        switch (notice.kind) {
        case services::Notice::Kind::Plain:
            break;
        case services::Notice::Kind::Information:
            style |= forms::vbInformation;
            break;
        case services::Notice::Kind::Warning:
            style |= forms::vbExclamation;
            break;
        }
        Show_Message(notice.text, style);
    }
}

} // namespace tvx::windows
