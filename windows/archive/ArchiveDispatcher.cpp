// The archive window's command dispatcher: one handler per archive command
// code. A handler runs to its end before Action returns; commands a handler
// sends itself (showing a record sends 7 while the thumbnails are open) are
// complete calls of their own. A failure inside a handler is told to the
// user here and leaves the window as usable as it was.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/SearchWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "windows/archive/AnnotationsCommand.h"
#include "windows/archive/frm_Archiv.h"

#include "commands/windows/ThumbnailWindow.h"
#include "imaging/include/KVView.h"
#include "windows/common/ProgramMessage.h"

#include "platform/forms/FormRegistry.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace tvx::windows {

using commands::ArchiveCommand;

void frm_Archiv::Action(qint16 ActionNumber) {
    emit actionRequested(ActionNumber);
    const std::optional<ArchiveCommand> command = commands::archiveCommandOf(ActionNumber);
    if (!command || (!store_.IsOpen() && command != ArchiveCommand::OpenArchiveDatabase)) {
        return; // no such command, or loaded without an archive
    }
    // A record command sent after a save that failed stays on the record
    // (the save's senders send one right after it).
    stayOnRecord_ =
        std::exchange(saveFailed_, false) &&
        (command == ArchiveCommand::PreviousRecord || command == ArchiveCommand::NextRecord);
    try {
        dispatch(*command, ActionNumber);
    } catch (const std::exception& e) {
        showNotices({services::Notice::warning(services::errorText(e))});
    }
}

void frm_Archiv::dispatch(ArchiveCommand command, std::int16_t /*code*/) {
    switch (command) {
    case ArchiveCommand::SettingsChanged:
        // The windows addressed are loaded (not shown) when they are not yet.
        setWindowTitle(store_.OpenArchiveName);
        if (auto* h = commands::loadWindowAs<commands::HitlistWindow>(commands::kHitlistWindow)) {
            h->Save_ColumnSettings();
        }
        if (auto* search =
                commands::loadWindowAs<commands::SearchWindow>(commands::kSearchWindow)) {
            search->Get_ArchivConfig();
        }
        break;
    case ArchiveCommand::CloseArchiveDatabase:
        Close_DB();
        break;
    case ArchiveCommand::OpenArchiveDatabase:
        Open_DB();
        break;
    case ArchiveCommand::PreviousPage:
    case ArchiveCommand::NextPage:
        if (!m_PostindexMode) {
            cmdScan_Click(command == ArchiveCommand::PreviousPage ? 4 : 5);
        } else {
            cmdPost_Click(command == ArchiveCommand::PreviousPage ? 4 : 5);
        }
        break;
    case ArchiveCommand::ShowThumbnails:
        showThumbnails();
        break;
    case ArchiveCommand::HideThumbnails:
    case ArchiveCommand::CloseThumbnails:
        hideThumbnails();
        break;
    case ArchiveCommand::ShowClickedThumbnail:
        showClickedThumbnail();
        break;
    case ArchiveCommand::GoToPage:
        goToPage();
        break;
    case ArchiveCommand::ShowHitlist:
        showHitlist();
        break;
    case ArchiveCommand::HideHitlist:
        hideHitlist();
        break;
    case ArchiveCommand::ReinitArchiveWindow:
        Form_Activate();
        break;
    case ArchiveCommand::SortHitlistAscending:
    case ArchiveCommand::SortHitlistDescending:
        sortHitlist(command == ArchiveCommand::SortHitlistDescending);
        break;
    case ArchiveCommand::PreviousRecord:
    case ArchiveCommand::NextRecord:
        if (!stayOnRecord_) {
            stepRecord(command == ArchiveCommand::NextRecord);
        }
        break;
    case ArchiveCommand::RefreshButtons:
        if (!m_PostindexMode) {
            Set_ImageButtons(m_ImageButtonsMode);
        } else {
            Set_PostImageButtons(m_PostCount > 0);
        }
        break;
    case ArchiveCommand::ImageShown:
        m_NavFlag = false;
        Set_ImageButtons(-1);
        break;
    case ArchiveCommand::ImageButtonsOff:
        m_NavFlag = false;
        Set_ImageButtons(0);
        break;
    case ArchiveCommand::ImageDropped:
        m_NavFlag = true;
        Set_ImageButtons(0);
        m_NavFlag = false;
        break;
    case ArchiveCommand::AnnotationsChanged:
        if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
            image != nullptr && store_.page(shown_.connect, shown_.page, pagesDatabase())) {
            QPointer<KVView> viewer = &image->KVView1();
            AnnotationViews views;
            views.setAnnotationsChanged = [viewer](bool changed) {
                if (viewer) {
                    viewer->setAnnotationsChanged(changed ? -1 : 0);
                }
            };
            views.markThumbnail = [this](int position, bool has) {
                if (!services::programState().ThumbnailsShown) {
                    return;
                }
                if (commands::ThumbnailWindow* list = thumbnailList()) {
                    const auto index = static_cast<std::int16_t>(position);
                    const std::int16_t flags = list->pageMarks(index);
                    list->setPageMarks(index,
                                       static_cast<std::int16_t>(has ? (flags | 1) : (flags & ~1)));
                }
            };
            Save_Annotations(store_, viewer->hBmp(), pagesDatabase(), shown_.connect, shown_.page,
                             views);
        }
        break;
    case ArchiveCommand::SplitRecord:
        splitRecordCommand();
        break;
    case ArchiveCommand::AddToPersonalHitlist:
        addToPersonalHitlist();
        break;
    case ArchiveCommand::CopyPageToPostIndex:
        copyShownPageToPostIndex();
        break;
    case ArchiveCommand::CopyTaggedToPostIndex:
        copyTaggedPagesToPostIndex();
        break;
    case ArchiveCommand::PrintShownPage:
    case ArchiveCommand::PrintPageRange:
    case ArchiveCommand::PrintSelectedRecords:
    case ArchiveCommand::CopySelectedRecordsText:
    case ArchiveCommand::PrintTaggedThumbnails:
    case ArchiveCommand::CopyTaggedThumbnailsText:
    case ArchiveCommand::PrintHitlist:
        printCommand(command);
        break;
    case ArchiveCommand::SaveEditedRecord:
        Save_EditedRecord();
        break;
    case ArchiveCommand::ReloadArchiveSettings:
        reloadArchiveSettings();
        break;
    default:
        break; // accepted without effect
    }
}

