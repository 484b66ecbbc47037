/*
 * Marks windows busy, counts image windows and moves the focus, working on the live widgets and
 * keeping no state of its own. Because busy marking isn't counted, two calls to set it are undone
 * by one call to clear it. The focus routine goes from the outside in: main window, then MDI
 * child, then the widget that takes the keys.
 */
#include "windows/common/WindowServices.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/ImageWindow.h"
#include "search/HitList.h"

#include "imaging/include/KVView.h"

#include "platform/forms/FormRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace tvx::windows {

void Set_FormBusy(QWidget& window) {
    window.setCursor(Qt::WaitCursor);
    window.setEnabled(false);
}

void Clear_FormBusy(QWidget& window) {
    window.unsetCursor();
    window.setEnabled(true);
}

std::int16_t Count_ShownImages() {
    std::int16_t n = 0;
    for (commands::ImageWindow* image :
         commands::findWindows<commands::ImageWindow>(commands::kImageWindow)) {
        // A loaded window whose viewer has no bitmap is skipped, so three windows with one still
        // empty give 2.
        if (image->KVView1().hBmp() != 0) {
            ++n;
        }
    }
    return n;
}

void focusSearchResult() {
    QWidget* main = forms::findForm(commands::kMainWindow);
    if (main == nullptr) {
        return;
    }
    main->activateWindow();
    QWidget* result = nullptr;
    if (auto* hitlist = commands::findWindow<commands::HitLists>(commands::kHitlistWindow);
        hitlist != nullptr && hitlist->form().isVisible()) {
        const std::int16_t slot = hitlist->hitList().active();
        // The grid comes back as a type that need not be a QWidget, hence the cast; when it fails,
        // the hit list's form takes the focus instead.
        result = dynamic_cast<QWidget*>(&hitlist->tgrdHitlist(slot));
        if (result == nullptr) {
            result = &hitlist->form();
        }
    } else if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
               image != nullptr && image->form().isVisible()) {
        result = &image->form();
    }
    if (result == nullptr) {
        return;
    }
    // The result may be a grid deep inside its form, so the parents are climbed to the first
    // subwindow that belongs to an MDI area. A form outside such an area passes through without
    // activation and still gets the focus below.
    for (QWidget* w = result; w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w); frame && frame->mdiArea()) {
            frame->mdiArea()->setActiveSubWindow(frame);
            break;
        }
    }
    result->setFocus(Qt::OtherFocusReason);
}

} // namespace tvx::windows
