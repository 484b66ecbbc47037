#include "windows/common/MdiChild.h"

#include "commands/WindowNames.h"

#include "platform/forms/FormRegistry.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tvx::windows {

void placeInMainFrame(QWidget& window) {
    auto* main = qobject_cast<QMainWindow*>(forms::findForm(commands::kMainWindow));
    if (main == nullptr) {
        return;
    }
    auto* area = qobject_cast<QMdiArea*>(main->centralWidget());
    if (area == nullptr) {
        return;
    }
    QMdiSubWindow* frame = area->addSubWindow(&window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
}

void showWithFrame(QWidget& window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget())) {
        frame->show();
    }
    window.show();
}

} // namespace tvx::windows
