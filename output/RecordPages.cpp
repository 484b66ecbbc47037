#include "output/RecordPages.h"

#include "archive/location/PagePaths.h"
#include "pages/AnnotationsHandOver.h"
#include "pages/PageLoad.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include <string>

namespace tvx::output {

namespace {

constexpr std::int16_t kTextErrorOpening = 89;

} // namespace

RecordPages::RecordPages(dao::Recordset rows, QString pageTree, bool sideColumn)
    : rows_(std::move(rows)), pageTree_(std::move(pageTree)), sideColumn_(sideColumn) {}

std::int16_t RecordPages::count() {
    if (!rows_.IsOpen()) {
        return 0;
    }
    return static_cast<std::int16_t>(rows_.RecordCount());
}

bool RecordPages::find(std::int16_t number) {
    if (!rows_.IsOpen() || rows_.RecordCount() == 0) {
        return false;
    }
    rows_.FindFirst("Number = " + std::to_string(number));
    return !rows_.NoMatch();
}

std::optional<std::int16_t> RecordPages::currentSide() const {
    if (!sideColumn_) {
        return std::nullopt;
    }
    const dao::Variant v = rows_.Value("Side");
    // Null counts as a back side, as any value but 1 does.
    return v.isNull() ? std::int16_t{0} : static_cast<std::int16_t>(v.toLong());
}

std::optional<std::int16_t> RecordPages::side(std::int16_t number) {
    if (!find(number)) {
        return std::nullopt;
    }
    return currentSide();
}

LoadedPage RecordPages::load(std::int16_t number, services::Notices& notices) {
    LoadedPage page;
    if (find(number)) {
        page.path = archive::Get_ImagePath(pageTree_, rows_.Value("ImageFile").toLong());
        page.side = currentSide();
        page.slot = pages::loadPageSlot(page.path, 1);
    }
    if (!page.loaded()) {
        const QString where = page.path.isEmpty() ? QStringLiteral("#%1").arg(number) : page.path;
        notices.push_back(services::Notice::warning(services::Get_Text(kTextErrorOpening) +
                                                    services::programState().CrLf + where));
        return page;
    }
    if (page.slot != LoadedPage::kEmbeddedDocument) {
        pages::Set_Annotations(page.slot, rows_.Value("Annotations"));
    }
    return page;
}

} // namespace tvx::output
