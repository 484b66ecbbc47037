// The archive window's print and page-text commands: the page shown (6), a
// page range of the current record (25), the selected records of the hit
// list (21, and 74 for their texts), the tagged thumbnails (43, and 75 for
// their texts) and the hit-list printout (52). The window gathers what the
// user chose; the jobs of output/ print it and hand back what to tell.

#include "archive/config/LibraryConfig.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "output/HitlistPrintout.h"
#include "output/PagePrint.h"
#include "output/PageText.h"
#include "output/PrintErrors.h"
#include "output/ViewerPrintTarget.h"
#include "search/HitList.h"
#include "search/HitListColumns.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"
#include "windows/archive/FieldRows.h"
#include "windows/archive/FormBusy.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/ProgramMessage.h"

#include "imaging/include/KVView.h"
#include "platform/dao/DaoError.h"
#include "platform/forms/BusyCursor.h"
#include "services/state/FlagGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace tvx::windows {

using commands::ArchiveCommand;

namespace {

// Told when printSelectedRecords or printTaggedThumbnails is called in post-indexing mode; both
// return right after it.
constexpr std::int16_t kTextNotWhilePostIndexing = 13258;

// The values of the hit list's row that a printed page carries: fields 1 to
// 5 (by position) under the captions of grid columns 1 to 5, and the memo.
output::RecordValues recordValues(const dao::Recordset& row, commands::HitListGrid* grid) {
    output::RecordValues values;
    // A row that is closed or stands before the first or after the last record gives blank values,
    // so callers need not check the position themselves.
    if (!row.IsOpen() || row.Eof() || row.Bof()) {
        return values;
    }
    // Fields count from 0 and the captions start at grid column 1: i = 0 pairs Fields(0) with the
    // caption of column 1, i = 4 pairs Fields(4) with column 5. A row of three fields leaves the
    // last two values empty, though their captions are still set.
    for (int i = 0; i < 5; ++i) {
        output::IndexItem& item = values.items.at(static_cast<std::size_t>(i));
        if (i < row.FieldCount()) {
            item.value = services::fromAnsi(row.Fields(i).Value().toText());
        }
        if (grid != nullptr) {
            item.caption = grid->ColumnCaption(static_cast<std::int16_t>(i + 1));
        }
    }
    // The memo is read by name and last, so a row without it throws here and keeps the five fields
    // already filled in.
    try {
        values.memo = services::fromAnsi(row.Value("Memo").toText());
    } catch (const std::exception&) {
        // an archive of the oldest layout has no memo
    }
    return values;
}

// The main image window's viewer (the window loaded when it is not).
KVView* imageViewer() {
    auto* image = commands::loadWindowAs<commands::ImageWindow>(commands::kImageWindow);
    return image != nullptr ? &image->KVView1() : nullptr;
}

// The image window activated last (a working copy too), else the main one.
commands::ImageWindow* activeImageWindow() {
    // The cast gives null both when no image window is noted and when the noted one is of another
    // type. Either way the lookup below decides, and its result may be null too, which
    // printShownPage checks.
    if (auto* active = dynamic_cast<commands::ImageWindow*>(
            services::programState().ActiveImageWindow.data())) {
        return active;
    }
    return commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
}

// Read from the settings again for each print, so a changed setting holds from the next print on.
output::PrintOptions printOptions() {
    return output::PrintOptions::of(services::programState().Settings);
}

// Replaces what the clipboard held, even when the text is empty. Without a clipboard the text is
// dropped silently.
void toClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

} // namespace

// pagesDatabase() gives the personal hit list's database while that list is active and open, else
// the archive's. The active list therefore decides where connect is looked up, and must not change
// between reading a Connect from a row and calling this.
output::RecordPages frm_Archiv::recordPages(std::int32_t connect) {
    return output::RecordPages(store_.pageRows(connect, pagesDatabase()),
                               store_.m_FullArchivName + QStringLiteral(".QBX"),
                               store_.HasSideColumn);
}

// The pages of the record the window shows, by the connect that Show_Record noted, not by the hit
// list's current row.
output::RecordPages frm_Archiv::recordPages() {
    return recordPages(shown_.connect);
}

