/*
 * Runs a query against the hit-list window and keeps a record of what it was asked, so a test can
 * check both the result and the road to it. runSearch remembers the plain query, fills the active
 * list and passes on to Action, which later builds re-sorted statements from that remembered
 * query. Both take the active list and the sort column from the shared ProgramState. The fixture
 * sets that state up before a test and takes windows, double and store down in a fixed order
 * afterwards.
 */
#include "testsupport/ArchiveWindowDouble.h"

#include "commands/WindowNames.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitListOrder.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

namespace tvx::test {

namespace {

[[noreturn]] void notStoodIn() {
    throw std::logic_error("the archive window double does not stand in for this member");
}

commands::HitlistWindow* hitlist() {
    return commands::loadWindowAs<commands::HitlistWindow>(commands::kHitlistWindow);
}

} // namespace

// Keeps a reference to the store, so the store must outlive the double. Registering under the
// archive window's name lets lookups by name reach it.
ArchiveWindowDouble::ArchiveWindowDouble(archive::ArchiveStore& store) : store_(store) {
    forms::registerForm(*this, commands::kArchiveWindow);
}

ArchiveWindowDouble::~ArchiveWindowDouble() = default;

search::Query ArchiveWindowDouble::searchAgain() const {
    return last_ ? *last_ : search::Query::listAll();
}

// Without a hit-list window it returns before last_ changes, so the previous search stays the one
// to repeat.
void ArchiveWindowDouble::runSearch(const search::Query& query) {
    services::ProgramState& s = services::programState();
    commands::HitlistWindow* list = hitlist();
    if (list == nullptr) {
        return;
    }
    // Stored without the hidden-record condition and the order, so commands 22 and 53 can add both
    // afresh instead of stacking a second order on the first.
    last_ = query;
    search::HitListSource& source = list->data_Search(s.HitlistSlot);
    source.SetDatabaseName(store_.m_AktDatabaseName);
    search::Query run = query;
    run.hideHiddenRecords(s.UserLevel == 60).orderBy(search::sortOrder(s.HitlistSortColumn, false));
    queries << run.sql();
    source.SetRecordSource(run.sql());
    source.Refresh();
    mode_ = 0;
    // A search without a result ends with the message and never sends the show command, so actions
    // gains no entry for it.
    if (!list->SearchOK(s.HitlistSlot)) {
        forms::MsgBox(services::Get_Text(12328), forms::vbOKOnly, QString());
        return;
    }
    Action(commands::ArchiveCommand::ShowHitlist);
}

void ArchiveWindowDouble::Action(std::int16_t ActionNumber) {
    // Noted before the window check, so a command counts even when no hit list is loaded.
    actions.push_back(ActionNumber);
    services::ProgramState& s = services::programState();
    // Looks for a loaded form first, because hitlist() alone goes through the loading call and a
    // mere command should not bring the window up.
    commands::HitlistWindow* list =
        forms::findForm(commands::kHitlistWindow) != nullptr ? hitlist() : nullptr;
    if (list == nullptr) {
        return;
    }
    search::HitListSource& source = list->data_Search(s.HitlistSlot);
    switch (ActionNumber) {
    case 15:
        list->Action(28);
        list->SortColumn(static_cast<std::int16_t>(s.HitlistSortColumn + 1));
        list->form().show();
        break;
    case 22:
    case 53:
        // Before the first search there is nothing to sort. Otherwise 22 and 53 differ just in the
        // flag given to sortOrder, and the same UserLevel test as in runSearch keeps the same
        // records hidden.
        if (last_) {
            search::Query sorted = *last_;
            sorted.hideHiddenRecords(s.UserLevel == 60)
                .orderBy(search::sortOrder(s.HitlistSortColumn, ActionNumber == 53));
            source.SetRecordSource(sorted.sql());
            queries << source.RecordSource();
            source.Refresh();
        }
        break;
    case 23:
        source.MovePrevious();
        // Stepping back from the first row lands before it, where there is no current record;
        // MoveFirst returns to that row. Command 24 does the same at the end: from row 3 of 3 it
        // goes past the end and back to row 3.
        if (source.Bof()) {
            source.MoveFirst();
        }
        break;
    case 24:
        source.MoveNext();
        if (source.Eof()) {
            source.MoveLast();
        }
        break;
    default:
        break;
    }
}

void ArchiveWindowDouble::data_search_Reposition(std::int16_t Index) {
    commands::HitlistWindow* list = hitlist();
    if (list == nullptr) {
        return;
    }
    search::HitListSource& source = list->data_Search(Index);
    // A field can be read only on a current row, so an empty list or a position past either end
    // notes nothing.
    if (source.HasRecordset() && !source.Eof() && !source.Bof()) {
        shown.push_back(source.Field("Connect").toLong());
    }
}

kvcontrols::KVMaskedText& ArchiveWindowDouble::txtSearch(std::int16_t) {
    notStoodIn();
}
kvcontrols::KVContainer& ArchiveWindowDouble::KVContainer2(std::int16_t) {
    notStoodIn();
}
archive::ViewSettings& ArchiveWindowDouble::viewSettings() {
    notStoodIn();
}
kvcontrols::KVLabel& ArchiveWindowDouble::lblScan(std::int16_t) {
    notStoodIn();
}
kvcontrols::KVLabel& ArchiveWindowDouble::lblFieldname(std::int16_t) {
    notStoodIn();
}
kvcontrols::KVLabel& ArchiveWindowDouble::panCells(std::int16_t) {
    notStoodIn();
}
KVFPic& ArchiveWindowDouble::kvfCells(std::int16_t) {
    notStoodIn();
}
kvcontrols::KVLabel& ArchiveWindowDouble::lblCells() {
    notStoodIn();
}

void ArchiveWindowTest::SetUp() {
    StoreTest::SetUp();
    boxesAllowed_ = true; // the windows show their messages (captured)
    services::ProgramState& s = services::programState();
    s.RecordText = QStringLiteral("Record: ");
    s.OfText = QStringLiteral(" of ");
    s.SelectedText = QStringLiteral("   Selected: ");
    archive_ = new ArchiveWindowDouble(*store_);
}

void ArchiveWindowTest::TearDown() {
    services::ProgramState& s = services::programState();
    s.ArchiveClosing = true; // the windows really unload
    for (QWidget* form : forms::loadedForms()) {
        if (form != archive_) {
            forms::unloadForm(form);
        }
    }
    // Carries out pending deleteLater requests now, while the double and the store still exist for
    // the windows being destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer is null if the double was already destroyed, and deleting null does nothing.
    delete archive_.data();
    commands::clearWindowMakers();
    store_->Close_DB();
    s.ArchiveClosing = false;
    StoreTest::TearDown();
}

void ArchiveWindowTest::openProgramArchive(demo::DemoOptions options) {
    const demo::DemoResult made = makeArchive(std::move(options));
    services::programState().ArchivePath = made.archivePath;
    services::archiveChoice().ArchiveName = QStringLiteral("DEMO INVOICES");
    const archive::OpenOutcome opened = store_->Open_DB();
    ASSERT_EQ(opened.result, 1);
    store_->Get_ArchivConfig();
}

std::vector<std::int32_t> ArchiveWindowTest::connects(const QString& sql) {
    std::vector<std::int32_t> result;
    dao::Recordset rs = store_->ArchiveDatabase.OpenRecordset(codepage::fromQString(sql, 1252),
                                                              dao::RecordsetType::Snapshot);
    if (rs.Bof() && rs.Eof()) {
        return result;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        result.push_back(rs.Value("Connect").toLong());
    }
    return result;
}

QString ArchiveWindowTest::screenshot(QWidget& window, const QString& name) {
    const QString folder = QStringLiteral(TVX_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    QCoreApplication::processEvents(); // what a user sees once the event loop turned
    window.grab().save(path);
    return path;
}

} // namespace tvx::test
