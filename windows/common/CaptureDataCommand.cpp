/*
 * Opens the capture data for the row selected in the hit list. The row's Connect number, in some
 * cases with its Crypt value, goes to the capture window, whose answer decides whether a message
 * follows. Without a hit-list window or a current row it ends silently.
 */
#include "windows/common/CaptureDataCommand.h"

#include "commands/WindowNames.h"
#include "commands/windows/AscentWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextNoCaptureData = 13068;

} // namespace

void showCaptureDataOfCurrentRow() {
    const services::ProgramState& s = services::programState();
    auto* hitlist = commands::findWindow<commands::HitLists>(commands::kHitlistWindow);
    if (hitlist == nullptr) {
        return;
    }
    const search::HitList& list = hitlist->hitList();
    if (list.currentRow() < 0) {
        return;
    }
    // Stays false when the capture window cannot be had, so that case brings the same message as a
    // document without data.
    bool found = false;
    if (auto* ascent = commands::loadWindowAs<commands::AscentWindow>(commands::kAscentWindow)) {
        const std::int32_t connect = list.field("Connect").toLong();
        if (s.LibraryMode && !list.personalActive()) {
            // A null Crypt is passed on as an empty text.
            const dao::Variant crypt = list.field("Crypt");
            found = ascent->Show_Ascent(
                connect, crypt.isNull() ? QString() : services::fromAnsi(crypt.toText()));
        } else {
            found = ascent->Show_Ascent(connect);
        }
    }
    if (!found) {
        Show_Message(services::Get_Text(kTextNoCaptureData), forms::vbInformation);
    }
}

} // namespace tvx::windows
