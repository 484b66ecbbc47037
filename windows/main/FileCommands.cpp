// The File, Help and Plug-ins menus and the file and help buttons: open a
// folder, print, end the program, the manuals, the plug-in programs.

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/PageShower.h"
#include "commands/windows/SearchWindow.h"
#include "commands/windows/WindowMakers.h"
#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "pages/ImagingHandOver.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "windows/main/MainWindowParts.h"
#include "windows/main/OpenArchiveCommand.h"
#include "windows/main/ZoomSteps.h"
#include "windows/main/frm_Main.h"
#include "windows/sos/frm_sos.h"

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "services/state/FlagGuard.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cmath>

namespace tvx::windows {

using commands::ArchiveCommand;
using namespace mainwindow;

namespace {

// Shows the index search window in front with its first field focused.
void focusSearchWindow(QWidget& owner) {
    QWidget* window = commands::loadWindow(commands::kSearchWindow);
    if (window == nullptr) {
        return;
    }
    if (window->isWindow() && window->parentWidget() == nullptr) {
        window->setParent(&owner, window->windowFlags() | Qt::Window);
    }
    showInFront(*window);
    if (auto* search = dynamic_cast<commands::SearchWindow*>(window)) {
        search->focusFirstField();
    }
}

// The manual of a language in the program folder: the Japanese and Chinese
// ones by their names, the others the program's own manual.
QString manualPath(std::int16_t language) {
    const QString dir = services::programState().ProgramDir;
    switch (language) {
    case 4:
        return dir + QStringLiteral("/Quillbox2000JAP.PDF");
    case 5:
        return dir + QStringLiteral("/Quillbox2000BIG5.PDF");
    case 6:
        return dir + QStringLiteral("/Quillbox2000GB.PDF");
    default:
        return dir + QStringLiteral("/Quillbox2000.PDF");
    }
}

// Marks a print of the button or the print menu as running until the scope
// ends, however it ends; a second press meanwhile is ignored.
class PrintRunning {
  public:
    PrintRunning()
        : refused_(services::programState().PrintBusy),
          running_(services::programState().PrintBusy) {}
    // True when another print of these commands was running already.
    bool refused() const { return refused_; }

  private:
    bool refused_; // read before running_ sets the flag
    services::FlagGuard running_;
};

} // namespace

void frm_Main::men_file_open_archive_Click() {
    windows::men_file_open_archive_Click(*this);
}

void frm_Main::men_file_edit_archives_Click() {
    focusSearchWindow(*this);
}

void frm_Main::men_file_print_image_Click() {
    services::ProgramState& s = services::programState();
    const PrintRunning running;
    if (running.refused()) {
        return;
    }
    // The viewer of the image window shows the print dialog from the shared
    // values and leaves the answer there.
    const auto pages =
        static_cast<std::uint32_t>(std::max(0L, std::lround(pageFieldValue(lblImage_->caption()))));
    pages::Set_PrintDialogSettings({1, pages, 1, pages, 0, pages::kPrintRangeDialogFlags, 0});
    if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
        image->KVView1().setCommonDialogAction(1);
    }
    const pages::PrintDialogSettings answer = pages::Get_PrintDialogSettings();
    if (answer.Result == 1) {
        s.PrintToPage = static_cast<std::int16_t>(answer.ToPage);
        s.PrintFromPage = static_cast<std::int16_t>(answer.FromPage);
        sendArchiveCommand(ArchiveCommand::PrintPageRange);
        if (auto* pages = archiveWindow<commands::PageShower>()) {
            pages->Set_ImagenumberAndCaption(true);
        }
    }
    QCoreApplication::processEvents();
}

void frm_Main::men_file_print_hitlist_Click() {
    const PrintRunning running;
    if (!running.refused()) {
        sendArchiveCommand(ArchiveCommand::PrintHitlist);
    }
}

void frm_Main::printActiveWindow() {
    const PrintRunning running;
    if (running.refused()) {
        return;
    }
    const QString active = upperName(ActiveForm());
    if (active == commands::kHitlistWindow.toUpper()) {
        sendArchiveCommand(ArchiveCommand::PrintSelectedRecords);
    } else if (active == commands::kThumbnailWindow.toUpper()) {
        sendArchiveCommand(ArchiveCommand::PrintTaggedThumbnails);
    } else {
        sendArchiveCommand(ArchiveCommand::PrintShownPage);
    }
}

void frm_Main::men_file_quit_Click() {
    close();
}

void frm_Main::men_help_contents_Click() {
    // A missing manual, or no viewer for it, shows nothing.
    const QString manual = manualPath(services::programState().CurrentLanguage);
    if (QFileInfo::exists(manual)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
    }
}

void frm_Main::men_help_search_for_Click() {
    // The manuals have no keyword search of their own: the manual opens.
    men_help_contents_Click();
}

void frm_Main::men_help_image_info_Click() {
    if (QWidget* info = commands::loadWindow(commands::kImageInfoWindow)) {
        showModal(*info);
    }
}

void frm_Main::men_help_info_Click() {
    if (QWidget* about = commands::loadWindow(commands::kAboutWindow)) {
        showModal(*about);
    }
}

void frm_Main::men_add_ins_add_ins_Click(std::int16_t Index) {
    // The installation names each plug-in's command line in section
    // "Plug-Ins" of the program INI (AddIn1 ... AddIn10); the program starts
    // with the argument the plug-ins expect, never through a shell.
    const services::ProgramState& s = services::programState();
    const QString line = services::iniAccess().ReadText(QStringLiteral("Plug-Ins"),
                                                        QStringLiteral("AddIn%1").arg(Index + 1),
                                                        QString(), s.ProgramIniPath);
    QStringList arguments = QProcess::splitCommand(line);
    if (arguments.isEmpty()) {
        return;
    }
    forms::BusyCursor hourglass;
    const QString program = arguments.takeFirst();
    arguments << QStringLiteral("KV_PLUG-IN_KV");
    QProcess::startDetached(program, arguments, s.ProgramDir);
}

void frm_Main::cmd1_Click(std::int16_t Index) {
    switch (Index) {
    case 0:
        men_file_open_archive_Click();
        break;
    case 1:
        if (QWidget* search = commands::loadWindow(commands::kSearchWindow)) {
            showInFront(*search);
        }
        break;
    case 2: {
        auto& reset = forms::loadForm<frm_sos>(this);
        reset.exec();
        break;
    }
    case 3:
        printActiveWindow();
        break;
    case 4:
        men_options_memo_Click();
        break;
    default:
        break; // 5: CD writing does nothing
    }
}

void frm_Main::cmd5_Click() {
    men_help_contents_Click();
}

} // namespace tvx::windows