void frm_Archiv::printCommand(ArchiveCommand command) {
    switch (command) {
    case ArchiveCommand::PrintShownPage:
        printShownPage();
        break;
    case ArchiveCommand::PrintPageRange:
        printPageRange();
        break;
    // Printing and copying the text share one method; the flag is true for the copy command.
    case ArchiveCommand::PrintSelectedRecords:
    case ArchiveCommand::CopySelectedRecordsText:
        printSelectedRecords(command == ArchiveCommand::CopySelectedRecordsText);
        break;
    case ArchiveCommand::PrintTaggedThumbnails:
    case ArchiveCommand::CopyTaggedThumbnailsText:
        printTaggedThumbnails(command == ArchiveCommand::CopyTaggedThumbnailsText);
        break;
    case ArchiveCommand::PrintHitlist:
        Print_HitlistContent();
        break;
    default:
        break;
    }
}

// The values of the active hit list's current row.
output::RecordValues frm_Archiv::currentRecordValues() const {
    commands::HitlistWindow* h = hitlist();
    // Without a hit list window or a current row the page is printed with blank values rather than
    // refused.
    if (h == nullptr || hitList_.currentRow() < 0) {
        return {};
    }
    // The bookmark is set on a clone, so reading the values does not move the hit list's own
    // cursor.
    dao::Recordset current = hitList_.data().Clone();
    current.SetBookmark(hitList_.currentBookmark());
    return recordValues(current, &h->tgrdHitlist(hitList_.active()));
}

void frm_Archiv::printShownPage() {
    commands::ImageWindow* image = activeImageWindow();
    if (image == nullptr) {
        showNotices({services::Notice::information(output::printErrorText(output::kPrintNoImage))});
        return;
    }
    KVView& viewer = image->KVView1();
    std::optional<std::int16_t> side;
    // The side is looked up only for an open archive that has the side column, and not while
    // post-indexing. Otherwise it stays unset, which is different from a side of 0.
    if (store_.HasSideColumn && !m_PostindexMode && store_.IsOpen()) {
        side = recordPages().side(shown_.page);
    }
    forms::BusyCursor hourglass;
    output::ViewerPrintTarget target(viewer);
    // While post-indexing, Show_Record moves to a record without showing its image, so the current
    // row need not belong to the bitmap on screen. Blank values are passed then, to keep a
    // record's fields off a page that is not its own.
    const output::PrintOutcome out =
        output::printShownPage(target, viewer.hBmp(), side, m_PostindexMode,
                               m_PostindexMode ? output::RecordValues{} : currentRecordValues(),
                               printOptions(), output::PrintStamp::now());
    showNotices(out.notices);
}

void frm_Archiv::printPageRange() {
    KVView* viewer = imageViewer();
    if (viewer == nullptr || !store_.IsOpen()) {
        showNotices({services::Notice::information(
            services::standardErrorText(dao::JetError::NoCurrentRecord))});
        return;
    }
    const services::ProgramState& s = services::programState();
    output::RecordPages pages = recordPages();
    const output::RecordValues values = currentRecordValues();
    output::ViewerPrintTarget target(*viewer);
    output::PagePrintRun run(target, printOptions(), output::PrintStamp::now());
    FormBusy busy;
    // When start() refuses, no page is printed, but finish() below is still called because it
    // hands back the notices to show.
    if (run.start()) {
        // Both ends are included: 3 to 5 prints pages 3, 4 and 5, while 5 to 3 prints none. The
        // counter is an int, so it can step past 32767 and end the loop where a 16-bit one would
        // wrap round.
        for (int page = s.PrintFromPage; page <= s.PrintToPage; ++page) {
            run.printPage(pages, static_cast<std::int16_t>(page), shown_.pages, values);
        }
    }
    showNotices(run.finish().notices);
}

