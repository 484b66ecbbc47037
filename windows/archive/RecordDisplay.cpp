// The record display: the archive window follows the hit list's current
// row. A move of the hit list calls a reposition handler, which reads the
// record's page rows, shows its first page (or the page of a full-text
// hit) and copies its five index fields into the field rows.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/MenuStates.h"
#include "commands/windows/SearchWindow.h"
#include "search/HitListSource.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"
#include "windows/archive/FormBusy.h"
#include "windows/archive/frm_Archiv.h"

#include "imaging/include/KVView.h"
#include "windows/common/ProgramMessage.h"

#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "platform/errors/NumberedError.h"
#include "platform/vbrt/Conversion.h"

#include <QCoreApplication>

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

constexpr std::int16_t kTextTopOfHitlist = 12195;
constexpr std::int16_t kTextEndOfHitlist = 12196;
constexpr std::int16_t kTextNoPageRows = 12197;
constexpr std::int16_t kTextErrorLocating = 12351;

QString trimmedRight(QString s) {
    while (!s.isEmpty() && s.back() == u' ') {
        s.chop(1);
    }
    return s;
}

// The page of a per-page full-text hit ("3 / 12": page 12); page 1 for a
// per-document hit or a list without hit counts.
std::int16_t hitPage(const search::HitListSource& source) {
    try {
        const QString hits = services::fromAnsi(source.Field("Hits").toText());
        const qsizetype slash = hits.indexOf(u'/');
        const std::int16_t page = slash < 0 ? 1 : vbrt::CInt(vbrt::Val(hits.mid(slash + 1)));
        return page > 0 ? page : std::int16_t(1);
    } catch (const errors::NumberedError&) {
        return 1; // no hit column, or a count beyond any page
    }
}

} // namespace

std::int16_t frm_Archiv::m_AktImage() const {
    return shown_.page;
}
std::int16_t frm_Archiv::Get_ActiveImage() {
    return shown_.page;
}
std::int16_t frm_Archiv::m_ImageCount() const {
    return shown_.pages;
}
std::int32_t frm_Archiv::m_AktConnect() const {
    return shown_.connect;
}

dao::Database& frm_Archiv::pagesDatabase() {
    if (services::programState().HitlistSlot == 1) {
        if (search::HitListSource* source = activeSource()) {
            return source->Database();
        }
    }
    return store_.ArchiveDatabase;
}

// Keeps the hit list on a row when a move ran past either end: the move
// back shows that row (through the reposition it raises); this run shows
// nothing.
bool frm_Archiv::Check_HitlistPosition() {
    search::HitListSource* source = activeSource();
    if (source == nullptr || !source->HasRecordset()) {
        return false;
    }
    // A move past either end of a result with rows (none is both BOF and
    // EOF): knowing that it has rows needs no count of them.
    const bool rows = !(source->Bof() && source->Eof());
    if (source->Bof()) {
        if (rows) {
            source->MoveFirst();
            QCoreApplication::processEvents();
            Show_Message(services::Get_Text(kTextTopOfHitlist), forms::vbOKOnly);
        }
        return true;
    }
    if (source->Eof()) {
        if (rows) {
            source->MoveLast();
            QCoreApplication::processEvents();
            Show_Message(services::Get_Text(kTextEndOfHitlist), forms::vbOKOnly);
        }
        return true;
    }
    return false;
}

