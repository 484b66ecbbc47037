/*
 * Settles which of several image windows sharing one name a command gets.
 */
#include "commands/windows/ImageWindow.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/MdiFrame.h"

namespace tvx::commands {

ImageWindow* Get_ImageForm() {
    if (MdiFrame* frame = findWindow<MdiFrame>(kMainWindow)) {
        QWidget* active = frame->ActiveForm();
        // A working copy passes this test too, so an active copy wins over the main image window.
        if (active != nullptr && forms::formName(active).toUpper() == kImageWindow.toUpper()) {
            if (auto* image = dynamic_cast<ImageWindow*>(active)) {
                return image;
            }
        }
    }
    // Also reached when no main window is loaded.
    return findWindow<ImageWindow>(kImageWindow);
}

} // namespace tvx::commands
