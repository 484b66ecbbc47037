// The hit-list context menu's row tools: every row of the active slot to a
// file or the clipboard, the total of a column, combining the records of
// neighbouring rows, the three selection commands and the grid font. Each
// reads the rows through a cursor of its own, so the grid's current row
// and selection stay where the user left them.

#include "archive/records/CombineRecords.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/FindWindow.h"
#include "search/ColumnSum.h"
#include "search/HitListColumns.h"
#include "search/HitListExport.h"
#include "search/HitListOrder.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/FileFilter.h"
#include "windows/common/ProgramMessage.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "platform/dao/DaoError.h"
#include "platform/forms/BusyCursor.h"
#include "platform/vbrt/RuntimeError.h"
#include "services/state/FlagGuard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextErrorOpeningFile = 89;
constexpr std::int16_t kTextExportFilter = 260;
constexpr std::int16_t kTextExportTitle = 497;
constexpr std::int16_t kTextClipboardTooLong = 12790;
constexpr std::int16_t kTextColumnSum = 12791;
constexpr std::int16_t kTextNotNumbers =
    178; // "Cells that hold no number are not in the total: /$"
constexpr std::int16_t kTextTotalTooLarge = 179; // "The total is too large."
constexpr std::int16_t kTextNoCombineInFulltext = 12863;
constexpr std::int16_t kTextCannotBeUndone = 12864;
constexpr int kSmallestFont = 8;
constexpr int kLargestFont = 22;

// The specs of the columns a grid shows, in column order.
std::vector<search::ColumnSpec> shownColumns(HitListView& grid, int slot) {
    const std::vector<search::ColumnSpec> all = search::hitlistColumns(slot == 1);
    std::vector<search::ColumnSpec> shown;
    for (std::int16_t c = 0; c < grid.ColumnCount(); ++c) {
        if (grid.ColumnVisible(c) && c < static_cast<std::int16_t>(all.size())) {
            shown.push_back(all[static_cast<std::size_t>(c)]);
        }
    }
    return shown;
}

