// The record display: the archive window follows the hit list's current
// record. A move announced by the hit list shows that record: its page
// rows are read, its first page (or the page of a full-text hit) is shown
// and its five index fields are copied into the field rows, in one pass
// without painting in between.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/MenuStates.h"
#include "commands/windows/SearchWindow.h"
#include "search/HitList.h"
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

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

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
std::int16_t hitPage(const search::HitList& hitList) {
    try {
        const QString hits = services::fromAnsi(hitList.field("Hits").toText());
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
    if (hitList_.personalActive() && hitList_.database().IsOpen()) {
        return hitList_.database();
    }
    return store_.ArchiveDatabase;
}

std::int16_t frm_Archiv::Show_Record() {
    FormBusy busy;
    if (hitList_.currentRow() < 0) {
        return 0;
    }
    services::ProgramState& s = services::programState();
    if (commands::HitlistWindow* h = hitlist()) {
        h->tgrdHitlist(hitList_.active()).SetEnabled(true);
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
    step([&] { connect = hitList_.field("Connect").toLong(); });
    archive::PageList rows;
    step([&] { rows = store_.pageRows(connect, pagesDatabase()); });
    if (!rows.empty()) {
        // The record's page count is what its rows hold; a stored count
        // that is missing or says otherwise (Null, 30000, -5) is damaged.
        shown_.pages = rows.count();
        shown_.connect = connect;
        shown_.page = 1;
        if (m_SearchMode != 0) {
            shown_.page = hitPage(hitList_);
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
                const QString v = trimmedRight(services::fromAnsi(hitList_.field(i).toText()));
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

void frm_Archiv::currentRecordMoved(const QObject* origin) {
    if (origin == this || closed_) {
        return; // this window moved the hit list and shows the record itself
    }
    showCurrentRecord();
}

void frm_Archiv::showCurrentRecord() {
    services::ProgramState& s = services::programState();
    try {
        if (s.LibraryMode && !hitList_.personalActive()) {
            // A library shows no record; the keywords of the row are marked.
            if (hitList_.currentRow() >= 0) {
                Get_CryptID();
                Show_CellPositions(*this);
            }
        } else if (hitList_.currentRow() >= 0) {
            Show_Record();
            if (hitList_.personalActive() && shown_.connect != 0) {
                // A record of the personal list is read once it was shown.
                hitList_.database().Execute("UPDATE Search SET [ReadRec] = -1 WHERE Connect = " +
                                            std::to_string(shown_.connect));
            }
        }
        if (auto* menus = mainWindow<commands::MenuStates>()) {
            menus->Set_RecordMenus();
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

} // namespace tvx::windows
