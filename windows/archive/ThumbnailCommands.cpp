// The thumbnail strip commands: the thumbnail window's list refilled from
// the shown record's page rows (one item per page, marked for annotations
// and front or back side), unloaded, and the clicked page shown.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"

#include "imaging/include/KVView.h"
#include "windows/common/ProgramMessage.h"

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vbrt/Conversion.h"
#include "services/state/FlagGuard.h"

#include <QDir>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextThumbnailsInactive = 12194;
constexpr std::int16_t kMarkAnnotations = commands::ThumbnailWindow::kMarkAnnotations;
constexpr std::int16_t kMarkFront = commands::ThumbnailWindow::kMarkFront;
constexpr std::int16_t kMarkBack = commands::ThumbnailWindow::kMarkBack;

} // namespace

// Refills the strip and, when it was not up yet, also shows and focuses it. ThumbnailsShown
// separates the two cases, and KeepThumbnailSelection, which pageMoved holds while a page is being
// moved, keeps a refill from changing the current item.
void frm_Archiv::showThumbnails() {
    services::ProgramState& s = services::programState();
    // A record without pages ends here, before the window is loaded, so a strip already filled
    // keeps its old items.
    if (shown_.pages <= 0) {
        return;
    }
    auto* window = commands::loadWindowAs<commands::ThumbnailWindow>(commands::kThumbnailWindow);
    if (window == nullptr) {
        return;
    }
    forms::BusyCursor hourglass;
    const QString folder = store_.m_FullArchivName + QStringLiteral(".QBX");
    const archive::PageList pages = store_.pageRows(shown_.connect, pagesDatabase());
    std::vector<commands::ThumbnailWindow::Thumbnail> thumbnails;
    for (const archive::PageEntry& row : pages.rows()) {
        // The marks are bits. An annotated front page gets kMarkAnnotations | kMarkFront; without
        // a side column, neither side bit is set.
        std::int16_t marks = row.hasAnnotations() ? kMarkAnnotations : 0;
        if (store_.HasSideColumn) {
            marks |= row.frontSide() ? kMarkFront : kMarkBack;
        }
        thumbnails.push_back({row.imageFile, marks});
    }
    // When the folder is missing the list gets an empty path, but still one item per page, so item
    // indexes keep matching page numbers.
    window->showPages(QDir(folder).exists() ? folder + QStringLiteral("/") : QString(), thumbnails,
                      s.KeepThumbnailSelection);
    // Pages count from 1 and items from 0: page 3 is item 2.
    const auto shown = static_cast<std::int16_t>(shown_.page - 1);
    if (s.ThumbnailsShown && !s.KeepThumbnailSelection && shown > 0) {
        // Another record's pages: the page shown is marked (the page of a
        // full-text hit is not always the first).
        window->setCurrentPage(shown);
    }
    if (!s.ThumbnailsShown) {
        window->setCurrentPage(shown);
        if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
            if (image->KVView1().AnnotationsChangedFlag() != 0) {
                // The mark is ORed in so that the front or back bit set from the page row
                // survives.
                window->setPageMarks(
                    shown, static_cast<std::int16_t>(window->pageMarks(shown) | kMarkAnnotations));
            }
        }
        window->form().show();
        window->form().setFocus();
        // From here on, calls only refill the strip, until hideThumbnails clears the flag.
        s.ThumbnailsShown = true;
    }
}

commands::ThumbnailWindow* frm_Archiv::thumbnailList() const {
    return commands::findWindow<commands::ThumbnailWindow>(commands::kThumbnailWindow);
}

void frm_Archiv::hideThumbnails() {
    if (QWidget* w = forms::findForm(commands::kThumbnailWindow)) {
        forms::unloadForm(w);
    }
    // Cleared even when no window was found, so the next showThumbnails goes through its
    // first-show steps again.
    services::programState().ThumbnailsShown = false;
}

void frm_Archiv::showClickedThumbnail() {
    if (m_PostindexMode) {
        Show_Message(services::Get_Text(kTextThumbnailsInactive),
                     forms::vbOKOnly | forms::vbInformation);
        return;
    }
    // The page opens maximised if the hit list, the thumbnails or the image window is maximised;
    // window state 2 stands for maximised.
    bool maximised = hitlistMaximised() || thumbnailsMaximised();
    if (const QWidget* image = forms::findForm(commands::kImageWindow)) {
        maximised = maximised || commands::WindowState(*image) == 2;
    }
    Show_Image(services::programState().ClickedThumbnail, maximised, false, 1);
}

} // namespace tvx::windows

namespace tvx::windows {

// Tags the pages hit by the selected hit list rows and uses up the selection on the way: it is
// cleared even when no thumbnail window is loaded.
void frm_Archiv::Tag_ZavoDuvs() {
    commands::HitlistWindow* h = hitlist();
    commands::ThumbnailWindow* thumbnails = thumbnailList();
    if (h != nullptr && hitList_.data().HasRecordset()) {
        // The selected rows are read on a cursor of their own: the record
        // shown stays.
        commands::HitListGrid& grid = h->tgrdHitlist(hitList_.active());
        dao::Recordset rows = hitList_.data().Clone();
        while (grid.SelBookmarksCount() > 0) {
            rows.SetBookmark(grid.SelBookmark(0));
            const QString hits = services::fromAnsi(rows.Value("Hits").toText());
            // The page is the number after the slash, or the whole text without one: "2/7" gives
            // page 7, which is item 6. Val yields 0 for text that does not start with a number,
            // and the range test then drops it.
            const qsizetype slash = hits.indexOf(u'/');
            const double page = vbrt::Val(slash < 0 ? hits : hits.mid(slash + 1));
            // The upper bound also keeps the cast to a 16-bit index from overflowing.
            if (thumbnails != nullptr && page >= 1 && page <= 16000) {
                thumbnails->tagPage(static_cast<std::int16_t>(page - 1));
            }
            // The loop reads bookmark 0 each time and ends when none are left, so this must run
            // for rows without a usable page too.
            grid.RemoveSelBookmark(0);
        }
    }
}

} // namespace tvx::windows
