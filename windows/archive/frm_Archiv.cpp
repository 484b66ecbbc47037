#include "windows/archive/frm_Archiv.h"

#include "archive/store/ArchiveStore.h"
#include "pages/PvDecompression.h"
#include "services/messages/ProgramMessage.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>

namespace tvx::windows {

namespace {

constexpr qint16 kCloseArchiveDatabase = 2;
constexpr qint16 kOpenArchiveDatabase = 3;
constexpr qint16 kReinitArchiveWindow = 19;
constexpr qint16 kReloadArchiveSettings = 64;
const QString kPalveraSettings = QStringLiteral("Palvera Settings");

} // namespace

frm_Archiv::frm_Archiv(QWidget* parent) : QWidget(parent) {
    forms::registerForm(*this, QStringLiteral("frm_Archiv"));
    archive::ArchiveStore& store = archive::archiveStore();
    store.ResetWindowValues();
    if (services::programState().ArchivePath.isEmpty()) {
        closed_ = true; // loaded without an archive: nothing to open or close
        return;
    }
    if (store.Open_DB() == 0) {
        const services::ProgramState& s = services::programState();
        services::Show_Message(services::Get_Text(89) + s.CrLf + services::Get_Text(13250),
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
    return archive::archiveStore().Open_DB();
}

qint16 frm_Archiv::Close_DB() {
    return archive::archiveStore().Close_DB();
}

void frm_Archiv::Form_Activate() {
    archive::ArchiveStore& store = archive::archiveStore();
    pages::Set_PvDecompression(kPalveraSettings, store.m_IniFile, 3);
    store.UpdateIndicator(0);
}

void frm_Archiv::Action(qint16 ActionNumber) {
    archive::ArchiveStore& store = archive::archiveStore();
    if (!store.IsOpen() && ActionNumber != kOpenArchiveDatabase) {
        return; // loaded without an archive
    }
    switch (ActionNumber) {
    case kCloseArchiveDatabase:
        store.Close_DB();
        break;
    case kOpenArchiveDatabase:
        store.Open_DB();
        break;
    case kReinitArchiveWindow:
        Form_Activate();
        break;
    case kReloadArchiveSettings:
        store.Get_ArchivConfig(services::programState().LibraryMode);
        store.UpdateIndicator(0);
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
