/*
 * Lets the user choose an archive and swaps the open one for it. The dialog's result is read from
 * the shared archiveChoice(). The old archive's window goes first, then the other windows except
 * the main window and working copies, then the temporary files. Only after that does ArchivePath
 * change and the new archive window load, so windows being unloaded still find the old path.
 */
#include "shell/mainwindow/OpenArchiveCommand.h"

#include "archive/window/frm_Archiv.h"
#include "shell/files/TempFiles.h"
#include "shell/mainwindow/frm_Main.h"
#include "shell/openarchive/ArchiveChoice.h"
#include "shell/openarchive/frm_OpenArchiv.h"
#include "shell/state/ProgramState.h"

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tvx::shell {

namespace {

const QString kArchiveForm = QStringLiteral("FRM_ARCHIV");

void letEventsRun() {
    QCoreApplication::processEvents();
}

// An image window that is a working copy stays open across archives.
bool isWorkingCopy(QWidget* form) {
    // Form names are compared in upper case, so their spelling in code does not matter.
    if (forms::formName(form).toUpper() != QLatin1String("FRM_IMAGE")) {
        return false;
    }
    const QVariant copy = form->property("CopyMode");
    return copy.isValid() && copy.toBool();
}

} // namespace

bool Load_ArchiveWindow(frm_Main& main) {
    // A QPointer turns null if the window is deleted during its own load, which the check below
    // relies on.
    QPointer<archive::frm_Archiv> window;
    try {
        window = &forms::loadForm<archive::frm_Archiv>();
    } catch (const std::exception&) {
        return false;
    }
    if (!window || !forms::isLoaded(window)) {
        return false; // the load showed its message and unloaded the window
    }
    QMdiSubWindow* frame = main.mdiArea().addSubWindow(window);
    // Closing the frame deletes it, together with the archive window inside it.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(archiveChoice().ArchiveName);
    frame->show();
    window->Action(19);
    return true;
}

void men_file_open_archive_Click(frm_Main& main) {
    ProgramState& s = programState();
    QPointer<frm_OpenArchiv> dialog =
        qobject_cast<frm_OpenArchiv*>(forms::findForm(QStringLiteral("FRM_OPENARCHIV")));
    if (!dialog) {
        dialog = &forms::loadForm<frm_OpenArchiv>(&main);
    }
    dialog->exec();
    const ArchiveChoice& choice = archiveChoice();
    // Without an archive name nothing was chosen, and the open archive stays as it is.
    if (choice.ArchiveName.isEmpty()) {
        return;
    }
    // Cleared before the comparison below, so choosing the archive that is already open ends
    // library mode too.
    s.LibraryMode = false;
    if (choice.ChosenArchivePath == s.ArchivePath) {
        // Already open: the search window comes forward.
        if (QWidget* search = forms::findForm(QStringLiteral("FRM_SEARCH"))) {
            search->show();
            search->raise();
            search->setFocus();
        }
        return;
    }
    letEventsRun();
    forms::BusyCursor hourglass;
    if (!s.ArchivePath.isEmpty()) {
        if (QWidget* archive = forms::findForm(kArchiveForm)) {
            forms::unloadForm(archive);
        }
    }
    letEventsRun();
    for (QWidget* form : forms::loadedForms()) {
        if (form == &main || isWorkingCopy(form)) {
            continue;
        }
        // A form that unloadForm does not remove is asked through its DoUnload method, called by
        // name because the loop knows it only as a QWidget.
        if (!forms::unloadForm(form)) {
            QMetaObject::invokeMethod(form, "DoUnload");
        }
    }
    Clear_TempFiles(QStringLiteral("~QB*.*"));
    s.ArchivePath = choice.ChosenArchivePath;
    Load_ArchiveWindow(main);
}

} // namespace tvx::shell
