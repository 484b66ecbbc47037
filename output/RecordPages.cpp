/*
 * Loads the pages of one record by number: the number picks a row, the row's file name joined to
 * the page tree gives the path, and the path is loaded into an image slot. A failed load adds a
 * notice and still returns the page, so callers must test loaded() before they use the slot.
 */
#include "output/RecordPages.h"

#include "archive/location/PagePaths.h"
#include "pages/AnnotationsHandOver.h"
#include "pages/PageLoad.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

namespace tvx::output {

namespace {

constexpr std::int16_t kTextErrorOpening = 89;

} // namespace

RecordPages::RecordPages(archive::PageList rows, QString pageTree, bool sideColumn)
    : rows_(std::move(rows)), pageTree_(std::move(pageTree)), sideColumn_(sideColumn) {}

std::int16_t RecordPages::count() const {
    return static_cast<std::int16_t>(rows_.rows().size());
}

std::optional<std::int16_t> RecordPages::sideOf(const archive::PageEntry& row) const {
    if (!sideColumn_) {
        return std::nullopt;
    }
    // Null counts as a back side, as any value but 1 does.
    return row.side;
}

std::optional<std::int16_t> RecordPages::side(std::int16_t number) const {
    const archive::PageEntry* row = rows_.page(number);
    if (row == nullptr) {
        return std::nullopt;
    }
    return sideOf(*row);
}

LoadedPage RecordPages::load(std::int16_t number, services::Notices& notices) {
    LoadedPage page;
    const archive::PageEntry* row = rows_.page(number);
    if (row != nullptr) {
        page.path = archive::Get_ImagePath(pageTree_, row->imageFile);
        page.side = sideOf(*row);
        page.slot = pages::loadPageSlot(page.path, 1);
    }
    if (!page.loaded()) {
        // Without a row the path is still empty, so page 4 is told as "#4".
        const QString where = page.path.isEmpty() ? QStringLiteral("#%1").arg(number) : page.path;
        notices.push_back(services::Notice::warning(services::Get_Text(kTextErrorOpening) +
                                                    services::programState().CrLf + where));
        return page;
    }
    // A row surely exists here: without one the slot stays 0 and load has already returned. An
    // embedded document gets no annotations, because its 32000 is a marker and not one of the
    // image slots.
    if (page.slot != LoadedPage::kEmbeddedDocument) {
        pages::Set_Annotations(page.slot, row->annotations);
    }
    return page;
}

} // namespace tvx::output