std::int16_t frm_Archiv::Show_Record() {
    FormBusy busy;
    if (Check_HitlistPosition()) {
        return 0;
    }
    search::HitListSource* source = activeSource();
    if (source == nullptr || !source->HasRecordset() || source->Bof() || source->Eof()) {
        return 0;
    }
    services::ProgramState& s = services::programState();
    if (commands::HitlistWindow* h = hitlist()) {
        h->tgrdHitlist(s.HitlistSlot).SetEnabled(true);
    }
    // Each step that fails is skipped and the display goes on; the field
    // rows are filled only when none failed.
    QStringList failures;
    auto step = [&](auto&& run) {
        try {
            run();
        } catch (const errors::NumberedError& e) {
            failures << QString::fromStdString(e.description());
        }
    };
    std::int32_t connect = 0;
    step([&] { connect = source->Field("Connect").toLong(); });
    archive::PageList rows;
    step([&] { rows = store_.pageRows(connect, pagesDatabase()); });
    if (!rows.empty()) {
        // The record's page count is what its rows hold; a stored count
        // that is missing or says otherwise (Null, 30000, -5) is damaged.
        shown_.pages = rows.count();
        shown_.connect = connect;
        shown_.page = 1;
        if (m_SearchMode != 0) {
            shown_.page = hitPage(*source);
        }
        if (!m_PostindexMode) {
            std::int16_t shownPage = 0;
            step([&] { shownPage = Show_Image(shown_.page, hitlistMaximised(), false, 1); });
            if (shownPage > 0 && s.ThumbnailsShown) {
                Action(ArchiveCommand::ShowThumbnails);
            }
        }
    } else {
        // No page of another record is offered for this one.
        shown_.pages = 0;
        Show_Message(services::Get_Text(kTextNoPageRows), forms::vbOKOnly);
    }
    if (failures.isEmpty()) {
        step([&] {
            for (int i = 0; i < 5; ++i) {
                const QString v = trimmedRight(services::fromAnsi(source->Field(i).toText()));
                rows_->field(FieldRow::Search, i).setText(v);
                rows_->m_RecordFieldValues.at(static_cast<std::size_t>(i)) =
                    rows_->valueOf(FieldRow::Edit, i);
                rows_->showValue(FieldRow::Edit, i, v, true);
                rows_->showValue(FieldRow::PostIndex, i, v, true);
            }
        });
        // The record's keywords are marked in the panes.
        if (auto* search = commands::findWindow<commands::SearchWindow>(commands::kSearchWindow)) {
            Show_CellPositions(*search);
        }
        Show_CellPositions(*this);
        if (!rows_->container(static_cast<int>(FieldRow::Edit)).isHidden()) {
            rows_->Do_FieldAction(3, false, m_PostindexMode ? -1 : 0);
        }
    }
    shown_.connect = connect;
    if (!failures.isEmpty()) {
        // As the reposition's error branch tells it: the message of images
        // that cannot be located and what the failing steps said.
        Show_Message(services::Get_Text(kTextErrorLocating) + s.CrLf + failures.join(s.CrLf),
                     forms::vbOKOnly);
        return 0;
    }
    emit recordShown(shown_.connect);
    return 1;
}

void frm_Archiv::data_search_Reposition(std::int16_t /*Index*/) {
    QCoreApplication::processEvents();
    services::ProgramState& s = services::programState();
    if (s.SuppressReposition) {
        return;
    }
    try {
        if (s.LibraryMode && s.HitlistSlot == 0) {
            // A library shows no record; the keywords of the row are marked.
            if (!Check_HitlistPosition()) {
                Get_CryptID();
                Show_CellPositions(*this);
            }
        } else if (commands::HitlistWindow* h = hitlist(); h != nullptr && hasRows(s.HitlistSlot)) {
            Show_Record();
            search::HitListSource* source = activeSource();
            if (s.HitlistSlot == 1 && source != nullptr && source->HasRecordset() &&
                !source->Bof() && !source->Eof()) {
                source->Database().Execute("UPDATE Search SET [ReadRec] = -1 WHERE Connect = " +
                                           std::to_string(source->Field("Connect").toLong()));
            }
        }
        if (auto* menus = mainWindow<commands::MenuStates>()) {
            menus->Set_RecordMenus();
        }
        if (commands::HitlistWindow* h = hitlist(); h != nullptr && s.HitlistShown) {
            QWidget& w = h->form();
            if (w.isEnabled() && w.isVisible() && commands::WindowState(w) != 0) {
                w.setFocus();
            }
        }
    } catch (const errors::NumberedError& e) {
        if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
            image->KVView1().sethBmp(0);
        }
        Show_Message(services::Get_Text(kTextErrorLocating) + s.CrLf +
                         QString::fromStdString(e.description()),
                     forms::vbOKOnly);
        shown_.page = 0;
        shown_.pages = 0;
    }
}

void frm_Archiv::data_FullText_Reposition() {
    services::ProgramState& s = services::programState();
    if (s.SuppressReposition) {
        return;
    }
    if (commands::HitlistWindow* h = hitlist(); h != nullptr && hasRows(s.HitlistSlot)) {
        Show_Record();
    }
}

void frm_Archiv::data_search_Validate(std::int16_t /*Index*/, std::int16_t& Action,
                                      std::int16_t& /*Save*/) {
    services::ProgramState& s = services::programState();
    if (s.SuppressReposition || Action != 6 || m_SearchMode != 1 || !s.HitlistShown) {
        return;
    }
    if (commands::HitlistWindow* h = hitlist()) {
        h->tgrdHitlist(s.HitlistSlot).Refresh();
    }
}

} // namespace tvx::windows
