/*
 * Finds the windows that commands act on and shows windows modally or in front. The lookups run
 * afresh on each call and keep no pointer, so a window unloaded between two commands is simply not
 * found. The hit-list helpers build on hitlistWindow and turn a missing window into null, 0 or
 * false.
 */
#include "windows/main/MainWindowParts.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FocusReturn.h"
#include "platform/forms/FormRegistry.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

namespace tvx::windows::mainwindow {

commands::HitlistWindow* hitlistWindow() {
    return commands::findWindow<commands::HitlistWindow>(commands::kHitlistWindow);
}

search::HitList* activeHitList() {
    commands::HitlistWindow* hitlist = hitlistWindow();
    return hitlist != nullptr ? &hitlist->hitList() : nullptr;
}

std::int16_t activeList() {
    const search::HitList* list = activeHitList();
    return list != nullptr ? list->active() : std::int16_t{0};
}

bool searchOK(std::int16_t slot) {
    commands::HitlistWindow* hitlist = hitlistWindow();
    if (hitlist == nullptr) {
        return false;
    }
    // An exception from the check counts as no record, so callers need no handler of their own.
    try {
        return hitlist->SearchOK(slot);
    } catch (const std::exception&) {
        return false;
    }
}

KVView* imageFormViewer() {
    commands::ImageWindow* image = commands::Get_ImageForm();
    return image != nullptr ? &image->KVView1() : nullptr;
}

KVView* activeImageViewer() {
    auto* window = qobject_cast<QWidget*>(services::programState().ActiveImageWindow.data());
    auto* image = dynamic_cast<commands::ImageWindow*>(window);
    // The remembered window may be of another kind or already unloaded; both give null.
    if (image == nullptr || !forms::isLoaded(window)) {
        return nullptr;
    }
    return &image->KVView1();
}

QString upperName(const QWidget* window) {
    return window != nullptr ? forms::formName(window).toUpper() : QString();
}

void showModal(QWidget& window) {
    const forms::FocusReturn focus;
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        dialog->exec();
        return;
    }
    // The window can be hidden, unloaded or destroyed while events run. QPointer turns null on
    // destruction, so the loop condition tests it first and never touches a deleted window.
    QPointer<QWidget> shown = &window;
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (shown && shown->isVisible() && forms::isLoaded(shown)) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void showInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
    window.setFocus();
}

} // namespace tvx::windows::mainwindow
