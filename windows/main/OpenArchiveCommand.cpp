#include "windows/main/OpenArchiveCommand.h"

#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/HitListLayout.h"
#include "commands/windows/ImageWindow.h"
#include "services/files/TempFiles.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/MdiChild.h"
#include "windows/main/frm_Main.h"
#include "windows/openarchive/frm_OpenArchiv.h"

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tvx::windows {

namespace {

void letEventsRun() {
    QCoreApplication::processEvents();
}

// An image window that is a working copy stays open across archives.
bool isWorkingCopy(QWidget* form) {
    auto* image = dynamic_cast<commands::ImageWindow*>(form);
    return image != nullptr && image->CopyMode();
}

// The hit list and the image window stay loaded while an archive is open
// unless they are told to go.
void unloadForGood(QWidget* form) {
    if (auto* hitlist = dynamic_cast<commands::HitListLayout*>(form)) {
        hitlist->DoUnload();
    } else if (auto* image = dynamic_cast<commands::ImageWindow*>(form)) {
        image->DoUnload();
    }
}

} // namespace

bool Load_ArchiveWindow(frm_Main& main) {
    QPointer<windows::frm_Archiv> window;
    try {
        window = &forms::loadForm<windows::frm_Archiv>(main.store(), main.hitList());
    } catch (const std::exception&) {
        return false;
    }
    if (!window || !forms::isLoaded(window)) {
        return false; // the load showed its message and unloaded the window
    }
    // Once the window is gone no archive is open: the same folder can be
    // opened again, and no command reaches a window that is not loaded.
    const QString path = services::programState().ArchivePath;
    QObject::connect(window, &QObject::destroyed, [path] {
        services::ProgramState& s = services::programState();
        if (s.ArchivePath == path && forms::findForm(commands::kArchiveWindow) == nullptr) {
            s.ArchivePath.clear();
        }
    });
    placeInMainFrame(*window);
    window->setWindowTitle(services::archiveChoice().ArchiveName);
    showWithFrame(*window);
    window->Action(commands::ArchiveCommand::ReinitArchiveWindow);
    return true;
}

void men_file_open_archive_Click(frm_Main& main) {
    services::ProgramState& s = services::programState();
    QPointer<frm_OpenArchiv> dialog =
        qobject_cast<frm_OpenArchiv*>(forms::findForm(commands::kOpenArchiveWindow));
    if (!dialog) {
        dialog = &forms::loadForm<frm_OpenArchiv>(&main);
    }
    dialog->exec();
    const services::ArchiveChoice& choice = services::archiveChoice();
    if (choice.ArchiveName.isEmpty()) {
        return;
    }
    s.LibraryMode = false;
    if (choice.ChosenArchivePath == s.ArchivePath) {
        // Already open: the search window comes forward.
        if (QWidget* search = forms::findForm(commands::kSearchWindow)) {
            search->show();
            search->raise();
            search->setFocus();
        }
        return;
    }
    letEventsRun();
    forms::BusyCursor hourglass;
    if (!s.ArchivePath.isEmpty()) {
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
            forms::unloadForm(archive);
        }
    }
    letEventsRun();
    for (QWidget* form : forms::loadedForms()) {
        if (form == &main || isWorkingCopy(form)) {
            continue;
        }
        if (!forms::unloadForm(form)) {
            unloadForGood(form);
        }
    }
    services::Clear_TempFiles(QStringLiteral("~QB*.*"));
    s.ArchivePath = choice.ChosenArchivePath;
    Load_ArchiveWindow(main);
}

} // namespace tvx::windows