void frm_Archiv::printSelectedRecords(bool copyText) {
    if (m_PostindexMode) {
        Show_Message(services::Get_Text(kTextNotWhilePostIndexing),
                     forms::vbOKOnly | forms::vbInformation);
        return;
    }
    commands::HitlistWindow* h = hitlist();
    if (h == nullptr || hitList_.currentRow() < 0) {
        showNotices({services::Notice::information(
            services::standardErrorText(dao::JetError::NoCurrentRecord))});
        return;
    }
    commands::HitListGrid& grid = h->tgrdHitlist(hitList_.active());
    // The selection is copied first, so the walk below does not depend on the grid's marks, which
    // are cleared at the end.
    std::vector<std::string> bookmarks;
    for (std::int32_t i = 0; i < grid.SelBookmarksCount(); ++i) {
        bookmarks.push_back(grid.SelBookmark(i));
    }
    // With no row marked the current row stands in. The list is therefore never empty from here
    // on, which bookmarks.back() below relies on.
    if (bookmarks.empty()) {
        bookmarks.push_back(hitList_.currentBookmark());
    }

    // Filled inside the block and shown after it, when the busy state and the print run are gone.
    services::Notices notices;
    {
        // The print walks the rows on a cursor of its own: the hit list
        // stays where it is until the last record handled becomes current.
        FormBusy busy;
        // The run is built on the target, so the target is declared first: locals are destroyed in
        // reverse order and the run goes before it. Both are pointers because they are made only
        // for printing yet must last until finish().
        std::unique_ptr<output::ViewerPrintTarget> target;
        std::unique_ptr<output::PagePrintRun> run;
        output::PageTextRun texts;
        bool printing = false;
        if (!copyText) {
            KVView* viewer = imageViewer();
            if (viewer != nullptr) {
                target = std::make_unique<output::ViewerPrintTarget>(*viewer);
                run = std::make_unique<output::PagePrintRun>(*target, printOptions(),
                                                             output::PrintStamp::now());
                // If this is false, or there is no viewer, the records are not walked, but the
                // last chosen one still becomes current.
                printing = run->start();
            }
        }
        if (copyText || printing) {
            dao::Recordset row = hitList_.data().Clone();
            for (const std::string& bookmark : bookmarks) {
                row.SetBookmark(bookmark);
                const output::RecordValues values = recordValues(row, &grid);
                // The pages are found by the row's own Connect, since the record walked is usually
                // not the one on display.
                output::RecordPages pages =
                    recordPages(static_cast<std::int32_t>(row.Value("Connect").toLong()));
                const std::int16_t count = pages.count();
                // Each page goes out with its number and its record's count: a record of three
                // pages gives 1 of 3, 2 of 3 and 3 of 3, and the next record starts at 1 again.
                for (std::int16_t page = 1; page <= count; ++page) {
                    if (copyText) {
                        texts.addPage(pages, page, count);
                    } else {
                        run->printPage(pages, page, count, values);
                    }
                }
            }
        }
        if (copyText) {
            // The clipboard is set once, after the last record, because each setText replaces the
            // one before it.
            toClipboard(texts.text());
            notices = texts.notices();
        } else if (run != nullptr) {
            // The run exists even when start() refused, so its notices reach the user in that case
            // too.
            notices = run->finish().notices;
        }
        // The last record handled becomes the hit list's current row.
        hitList_.selectBookmark(bookmarks.back(), this);
    }
    // The selection above named this window as the origin of the move, and currentRecordMoved
    // ignores such moves. Without this call the window would go on showing the earlier record.
    Show_Record();
    commands::Clear_GridSelection(grid);
    showNotices(notices);
}

