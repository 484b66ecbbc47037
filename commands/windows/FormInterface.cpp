/*
 * Turns Qt's window-state flags into a single number for callers to compare.
 */
#include "commands/windows/FormInterface.h"

#include <QMdiSubWindow>

namespace tvx::commands {

std::int16_t WindowState(const QWidget& window) {
    const QWidget* frame = qobject_cast<const QMdiSubWindow*>(window.parentWidget());
    const Qt::WindowStates state = (frame != nullptr ? frame : &window)->windowState();
    // Tested first because the flags can combine: a window both minimised and maximised gives 1.
    if (state & Qt::WindowMinimized) {
        return 1;
    }
    if (state & Qt::WindowMaximized) {
        return 2;
    }
    return 0;
}

} // namespace tvx::commands
