// Copies of archived pages for post-indexing: the page shown (archive
// command 51) or every tagged thumbnail (50), each under the next number
// of the post-index folder, where the post row finds them.

#include "archive/records/PostIndexCopy.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"

#include "commands/windows/ThumbnailWindow.h"
#include "windows/common/ProgramMessage.h"

#include "search/HitList.h"

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FormRegistry.h"

namespace tvx::windows {

namespace {

// The archive whose post-index folder receives the copies: the open one, or,
// while the personal hit list is active, the archive it was switched on from.
QString deliveryArchive(const archive::ArchiveStore& store, const search::HitList& hitList) {
    if (hitList.personalActive()) {
        if (auto* h = commands::findWindow<commands::HitlistWindow>(commands::kHitlistWindow)) {
            const QString normal = h->NormalArchivName();
            if (!normal.isEmpty()) {
                return normal;
            }
        }
    }
    return store.m_FullArchivName;
}

} // namespace

void frm_Archiv::copyShownPageToPostIndex() {
    if (shown_.connect == 0 || shown_.page < 1) {
        return;
    }
    forms::BusyCursor hourglass;
    // The page as it is now: the shown page's row read afresh.
    const std::optional<archive::PageEntry> page =
        store_.page(shown_.connect, shown_.page, pagesDatabase());
    if (!page) {
        return;
    }
    showNotices(
        archive::copyPageToPostIndex(store_, page->imageFile, deliveryArchive(store_, hitList_))
            .notices);
}

void frm_Archiv::copyTaggedPagesToPostIndex() {
    commands::ThumbnailWindow* list = thumbnailList();
    if (list == nullptr) {
        return;
    }
    std::vector<std::int32_t> tagged;
    for (std::int16_t i = 0; i < list->pageCount(); ++i) {
        if (list->pageTagged(i)) {
            tagged.push_back(list->pageImageFile(i));
        }
    }
    const QString delivery = deliveryArchive(store_, hitList_);
    services::Notices notices;
    {
        forms::BusyCursor hourglass;
        for (std::int32_t imageFile : tagged) {
            const archive::PostIndexCopyOutcome out =
                archive::copyPageToPostIndex(store_, imageFile, delivery);
            notices.insert(notices.end(), out.notices.begin(), out.notices.end());
            if (!out.copied) {
                break; // told once; the pages copied so far wait in the folder
            }
        }
    }
    showNotices(notices);
}

} // namespace tvx::windows