void frm_Archiv::printTaggedThumbnails(bool copyText) {
    if (m_PostindexMode) {
        Show_Message(services::Get_Text(kTextNotWhilePostIndexing),
                     forms::vbOKOnly | forms::vbInformation);
        return;
    }
    services::ProgramState& s = services::programState();
    auto* thumbnails = commands::findWindow<commands::ThumbnailWindow>(commands::kThumbnailWindow);
    commands::HitlistWindow* h = hitlist();
    // Stays null while the hit list is not shown; the steps that disable and enable the grid are
    // then skipped.
    commands::HitListGrid* grid =
        s.HitlistShown && h != nullptr ? &h->tgrdHitlist(hitList_.active()) : nullptr;
    services::Notices notices;
    if (thumbnails == nullptr || thumbnails->taggedCount() <= 0) {
        // Nothing tagged: there is no page to print or copy.
        notices.push_back(
            services::Notice::information(output::printErrorText(output::kPrintNoImage)));
    } else {
        // Keeps the user from choosing another row while the pages of this record are being
        // handled.
        if (grid != nullptr) {
            grid->SetEnabled(false);
        }
        FormBusy busy;
        output::RecordPages pages = recordPages();
        const std::int16_t count = shown_.pages;
        std::vector<std::int16_t> tagged;
        // The thumbnails count from 0 and pages from 1: tags on thumbnails 0 and 3 give pages 1
        // and 4. The pages are handled in ascending order, whatever the order of tagging.
        for (int i = 0; i < count; ++i) {
            if (thumbnails->pageTagged(static_cast<std::int16_t>(i))) {
                tagged.push_back(static_cast<std::int16_t>(i + 1));
            }
        }
        try {
            if (copyText) {
                output::PageTextRun texts;
                for (std::int16_t page : tagged) {
                    texts.addPage(pages, page, count);
                }
                toClipboard(texts.text());
                notices = texts.notices();
            } else if (KVView* viewer = imageViewer()) {
                output::ViewerPrintTarget target(*viewer);
                output::PagePrintRun run(target, printOptions(), output::PrintStamp::now());
                const output::RecordValues values = currentRecordValues();
                if (run.start()) {
                    for (std::int16_t page : tagged) {
                        run.printPage(pages, page, count, values);
                    }
                }
                notices = run.finish().notices;
            }
        } catch (...) {
            // A failed run must not leave the grid disabled or the tags set, so both are put back
            // before the error goes on to the caller.
            if (grid != nullptr) {
                grid->SetEnabled(true);
            }
            thumbnails->untagPages();
            throw;
        }
    }
    if (grid != nullptr) {
        grid->SetEnabled(true);
    }
    if (thumbnails != nullptr) {
        // The tags are used up by the command, so the next one starts with none.
        thumbnails->untagPages();
    }
    Set_ImagenumberAndCaption(true);
    showNotices(notices);
}

void frm_Archiv::Print_HitlistContent() {
    std::unique_ptr<QPrinter> printer = output::hitlistPrinter();
    if (printer == nullptr) {
        // No printer set up: the print dialog offers the printout as a file,
        // as it does for the pages, and asks before it replaces one.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The dialog works on the printer it is given, so the user's choices are in it once
        // accepted. Cancel ends the command without a message.
        QPrintDialog dialog(printer.get(), this);
        dialog.setObjectName(QStringLiteral("dlgPrintHitlist"));
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
    }
    const services::ProgramState& s = services::programState();
    commands::HitlistWindow* h = hitlist();
    if (h == nullptr || !hitList_.data().HasRecordset()) {
        showNotices({services::Notice::information(
            services::standardErrorText(dao::JetError::NoCurrentRecord))});
        return;
    }
    commands::HitListGrid& grid = h->tgrdHitlist(hitList_.active());
    output::HitlistPrintRequest request;
    // The printout gets a clone to walk, which leaves the hit list's current row where it is.
    request.rows = hitList_.data().Clone();
    // With no row marked this list stays empty; unlike printSelectedRecords, the current row does
    // not stand in.
    for (std::int32_t i = 0; i < grid.SelBookmarksCount(); ++i) {
        request.selected.push_back(grid.SelBookmark(i));
    }
    const std::vector<search::ColumnSpec> specs = search::hitlistColumns(hitList_.personalActive());
    // Hidden columns are left out, but the others keep their grid number: with only columns 0 and
    // 2 visible the entries carry 0 and 2. A column beyond the end of specs gets an empty field
    // name.
    for (std::int16_t c = 0; c < grid.ColumnCount(); ++c) {
        if (grid.ColumnVisible(c)) {
            const std::string field = static_cast<std::size_t>(c) < specs.size()
                                          ? specs[static_cast<std::size_t>(c)].field
                                          : std::string();
            request.layout.columns.push_back({c, grid.ColumnCaption(c), field});
        }
    }
    for (int i = 0; i < 5; ++i) {
        request.layout.fieldLengths.at(static_cast<std::size_t>(i)) = rows_->fieldLength(i);
    }
    // The personal list counts as an ordinary list even in library mode.
    request.layout.libraryList = s.LibraryMode && !hitList_.personalActive();
    for (const archive::LibraryMemberConfig& member : archive::LibraryMembers()) {
        // The key is the member id trimmed and in upper case, " ab1 " becoming "AB1", so a lookup
        // must bring its id into the same form.
        request.layout.folderNames.insert(member.memberId.trimmed().toUpper(), member.displayName);
    }
    request.language = s.CurrentLanguage;
    forms::BusyCursor hourglass;
    showNotices(output::printHitlist(*printer, request).notices);
}

} // namespace tvx::windows
