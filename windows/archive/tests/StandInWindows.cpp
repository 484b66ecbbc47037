#include "windows/archive/tests/StandInWindows.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::test {

void registerStandInWindows(search::HitList& hitList) {
    // The maker keeps a reference to `hitList`, so the list must outlive the registration.
    commands::registerWindowMaker(commands::kHitlistWindow,
                                  [&hitList] { return &forms::loadForm<HitlistStandIn>(hitList); });
    commands::registerWindowMaker(commands::kImageWindow,
                                  [] { return &forms::loadForm<ImageStandIn>(); });
    commands::registerWindowMaker(commands::kThumbnailWindow,
                                  [] { return &forms::loadForm<ThumbnailsStandIn>(); });
}

} // namespace tvx::test
