#include "shell/mainwindow/frm_Main.h"

#include "shell/mainwindow/PendingLoadSteps.h"
#include "shell/settings/ProgramSettings.h"
#include "shell/startup/ImagingHandOver.h"
#include "shell/startup/Startup.h"
#include "shell/state/ProgramIdentity.h"
#include "shell/state/ProgramState.h"
#include "windows/frm_PopUp.h"

#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QScreen>

#include <memory>

namespace tvx::shell {
namespace {

const QString kMainFormName = QStringLiteral("frm_Main");

// Shut-down goes on whatever a window's unload throws.
template <typename Step> void ignoringErrors(Step step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

frm_Main::frm_Main(QWidget* parent) : QMainWindow(parent)
{
    forms::registerForm(*this, kMainFormName);
    auto area = std::make_unique<QMdiArea>();
    mdiArea_ = area.get();
    setCentralWidget(area.release()); // the window owns its central widget
    ProgramState& s = programState();

    setWindowTitle(kProductName);
    // A first start has no stored place: most of the screen, in its middle.
    if (QScreen* shown = screen()) {
        QRect area = shown->availableGeometry();
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
        move(area.center() - rect().center());
    }
    s.ArchiveUserPrefix = s.ComputerName + u'/' + s.UserName + u'/';
    s.UserSectionPrefix = s.UserName + u'/';
    Init_Settings();
    Set_ToolbarButtons(0);
    Init_ToolbarButtons();
    Translate_Form(*this);
    Set_MenuCaptions();
    Set_MenuAccess();
    Get_WindowPos(QStringLiteral("Main Window"), *this, true);
    s.MainWindowLoaded = true;
    Set_ImagingPrintTitle(kProgramTitle + u' ' + s.VersionText);
    forms::loadForm<windows::frm_PopUp>();
}

frm_Main::~frm_Main() = default;

void frm_Main::MDIForm_Activate()
{
    if (activated_) {
        return;
    }
    activated_ = true;
    if (windowState() != Qt::WindowNoState || screen() == nullptr) {
        return;
    }
    QSize available = screen()->availableGeometry().size();
    if (frameGeometry().width() > available.width() || frameGeometry().height() > available.height()) {
        setWindowState(Qt::WindowMaximized);
    }
}

void frm_Main::MDIForm_Resize()
{
    if ((windowState() & Qt::WindowMinimized) && !programState().OpenArchiveText.isEmpty()) {
        if (QWidget* archive = forms::findForm(programState().FormNameArchiv)) {
            archive->hide();
        }
    }
}

void frm_Main::MDIForm_Unload()
{
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // The archive window first: its unload closes the open archive.
    ignoringErrors([] {
        if (QWidget* archive = forms::findForm(QStringLiteral("FRM_ARCHIV"))) {
            forms::unloadForm(archive);
        }
    });
    ignoringErrors([] { Close_Databases(); });
    // Then every other window, one at a time in load order; a window that
    // refuses to go is passed over, and the loop ends with a pass that
    // unloads nothing.
    for (bool unloadedOne = true; unloadedOne;) {
        unloadedOne = false;
        for (QWidget* form : forms::loadedForms()) {
            if (form == this || forms::formName(form).toUpper() == kMainFormName.toUpper()) {
                continue;
            }
            bool gone = false;
            ignoringErrors([&] { gone = forms::unloadForm(form); });
            if (gone) {
                unloadedOne = true;
                break;
            }
        }
    }
}

void frm_Main::Bring_ToFront()
{
    if (windowState() & Qt::WindowMinimized) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

bool frm_Main::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        MDIForm_Activate();
    }
    return QMainWindow::event(e);
}

void frm_Main::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange) {
        MDIForm_Resize();
    }
    QMainWindow::changeEvent(e);
}

void frm_Main::closeEvent(QCloseEvent* e)
{
    MDIForm_Unload();
    e->accept();
    // Nothing is left to run: the program ends with its main window, also
    // when a window refused to unload.
    QCoreApplication::quit();
}

} // namespace tvx::shell
