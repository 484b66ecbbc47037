// The Edit, Search and Options menus, "Additional information", the copy
// button and the record-function buttons.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/KeywordCells.h"
#include "commands/windows/SearchWindow.h"
#include "commands/windows/WindowMakers.h"
#include "commands/windows/WorkRows.h"
#include "controls/button/KVButton.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/CaptureDataCommand.h"
#include "windows/common/ProgramMessage.h"
#include "windows/main/HiddenMark.h"
#include "windows/main/MainWindowParts.h"
#include "windows/main/frm_Main.h"

#include "commands/windows/ThumbnailWindow.h"
#include "imaging/include/KVView.h"
#include "platform/forms/FormRegistry.h"

#include <QMdiArea>

namespace tvx::windows {

using commands::ArchiveCommand;
using namespace mainwindow;

namespace {

// Null and empty text are kept apart, so that markedNote is told whether the record had a note at
// all.
std::optional<std::string> noteOf(const search::HitListSource& rs) {
    const dao::Variant note = rs.Field("Note");
    if (note.isNull()) {
        return std::nullopt;
    }
    return note.toText();
}

} // namespace

// Acts as a click on the archive window's own row button, so the switch takes the same path as one
// made there. Without that window nothing happens.
void frm_Main::switchWorkRow(std::int16_t row) {
    if (auto* rows = archiveWindow<commands::WorkRows>()) {
        rows->cmdCommand1_Click(row);
    }
}

void frm_Main::men_edit_search_Click() {
    // In library mode no work row is switched; the archive window is only brought to the front.
    if (services::programState().LibraryMode) {
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
            showInFront(*archive);
        }
        return;
    }
    switchWorkRow(1);
}

void frm_Main::men_edit_copy_Click() {
    if (KVView* viewer = activeImageViewer()) {
        // Mode 2 is the copying mode, the same one the pressed copy button chooses in cmd3_Click.
        viewer->setMouseMode(2);
    }
}

void frm_Main::men_edit_split_record_Click() {
    sendArchiveCommand(ArchiveCommand::SplitRecord);
}

void frm_Main::cmd3_Click(std::int16_t /*Index*/) {
    // The button has already changed position when this runs: state 1 means the click released it,
    // so the viewer goes back to mode 0.
    if (cmd3_[0]->buttonState() == 1) {
        if (KVView* viewer = activeImageViewer()) {
            viewer->setMouseMode(0);
        }
        return;
    }
    QWidget* active = ActiveForm();
    // Both names are compared in capitals, so the case of a window's name does not matter.
    if (upperName(active) != commands::kThumbnailWindow.toUpper()) {
        if (KVView* viewer = activeImageViewer()) {
            viewer->setMouseMode(2);
        }
        return;
    }
    // On the thumbnail window the button runs a copy instead of choosing a
    // mode: it comes back up once the copy is asked for (or refused), so the
    // next click asks for the next copy.
    struct ComeBackUp {
        kvcontrols::KVButton* button;
        // Runs on each way out of the function from here on, an exception included, so no branch
        // has to release the button itself.
        ~ComeBackUp() { button->setButtonState(1); }
    } comeBackUp{cmd3_[0]};
    const services::ProgramState& s = services::programState();
    // Refused without a message; the button coming back up is the only sign.
    if (s.UserLevel < 80 || store_.ReadOnlyArchive || s.LibraryMode) {
        return;
    }
    auto* thumbnails = dynamic_cast<commands::ThumbnailWindow*>(active);
    // If the window is not of the expected type the count is 0, which leads to the question about
    // a single page. With 3 tagged pages the question names "3" and the tagged ones are copied.
    const int tagged = thumbnails != nullptr ? thumbnails->taggedCount() : 0;
    if (tagged >= 1) {
        if (Show_Message(services::Get_Text(12460, QString::number(tagged)), 36) == forms::vbYes) {
            sendArchiveCommand(ArchiveCommand::CopyTaggedToPostIndex);
        }
    } else if (Show_Message(services::Get_Text(12461), 36) == forms::vbYes) {
        sendArchiveCommand(ArchiveCommand::CopyPageToPostIndex);
    }
}

void frm_Main::cmdMemo_Click(std::int16_t Index) {
    // Buttons 0 and 1 share the menu commands' code, so button and menu entry cannot drift apart.
    switch (Index) {
    case 0:
        men_options_memo_Click();
        break;
    case 1:
        men_options_hide_record_Click();
        break;
    default:
        break; // the annotation buttons do nothing here
    }
}

void frm_Main::men_edit_more_info_Click() {
    showCaptureDataOfCurrentRow();
}

void frm_Main::men_search_index_Click() {
    QWidget* window = commands::loadWindow(commands::kSearchWindow);
    if (window == nullptr) {
        return;
    }
    // Brought to the front before the field is focused, because keyboard input goes to the active
    // window.
    showInFront(*window);
    if (auto* search = dynamic_cast<commands::SearchWindow*>(window)) {
        search->focusFirstField();
    }
}

void frm_Main::men_search_extended_index_Click() {
    if (QWidget* extended = commands::loadWindow(commands::kExtSearchWindow)) {
        showInFront(*extended);
    }
}

void frm_Main::men_search_fulltext_Click() {
    // The full-text part of the archive must open before its window is loaded; if it does not, the
    // user gets a message and no window appears.
    if (store_.openFullText()) {
        if (QWidget* fulltext = commands::loadWindow(commands::kFulltextWindow)) {
            showInFront(*fulltext);
        }
    } else {
        Show_Message(services::Get_Text(12507), 64);
    }
}

void frm_Main::men_options_choose_language_Click() {
    if (QWidget* dialog = commands::loadWindow(commands::kLanguageWindow)) {
        showModal(*dialog);
    }
}

void frm_Main::men_options_memo_Click() {
    if (QWidget* memo = commands::loadWindow(commands::kMemoWindow)) {
        showModal(*memo);
    }
}

void frm_Main::men_options_hide_record_Click() {
    search::HitList* list = activeHitList();
    // Without a current row there is no record to write to, so nothing is changed.
    if (list == nullptr || list->currentRow() < 0) {
        return;
    }
    // The direction comes from the menu's check mark, which Set_RecordMenus keeps in line with the
    // note. Unchecked, the note is written with the hidden mark, and the call at the end then sets
    // the check and picture 0.
    const bool hiddenNow = itemChecked(u"men_options_hide_record");
    // The hit list's cursor stands on its current record: the note is
    // written there, and the grid shows the row as it is now.
    search::HitListData& rs = list->data(list->active());
    // The field is set between Edit and Update, the order DAO recordsets require: Edit opens the
    // record for change and Update stores it.
    rs.Edit();
    rs.SetField("Note", dao::Variant(markedNote(noteOf(rs), !hiddenNow)));
    rs.Update();
    // The check mark and the button's picture follow the stored mark.
    Set_RecordMenus();
}

void frm_Main::men_options_settings_Click() {
    if (QWidget* settings = commands::loadWindow(commands::kSettingsWindow)) {
        showModal(*settings);
    }
    // Runs even if the settings window could not be loaded. An empty archive path means there are
    // no cells to refresh.
    if (!services::programState().ArchivePath.isEmpty()) {
        // The archive window's cell procedures on its own pane.
        auto* cells = archiveWindow<commands::KeywordCells>();
        auto* pane = archiveWindow<commands::KeywordCellPane>();
        // Both interfaces are asked of the archive window and both are needed: one supplies the
        // procedure, the other the pane it works on.
        if (cells != nullptr && pane != nullptr) {
            cells->Refresh_Cells(*pane);
        }
    }
}

} // namespace tvx::windows
