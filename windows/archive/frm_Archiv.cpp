#include "windows/archive/frm_Archiv.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "pages/PvDecompression.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/InputBox.h"
#include "windows/common/ProgramMessage.h"

#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

const QString kPalveraSettings = QStringLiteral("Palvera Settings");
constexpr std::int16_t kTextErrorOpening = 89;
constexpr std::int16_t kTextFolderNotOpened = 13250;

} // namespace

frm_Archiv::frm_Archiv(QWidget* parent) : QWidget(parent) {
    forms::registerForm(*this, commands::kArchiveWindow);
    archive::ArchiveStore& store = archive::archiveStore();
    connect(&store, &archive::ArchiveStore::pageMoved, this, &frm_Archiv::pageMoved);
    store.ResetWindowValues();
    if (services::programState().ArchivePath.isEmpty()) {
        closed_ = true; // loaded without an archive: nothing to open or close
        return;
    }
    const archive::OpenOutcome opened = store.Open_DB();
    showNotices(opened.notices);
    if (opened.result == 0) {
        const services::ProgramState& s = services::programState();
        Show_Message(services::Get_Text(kTextErrorOpening) + s.CrLf +
                         services::Get_Text(kTextFolderNotOpened),
                     forms::vbOKOnly | forms::vbExclamation);
        store.Close_DB();
        closed_ = true;
        forms::unloadForm(this);
        return;
    }
    // The field rows and the used size come up with the archive.
    store.Get_ArchivConfig(services::programState().LibraryMode);
}

frm_Archiv::~frm_Archiv() {
    if (!closed_) {
        archive::archiveStore().Close_DB();
    }
}

qint16 frm_Archiv::Open_DB() {
    const archive::OpenOutcome opened = archive::archiveStore().Open_DB();
    showNotices(opened.notices);
    return opened.result;
}

qint16 frm_Archiv::Close_DB() {
    return archive::archiveStore().Close_DB();
}

std::int32_t frm_Archiv::Split_Record(const archive::SplitRequest& request) {
    const archive::RestructureOutcome split =
        archive::Split_Record(archive::archiveStore(), request);
    showNotices(split.notices);
    return split.error;
}

void frm_Archiv::Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) {
    archive::ArchiveStore& store = archive::archiveStore();
    if (NewIndex > 0) {
        showNotices(archive::Move_Image(store, OldIndex, NewIndex).notices);
        return;
    }
    const archive::MoveQuestion question = archive::prepareMoveImage(store);
    if (question.refused) {
        showNotices(question.notices);
        return;
    }
    const QString answer = Show_InputBox(question.prompt, question.title);
    showNotices(archive::Move_ImageTo(store, answer).notices);
}

void frm_Archiv::pageMoved(std::int32_t /*connect*/, std::int16_t newPage) {
    services::ProgramState& s = services::programState();
    if (s.ThumbnailsShown) {
        s.KeepThumbnailSelection = true;
        Action(ArchiveCommand::ShowThumbnails);
        s.KeepThumbnailSelection = false;
    }
    s.ClickedThumbnail = newPage;
    if (!thumbnailsMaximised()) {
        Action(ArchiveCommand::ShowClickedThumbnail);
    }
}

bool frm_Archiv::thumbnailsMaximised() const {
    const QWidget* thumbnails = forms::findForm(commands::kThumbnailWindow);
    if (thumbnails == nullptr) {
        return false;
    }
    if (const auto* frame = qobject_cast<const QMdiSubWindow*>(thumbnails->parentWidget())) {
        return frame->isMaximized();
    }
    return thumbnails->isMaximized();
}

void frm_Archiv::Form_Activate() {
    archive::ArchiveStore& store = archive::archiveStore();
    pages::Set_PvDecompression(kPalveraSettings, store.m_IniFile, 3);
    store.Size.UpdateIndicator(0);
}

void frm_Archiv::Action(qint16 ActionNumber) {
    emit actionRequested(ActionNumber);
    archive::ArchiveStore& store = archive::archiveStore();
    const std::optional<ArchiveCommand> command = commands::archiveCommandOf(ActionNumber);
    if (!command || (!store.IsOpen() && command != ArchiveCommand::OpenArchiveDatabase)) {
        return; // no such command, or loaded without an archive
    }
    switch (*command) {
    case ArchiveCommand::CloseArchiveDatabase:
        Close_DB();
        break;
    case ArchiveCommand::OpenArchiveDatabase:
        Open_DB();
        break;
    case ArchiveCommand::ReinitArchiveWindow:
        Form_Activate();
        break;
    case ArchiveCommand::ReloadArchiveSettings:
        store.Get_ArchivConfig(services::programState().LibraryMode);
        store.Size.UpdateIndicator(0);
        break;
    default:
        break;
    }
}

void frm_Archiv::closeEvent(QCloseEvent* e) {
    archive::ArchiveStore& store = archive::archiveStore();
    if (store.Busy()) {
        e->ignore(); // a split or move is still writing: the archive stays open
        return;
    }
    if (!closed_) {
        closed_ = true;
        store.Close_DB();
        services::Read_Settings();
        pages::Set_PvDecompression(kPalveraSettings, services::programState().ProgramIniPath, 1);
    }
    e->accept();
}

} // namespace tvx::windows
