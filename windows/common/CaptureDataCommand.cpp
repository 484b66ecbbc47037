#include "windows/common/CaptureDataCommand.h"

#include "commands/WindowNames.h"
#include "commands/windows/AscentWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/WindowMakers.h"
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
    search::HitListSource& rs = hitlist->data_Search(s.HitlistSlot);
    if (!rs.HasRecordset() || rs.Eof() || rs.Bof()) {
        return;
    }
    bool found = false;
    if (auto* ascent = commands::loadWindowAs<commands::AscentWindow>(commands::kAscentWindow)) {
        const std::int32_t connect = rs.Field("Connect").toLong();
        if (s.LibraryMode && s.HitlistSlot == 0) {
            const dao::Variant crypt = rs.Field("Crypt");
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
