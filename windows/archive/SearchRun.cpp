// The search road of the archive window: runSearch takes a query value (from
// a search window, the search button, DDE), sets its hidden-record part and
// order as its kind asks, runs it into the hit list and shows the outcome.
// The hit list's first row then shows its record (RecordDisplay). Sorting
// the hit list runs the list's query value again in another order, whoever
// set it (a search window, another program over DDE).

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "search/HitListOrder.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"

#include "imaging/include/KVView.h"
#include "windows/common/ProgramMessage.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "imaging/include/KVView.h"
#include "platform/errors/NumberedError.h"
#include "platform/forms/BusyCursor.h"
#include "platform/forms/FormRegistry.h"

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;
using search::Query;

constexpr std::int16_t kTextNoMatches = 12328;
constexpr std::int16_t kTextHitlist = 204;
constexpr std::int16_t kTextPersonalHitlist = 13040;
constexpr std::int16_t kTextHitsPerPage = 12575;
constexpr std::int16_t kColumnHits = 8;
constexpr std::int16_t kColumnMediaId = 9;
constexpr std::int16_t kColumnFolderName = 10;

QString hitlistCaption(std::int16_t slot) {
    return services::Get_Text(slot == 1 ? kTextPersonalHitlist : kTextHitlist);
}

// The grid column that carries a sort code's mark.
std::int16_t gridColumnOf(std::int16_t sortCode) {
    return static_cast<std::int16_t>(sortCode <= 5 ? sortCode + 1 : sortCode);
}

} // namespace

void frm_Archiv::cmdSearch_Click(std::int16_t Index) {
    switch (Index) {
    case 0:
        runSearch(searchAgain());
        break;
    case 1:
        Action(ArchiveCommand::PreviousRecord);
        break;
    case 2:
        Action(ArchiveCommand::NextRecord);
        break;
    case 3:
        Do_ClearFields(1);
        break;
    case 4:
    case 5:
        cmdScan_Click(Index);
        break;
    default:
        break;
    }
}

// The search button, Enter in a search field and DDE repeat the last index
// search; without one a library reruns its current list and an archive
// lists every record.
search::Query frm_Archiv::searchAgain() const {
    if (lastIndexSearch_) {
        return *lastIndexSearch_;
    }
    if (services::programState().LibraryMode && hitList_.query()) {
        return Query(*hitList_.query()).setKind(Query::Kind::Stored);
    }
    return Query::listAll();
}

// A query the database refuses (a typed pattern it cannot read, a column
// the archive lacks) leaves the hit list without a result: the search
// counts as one without hits. The engine's reason goes to the log.
bool frm_Archiv::runIntoHitList(std::int16_t list, const Query& query) {
    try {
        hitList_.run(list, query, this);
    } catch (const errors::NumberedError& e) {
        qWarning("The database refused the search (%d: %s): %s", static_cast<int>(e.number()),
                 e.description().c_str(), qUtf8Printable(query.sql()));
        return false;
    }
    return hitList_.data(list).HasRecordset();
}

