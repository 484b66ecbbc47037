/*
 * Turns a raw 16-bit command code into its ArchiveCommand by searching a fixed table of the named
 * values, and reports a code missing from the table as no value.
 */
#include "commands/ArchiveCommand.h"

#include <algorithm>
#include <array>

namespace tvx::commands {

namespace {

using enum ArchiveCommand;

// An enumerator left out here is treated as unnamed even though the enum declares it; the order
// does not matter to the search.
constexpr std::array kNamed{
    SettingsChanged,
    CloseArchiveDatabase,
    OpenArchiveDatabase,
    PreviousPage,
    NextPage,
    PrintShownPage,
    ShowThumbnails,
    HideThumbnails,
    ShowClickedThumbnail,
    CloseThumbnails,
    GoToPage,
    ShowHitlist,
    HideHitlist,
    ReinitArchiveWindow,
    PrintSelectedRecords,
    SortHitlistAscending,
    PreviousRecord,
    NextRecord,
    PrintPageRange,
    RefreshButtons,
    SaveEditedRecord,
    ImageShown,
    ImageButtonsOff,
    PrintTaggedThumbnails,
    AnnotationsChanged,
    SplitRecord,
    CopyTaggedToPostIndex,
    CopyPageToPostIndex,
    PrintHitlist,
    SortHitlistDescending,
    ImageDropped,
    HitlistChanged,
    SendHitlistToFolder,
    SendHitlistByEmail,
    SendHitlistToUser,
    AddToPersonalHitlist,
    SendHitlistToFile,
    ReloadArchiveSettings,
    SendPageToFile,
    SendPageToFolder,
    SendPageToUser,
    SendPageByEmail,
    SendThumbnailsToUser,
    SendThumbnailsToFolder,
    CopySelectedRecordsText,
    CopyTaggedThumbnailsText,
};

} // namespace

std::optional<ArchiveCommand> archiveCommandOf(std::int16_t code) {
    // A bare cast would accept every number; the search yields a command only for listed ones: 11
    // gives GoToPage, 12 gives nothing.
    const auto* found = std::find_if(kNamed.begin(), kNamed.end(),
                                     [code](ArchiveCommand c) { return codeOf(c) == code; });
    if (found == kNamed.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace tvx::commands