// Code 64: keyword cells, the archive configuration and the layout read
// again (the settings dialog sends it first of its three).
void frm_Archiv::reloadArchiveSettings() {
    const services::ProgramState& s = services::programState();
    // The keywords marked now (the shown record's, or those the user tagged
    // to search by) stay marked in the list read again.
    std::vector<std::int32_t> marked;
    for (int r = 1; r <= s.KeywordCount && static_cast<std::size_t>(r) < s.KeywordTable.size();
         ++r) {
        if (s.KeywordTable[static_cast<std::size_t>(r)].Tagged == 1) {
            marked.push_back(s.KeywordTable[static_cast<std::size_t>(r)].Position);
        }
    }
    auto markAgain = [&marked](commands::KeywordCellPane& pane) {
        const services::ProgramState& now = services::programState();
        for (int r = 1;
             r <= now.KeywordCount && static_cast<std::size_t>(r) < now.KeywordTable.size(); ++r) {
            if (std::find(marked.begin(), marked.end(),
                          now.KeywordTable[static_cast<std::size_t>(r)].Position) != marked.end()) {
                pane.selectKeyword(r, true);
            }
        }
    };
    Get_CellConfig();
    if (store_.CellsInUse) {
        if (auto* search =
                commands::loadWindowAs<commands::SearchWindow>(commands::kSearchWindow)) {
            Read_Keywordlist(*search);
            markAgain(*search);
            Show_CellStat(*search);
        }
        // This window's own pane shows the same list.
        fillKeywordPane(*this);
        markAgain(*this);
        Show_CellStat(*this);
    }
    store_.Get_ArchivConfig(s.LibraryMode);
    applyConfiguration();
    if (s.LibraryMode) {
        // The toggle turns the flag back: the folder list keeps its state.
        m_ShowFolderlist = !m_ShowFolderlist;
        cmd_ShowFolder_Click();
        Init_LibraryRangeFields();
    } else {
        Set_WindowDimensions();
        store_.Size.UpdateIndicator(0);
    }
}

} // namespace tvx::windows
