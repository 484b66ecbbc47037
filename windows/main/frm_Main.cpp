#include "windows/main/frm_Main.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "controls/floodbar/KVFloodBar.h"
#include "controls/panels/KVContainer.h"
#include "pages/ImagingHandOver.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/CloseDatabases.h"
#include "windows/common/PendingLoadSteps.h"
#include "windows/common/ProgramMessage.h"
#include "windows/main/OpenArchiveCommand.h"
#include "windows/popup/frm_PopUp.h"

#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include <cmath>
#include <memory>

namespace tvx::windows {
namespace {

// Shut-down goes on whatever a window's unload throws.
template <typename Step> void ignoringErrors(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

frm_Main::frm_Main(QWidget* parent) : QMainWindow(parent) {
    forms::registerForm(*this, commands::kMainWindow);
    auto area = std::make_unique<QMdiArea>();
    mdiArea_ = area.get();
    setCentralWidget(area.release()); // the window owns its central widget
    services::ProgramState& s = services::programState();

    setWindowTitle(services::kProductName);
    // A first start has no stored place: most of the screen, in its middle.
    if (QScreen* shown = screen()) {
        QRect area = shown->availableGeometry();
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
        move(area.center() - rect().center());
    }
    s.ArchiveUserPrefix = s.ComputerName + u'/' + s.UserName + u'/';
    s.UserSectionPrefix = s.UserName + u'/';
    services::Init_Settings();
    buildMenus();
    buildIndicator();
    const archive::ArchiveSize& size = archive::archiveStore().Size;
    connect(&size, &archive::ArchiveSize::indicatorChanged, this, &frm_Main::showUsedSize);
    connect(&size, &archive::ArchiveSize::thresholdPassed, this, &frm_Main::showUsedSizeWarning);
    Set_ToolbarButtons(0);
    Init_ToolbarButtons();
    Translate_Form(*this);
    Set_MenuCaptions();
    Set_MenuAccess();
    Get_WindowPos(QStringLiteral("Main Window"), *this, true);
    s.MainWindowLoaded = true;
    pages::Set_ImagingPrintTitle(services::kProgramTitle + u' ' + s.VersionText);
    forms::loadForm<windows::frm_PopUp>();
}

frm_Main::~frm_Main() = default;

void frm_Main::buildMenus() {
    QMenu* file = menuBar()->addMenu(services::Get_Text(181));
    file->setObjectName(QStringLiteral("men_file"));
    QAction* open = file->addAction(services::Get_Text(12076));
    open->setObjectName(QStringLiteral("men_file_open_archive"));
    connect(open, &QAction::triggered, this, [this] { men_file_open_archive_Click(); });
}

void frm_Main::buildIndicator() {
    // Hidden until an archive reports its used size.
    conIndicator_ = new kvcontrols::KVContainer(statusBar()); // owned by the status bar
    conIndicator_->setObjectName(QStringLiteral("conIndicator"));
    auto* row = new QHBoxLayout(conIndicator_);
    row->setContentsMargins(2, 2, 2, 2);
    panIndicator_ = new kvcontrols::KVFloodBar(conIndicator_);
    panIndicator_->setObjectName(QStringLiteral("panIndicator"));
    panIndicator_->setShowPercentage(true);
    // Tall enough for the percentage text inside its bevel.
    panIndicator_->setMinimumSize(160, panIndicator_->fontMetrics().height() + 8);
    lblCapacity_ = new QLabel(conIndicator_);
    lblCapacity_->setObjectName(QStringLiteral("lblCapacity"));
    lblCapacity_->setVisible(false);
    row->addWidget(panIndicator_);
    row->addWidget(lblCapacity_);
    statusBar()->addPermanentWidget(conIndicator_);
    conIndicator_->setVisible(false);
}

void frm_Main::men_file_open_archive_Click() {
    windows::men_file_open_archive_Click(*this);
}

void frm_Main::showUsedSize(const archive::UsedSizeDisplay& display) {
    if (!captionShown_) {
        panIndicator_->setValue(0);
        panIndicator_->setMinimum(0);
        panIndicator_->setMaximum(display.maximum);
        panIndicator_->setValue(display.value);
        lblCapacity_->setText(display.caption);
        captionShown_ = true;
        lblCapacity_->setVisible(true);
    } else {
        lblCapacity_->setText(display.caption);
        panIndicator_->setMaximum(display.maximum);
        panIndicator_->setValue(display.value);
    }
    // Colours as the controls take them: RGB with red in the low byte. The
    // bar's percentage is rounded half to even.
    const long p = std::lrint(static_cast<double>(panIndicator_->percentage()));
    if (p >= 0 && p <= 69) {
        panIndicator_->setFillColor(0x00FF00u);
        panIndicator_->setTextColor(0u);
    } else if (p >= 70 && p <= 89) {
        panIndicator_->setFillColor(0x00FFFFu);
        panIndicator_->setTextColor(0u);
    } else if (p >= 90 && p <= 100) {
        panIndicator_->setFillColor(0x0000FFu);
        panIndicator_->setTextColor(0xFFFFFFu);
    }
    conIndicator_->setVisible(true);
    statusBar()->setVisible(true);
}

void frm_Main::showUsedSizeWarning(const services::Notice& warning) {
    showNotices({warning});
}

void frm_Main::MDIForm_Activate() {
    if (activated_) {
        return;
    }
    activated_ = true;
    if (windowState() != Qt::WindowNoState || screen() == nullptr) {
        return;
    }
    QSize available = screen()->availableGeometry().size();
    if (frameGeometry().width() > available.width() ||
        frameGeometry().height() > available.height()) {
        setWindowState(Qt::WindowMaximized);
    }
}

void frm_Main::MDIForm_Resize() {
    if ((windowState() & Qt::WindowMinimized) &&
        !services::programState().OpenArchiveText.isEmpty()) {
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
            archive->hide();
        }
    }
}

void frm_Main::MDIForm_Unload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // The archive window first: its unload closes the open archive.
    ignoringErrors([] {
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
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
            if (form == this ||
                forms::formName(form).compare(commands::kMainWindow, Qt::CaseInsensitive) == 0) {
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

void frm_Main::Bring_ToFront() {
    if (windowState() & Qt::WindowMinimized) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

bool frm_Main::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        MDIForm_Activate();
    }
    return QMainWindow::event(e);
}

void frm_Main::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) {
        MDIForm_Resize();
    }
    QMainWindow::changeEvent(e);
}

void frm_Main::closeEvent(QCloseEvent* e) {
    MDIForm_Unload();
    e->accept();
    // Nothing is left to run: the program ends with its main window, also
    // when a window refused to unload.
    QCoreApplication::quit();
}

} // namespace tvx::windows
