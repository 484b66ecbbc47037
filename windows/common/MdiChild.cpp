#include "windows/common/MdiChild.h"

#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"

#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace tvx::windows {
namespace {

// A working copy of the image window (its copy mode set).
bool isWorkingCopy(QWidget& window) {
    auto* image = dynamic_cast<commands::ImageWindow*>(&window);
    return image != nullptr && image->CopyMode();
}

QMdiSubWindow* frameOf(QWidget& window) {
    return qobject_cast<QMdiSubWindow*>(window.parentWidget());
}

// The frame of another loaded window, nullptr when it is not in the frame.
QMdiSubWindow* frameOfForm(const QString& name, const QWidget& besides) {
    for (QWidget* form : forms::loadedForms()) {
        if (form != &besides && forms::formName(form).compare(name, Qt::CaseInsensitive) == 0 &&
            frameOf(*form) != nullptr && !isWorkingCopy(*form)) {
            return frameOf(*form);
        }
    }
    return nullptr;
}

bool is(const QWidget& window, const QString& name) {
    return forms::formName(&window).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

void placeInMainFrame(QWidget& window) {
    auto* main = qobject_cast<QMainWindow*>(forms::findForm(commands::kMainWindow));
    if (main == nullptr) {
        return;
    }
    auto* area = qobject_cast<QMdiArea*>(main->centralWidget());
    if (area == nullptr) {
        return;
    }
    // A window keeps the size it was made with: the frame grows around it.
    const QSize client = window.size();
    QMdiSubWindow* frame = area->addSubWindow(&window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+W is the program's extended search; a frame closes with Ctrl+F4
    // (the desktop's close keys would make Ctrl+W ambiguous in the frame).
    if (QMenu* system = frame->systemMenu()) {
        for (QAction* item : system->actions()) {
            if (item->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W))) {
                item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
            }
        }
    }
    setClientSize(window, client);
    placeByDefault(window);
}

void setClientSize(QWidget& window, QSize client) {
    QMdiSubWindow* frame = frameOf(window);
    if (frame == nullptr) {
        window.resize(client);
        return;
    }
    const QMargins m = frame->contentsMargins();
    frame->resize(client.width() + m.left() + m.right(), client.height() + m.top() + m.bottom());
}

void placeByDefault(QWidget& window) {
    QMdiSubWindow* frame = frameOf(window);
    if (frame == nullptr || frame->mdiArea() == nullptr) {
        return;
    }
    const QSize area = frame->mdiArea()->viewport()->size();
    QPoint at(0, 0);
    if (is(window, commands::kSearchWindow)) {
        if (QMdiSubWindow* archive = frameOfForm(commands::kArchiveWindow, window)) {
            at = QPoint(archive->geometry().right() + 1, 0);
        }
    } else if (is(window, commands::kHitlistWindow)) {
        if (QMdiSubWindow* archive = frameOfForm(commands::kArchiveWindow, window)) {
            at = QPoint(0, archive->geometry().bottom() + 1);
        }
    } else if (is(window, commands::kImageWindow)) {
        if (isWorkingCopy(window)) {
            if (QMdiSubWindow* image = frameOfForm(commands::kImageWindow, window)) {
                at = image->geometry().topLeft() + QPoint(30, 30);
            }
        } else {
            at = QPoint(area.width() - frame->width(), 0);
        }
    } else if (is(window, commands::kThumbnailWindow)) {
        const QMdiSubWindow* image = frameOfForm(commands::kImageWindow, window);
        at = QPoint((image != nullptr ? image->x() : area.width()) - frame->width(), 0);
    }
    // Kept inside the area: as large as it fits, and moved in from the
    // right and bottom edges.
    frame->resize(std::min(frame->width(), std::max(area.width(), 200)),
                  std::min(frame->height(), std::max(area.height(), 150)));
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - frame->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - frame->height())));
    frame->move(at);
}

void showWithFrame(QWidget& window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget())) {
        frame->show();
    }
    window.show();
}

} // namespace tvx::windows