// Keeps the window painted while a long walk through the rows runs.
void keepPainting(long long /*rows*/) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void frm_Hitlist::exportToFile() {
    const int slot = hitList_.active();
    if (!hitList_.data(static_cast<std::int16_t>(slot)).HasRecordset()) {
        return;
    }
    QFileDialog dialog(this, services::Get_Text(kTextExportTitle), QString(),
                       qtFileFilter(services::Get_Text(kTextExportFilter)));
    dialog.setObjectName(QStringLiteral("dlgArchiv"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().first();
    search::HitListFileExport written;
    {
        forms::BusyCursor hourglass;
        try {
            written = search::exportHitListToFile(
                {search::forwardRowsOf(hitList_.data(static_cast<std::int16_t>(slot)),
                                       hitList_.data(static_cast<std::int16_t>(slot)).codePage()),
                 shownColumns(grid(slot), slot),
                 hitList_.data(static_cast<std::int16_t>(slot)).codePage(), keepPainting},
                path);
        } catch (const dao::DaoError& e) {
            // The rows could not be read again: nothing was written.
            written.error = path + services::programState().CrLf + services::errorText(e);
        }
    }
    if (!written.written) {
        showNotices({services::Notice::warning(services::Get_Text(kTextErrorOpeningFile) +
                                               services::programState().CrLf + written.error)});
    }
}

void frm_Hitlist::exportToClipboard() {
    const int slot = hitList_.active();
    if (!hitList_.data(static_cast<std::int16_t>(slot)).HasRecordset()) {
        return;
    }
    search::HitListClipboardText copy;
    try {
        forms::BusyCursor hourglass;
        copy = search::hitListClipboardText(
            {search::forwardRowsOf(hitList_.data(static_cast<std::int16_t>(slot)),
                                   hitList_.data(static_cast<std::int16_t>(slot)).codePage()),
             shownColumns(grid(slot), slot),
             hitList_.data(static_cast<std::int16_t>(slot)).codePage(), keepPainting});
    } catch (const dao::DaoError& e) {
        showNotices({services::Notice::warning(services::errorText(e))});
        return;
    }
    if (copy.tooLong) {
        // The clipboard keeps what it held.
        Show_Message(services::Get_Text(kTextClipboardTooLong), forms::vbOKOnly);
        return;
    }
    QGuiApplication::clipboard()->setText(copy.text);
}

void frm_Hitlist::sumColumn() {
    const services::ProgramState& s = services::programState();
    const int slot = hitList_.active();
    HitListView& view = grid(slot);
    const int c = view.columnAtTwips(m_LastMouseX);
    const std::vector<search::ColumnSpec> columns = search::hitlistColumns(slot == 1);
    if (c < 0 || c >= static_cast<int>(columns.size())) {
        return;
    }
    const QLocale locale;
    search::ColumnSumOutcome sum;
    if (SearchOK(static_cast<std::int16_t>(slot))) {
        try {
            forms::BusyCursor hourglass;
            sum = search::sumHitListColumn(
                search::forwardRowsOf(hitList_.data(static_cast<std::int16_t>(slot)),
                                      hitList_.data(static_cast<std::int16_t>(slot)).codePage()),
                columns[static_cast<std::size_t>(c)],
                hitList_.data(static_cast<std::int16_t>(slot)).codePage());
        } catch (const dao::DaoError& e) {
            showNotices({services::Notice::warning(services::errorText(e))});
            return;
        }
    }
    QString text =
        services::Get_Text(kTextColumnSum, view.ColumnCaption(static_cast<std::int16_t>(c))) +
        u' ' + search::formatCurrency(sum.total, locale);
    if (sum.overflow) {
        // Past the range of the currency total.
        text =
            services::Get_Text(kTextColumnSum, view.ColumnCaption(static_cast<std::int16_t>(c))) +
            s.CrLf + services::Get_Text(kTextTotalTooLarge);
    }
    if (sum.notNumbers > 0) {
        // Cells that hold no number are not in the total; the user is told
        // how many there are and the first of them, so the total is not
        // taken for the whole column's.
        text += s.CrLf + services::Get_Text(kTextNotNumbers, QStringLiteral("%1/%2 \"%3\"")
                                                                 .arg(sum.notNumbers)
                                                                 .arg(sum.rows)
                                                                 .arg(sum.firstNotNumber));
    }
    Show_Message(text, forms::vbOKOnly);
}

void frm_Hitlist::combineRows() {
    services::ProgramState& s = services::programState();
    commands::ArchiveWindow* archive =
        commands::findWindow<commands::ArchiveWindow>(commands::kArchiveWindow);
    if (archive == nullptr) {
        return;
    }
    if (archive->SearchMode() == 1 || s.LibraryMode) {
        Show_Message(services::Get_Text(kTextNoCombineInFulltext), forms::vbInformation);
        return;
    }
    const int slot = hitList_.active();
    // Only an index field joins records: the page count is no key.
    const int c = grid(slot).columnAtTwips(m_LastMouseX);
    if (c < search::Field1Column || c > search::Field5Column ||
        !SearchOK(static_cast<std::int16_t>(slot))) {
        return;
    }
    if (Show_Message(services::Get_Text(kTextCannotBeUndone), forms::vbYesNo | forms::vbQuestion) !=
        forms::vbYes) {
        return;
    }
    {
        const services::FlagGuard writing(s.RecordWriteBusy, true, false);
        SortHitlist(1);
    }
    const std::string keyField = "Field" + std::to_string(c);
    archive::CombineRequest request;
    archive::CombineOutcome outcome;
    {
        forms::BusyCursor hourglass;
        try {
            dao::Recordset rows =
                search::forwardRowsOf(hitList_.data(static_cast<std::int16_t>(slot)),
                                      hitList_.data(static_cast<std::int16_t>(slot)).codePage());
            if (!(rows.Bof() && rows.Eof())) {
                rows.MoveFirst();
            }
            for (; !rows.Eof(); rows.MoveNext()) {
                request.rows.push_back(
                    {rows.Value("Connect").toLong(),
                     archive::combineKey(
                         rows.Value(keyField),
                         hitList_.data(static_cast<std::int16_t>(slot)).codePage())});
            }
        } catch (const dao::DaoError& e) {
            showNotices({services::Notice::warning(services::errorText(e))});
            return;
        }
        if (slot == 1) {
            request.database = &hitList_.data(static_cast<std::int16_t>(slot)).Database();
        }
        outcome = archive::Combine_Records(store_, request);
        try {
            hitList_.requery(); // the grid shows the combined hit list
        } catch (const dao::DaoError&) {
            // The records are combined; the outcome's notices below say so,
            // and the grid shows the change at its next reading.
        }
        dao::Idle();
    }
    showNotices(outcome.notices);
    Action(20);
}

void frm_Hitlist::selectAll() {
    forms::BusyCursor hourglass;
    grid(hitList_.active()).selectAllRows();
    Action(20);
}

void frm_Hitlist::toggleSelection() {
    forms::BusyCursor hourglass;
    grid(hitList_.active()).toggleAllRows();
    Action(20);
}

void frm_Hitlist::removeSelection() {
    grid(hitList_.active()).clearSelection();
    Action(20);
}

void frm_Hitlist::chooseFont() {
    services::ProgramState& s = services::programState();
    QFontDialog dialog(grids_[0]->font(), this);
    dialog.setObjectName(QStringLiteral("dlgArchiv"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QFont chosen = dialog.selectedFont();
    s.HitlistFontName = chosen.family();
    // The sizes the grids offer run from 8 to 22 points.
    s.HitlistFontSize = static_cast<float>(
        std::clamp(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : double(kSmallestFont),
                   double(kSmallestFont), double(kLargestFont)));
    s.HitlistFontBold = chosen.bold();
    s.HitlistFontUnderline = chosen.underline();
    s.HitlistFontItalic = chosen.italic();
    applyFont();
}

} // namespace tvx::windows