void frm_Archiv::runSearch(const Query& request) {
    services::ProgramState& s = services::programState();
    auto* h = commands::loadWindowAs<commands::HitlistWindow>(commands::kHitlistWindow);
    if (h == nullptr || !store_.IsOpen()) {
        return;
    }
    forms::BusyCursor hourglass;
    // The normal hit list runs on the open archive's database.
    if (hitList_.databaseName(search::HitList::kNormal) != store_.m_AktDatabaseName) {
        hitList_.openOn(search::HitList::kNormal, store_.m_AktDatabaseName, store_.ReadOnlyArchive);
    }
    const std::int16_t rememberedPage = shown_.page;
    const bool level60 = s.UserLevel == search::kHiddenRecordLevel;
    const std::int16_t slot = hitList_.active();
    const bool extended = request.kind() == Query::Kind::Extended;
    shown_.page = 1;
    Query query = request;
    std::int16_t runSlot = slot;
    switch (request.kind()) {
    case Query::Kind::FullText:
        // Always into the normal hit list, in the full-text search's own order.
        m_SearchMode = 1;
        query.hideHiddenRecords(query.hidesHiddenRecords() || level60);
        runSlot = search::HitList::kNormal;
        break;
    case Query::Kind::Index:
        lastIndexSearch_ = request;
        m_SearchMode = 0;
        query.hideHiddenRecords(level60).orderBy(search::sortOrder(m_SortColumn, false));
        break;
    case Query::Kind::Extended: {
        // The extended search carries its own hidden-record part; the order
        // is the hit list's, marked on its heading.
        query.orderBy(search::sortOrder(m_SortColumn, false));
        commands::HitListGrid& grid = h->tgrdHitlist(slot);
        for (std::int16_t column = 0; column <= 15; ++column) {
            grid.SetColumnSortMark(column, column == gridColumnOf(m_SortColumn));
        }
        m_SearchMode = 0;
        break;
    }
    case Query::Kind::Stored:
    case Query::Kind::Client:
        m_SearchMode = 0;
        break;
    case Query::Kind::ListAll:
        m_SearchMode = 0;
        query = Query::listAll();
        query.hideHiddenRecords(level60).orderBy(search::sortOrder(m_SortColumn, false));
        h->tgrdHitlist(slot).SetColumnSortMark(gridColumnOf(m_SortColumn), true);
        break;
    }
    const bool ran = runIntoHitList(runSlot, query);
    dao::Idle();
    const bool found = ran && hasRows(slot);
    if (!found) {
        shown_.page = rememberedPage;
    }
    showSearchOutcome(found, extended);
    if (found) {
        // The first record of the new rows, in one pass with the list.
        showCurrentRecord();
    }
    if (!found && slot != search::HitList::kPersonal) {
        Show_Message(services::Get_Text(kTextNoMatches), forms::vbOKOnly);
    }
}

void frm_Archiv::showSearchOutcome(bool hasRows, bool extended) {
    services::ProgramState& s = services::programState();
    commands::HitlistWindow* h = hitlist();
    if (h == nullptr) {
        return;
    }
    const std::int16_t slot = hitList_.active();
    commands::HitListGrid& grid = h->tgrdHitlist(slot);
    if (!hasRows) {
        kvcontrols::KVMaskedText* first = nullptr;
        for (int i = 0; i < 5 && first == nullptr; ++i) {
            if (!rows_->field(FieldRow::Search, i).isHidden()) {
                first = &rows_->field(FieldRow::Search, i);
            }
        }
        if (first != nullptr) {
            first->setFocus();
            first->setSelStart(0);
            first->setSelLength(static_cast<int>(first->text().size()));
        }
        if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
            image->KVView1().sethBmp(0);
        }
        shown_.page = 0;
        shown_.pages = 0;
        shown_.connect = 0;
        if (s.HitlistShown) {
            h->Action(20);
            grid.SetEnabled(false);
            grid.Refresh();
        }
        if (s.ThumbnailsShown) {
            if (commands::ThumbnailWindow* list = thumbnailList()) {
                list->clearPages();
            }
        }
        h->form().setWindowTitle(hitlistCaption(slot));
        return;
    }
    const bool hits = m_SearchMode == 1 && viewSettings_.HitsInHitlist;
    grid.SetColumnVisible(kColumnHits, hits);
    if (hits) {
        grid.SetColumnCaption(kColumnHits, services::Get_Text(kTextHitsPerPage));
    }
    if (slot == 0 && s.LibraryMode) {
        grid.SetColumnVisible(kColumnMediaId, store_.Config.library.ShowMediaIDs);
        grid.SetColumnVisible(kColumnFolderName, store_.Config.library.ShowFolderNames);
    }
    grid.SetEnabled(true);
    if (!s.HitlistShown) {
        Action(ArchiveCommand::ShowHitlist);
    }
    h->form().setWindowTitle(hitlistCaption(slot));
    h->form().show();
    h->form().raise();
    if (!extended) {
        for (std::int16_t column = 12; column <= 15; ++column) {
            grid.SetColumnVisible(column, false);
        }
    }
}

// Codes 22 and 53: the current hit list's query in the order of the chosen
// column. The query stays what it is (an index, full-text or stored
// search, another program's query); a column without a database column
// orders by Connect. The first record in the new order is shown.
void frm_Archiv::sortHitlist(bool descending) {
    services::ProgramState& s = services::programState();
    const std::optional<Query>& current = hitList_.query();
    if (!current) {
        return;
    }
    const std::int16_t code = s.HitlistSortColumn;
    if (search::sortCodeIsKept(code)) {
        m_SortColumn = code;
    }
    bool ran = false;
    {
        forms::BusyCursor hourglass;
        Query sorted = *current;
        sorted.orderBy(search::sortOrder(code, descending));
        ran = runIntoHitList(hitList_.active(), sorted);
    }
    if (!ran) {
        // The same query refused in another order: a hit list without hits.
        showSearchOutcome(false, false);
        if (!hitList_.personalActive()) {
            Show_Message(services::Get_Text(kTextNoMatches), forms::vbOKOnly);
        }
        return;
    }
    showCurrentRecord();
}

void frm_Archiv::showHitlist() {
    services::ProgramState& s = services::programState();
    auto* h = commands::loadWindowAs<commands::HitlistWindow>(commands::kHitlistWindow);
    if (h == nullptr) {
        return;
    }
    auto* buttons = mainWindow<commands::ButtonBar>();
    for (std::int16_t slot = 0; slot < 2; ++slot) {
        if (s.LibraryMode && buttons != nullptr) {
            buttons->Enable_PageButtons(hasRows(slot) ? -1 : 0);
        }
        h->tgrdHitlist(slot).Refresh();
    }
    h->Action(28);
    h->SortColumn(static_cast<std::int16_t>(m_SortColumn + 1));
    h->form().show();
    h->form().setFocus();
    s.HitlistShown = true;
}

void frm_Archiv::hideHitlist() {
    services::ProgramState& s = services::programState();
    if (commands::HitlistWindow* h = hitlist()) {
        h->DoUnload();
    }
    if (s.LibraryMode) {
        if (auto* buttons = mainWindow<commands::ButtonBar>()) {
            buttons->Enable_PageButtons(0);
        }
    }
    s.HitlistShown = false;
}

// A library date between its stored form (year first, "/" between) and
// the form "Library Date Format" shows; Reverse given: stored to shown.
QString frm_Archiv::SearchLibDate(const QString& DateText, std::int16_t Reverse) {
    const services::ProgramSettings& settings = services::programState().Settings;
    const int format = settings.LibraryDateFormat;
    if (format < 0 || format > 5) {
        return QString();
    }
    const bool longYear = format % 2 == 1;
    if (Reverse != 0) {
        if (DateText.isEmpty()) {
            return QString();
        }
        const QString sep = settings.LibraryDateSeparator;
        QString year, month, day;
        if (DateText.size() == 10) {
            year = DateText.left(4);
            month = DateText.mid(5, 2);
        } else {
            year = DateText.left(2);
            month = DateText.mid(3, 2);
        }
        day = DateText.right(2);
        if (!longYear && year.size() == 4) {
            year = year.right(2);
        } else if (longYear && year.size() == 2) {
            year = (year.toInt() < 31 ? QStringLiteral("20") : QStringLiteral("19")) + year;
        }
        switch (format) {
        case 0:
        case 1:
            return day + sep + month + sep + year;
        case 2:
        case 3:
            return month + sep + day + sep + year;
        default:
            return year + sep + month + sep + day;
        }
    }
    const int wanted = longYear ? 10 : 8;
    if (DateText.size() != wanted) {
        return QString();
    }
    const int y = longYear ? 4 : 2;
    QString year, month, day;
    switch (format) {
    case 0:
    case 1:
        day = DateText.left(2);
        month = DateText.mid(3, 2);
        year = DateText.mid(6, y);
        break;
    case 2:
    case 3:
        month = DateText.left(2);
        day = DateText.mid(3, 2);
        year = DateText.mid(6, y);
        break;
    default:
        year = DateText.left(y);
        month = DateText.mid(y + 1, 2);
        day = DateText.mid(y + 4, 2);
        break;
    }
    return year + QStringLiteral("/") + month + QStringLiteral("/") + day;
}

} // namespace tvx::windows
