#pragma once
// The archive commands: the codes that menus, buttons, keys, the viewer, the
// thumbnail and hit-list windows and the archive window itself send to the
// archive window's dispatcher (frm_Archiv::Action). A code is a 16-bit
// number from 1 to 75; the codes left out here are accepted and do nothing,
// like every code without a handler.

#include <cstdint>
#include <optional>

namespace tvx::commands {

enum class ArchiveCommand : std::int16_t {
    SettingsChanged = 1,       // caption, hit-list column settings, search configuration
    CloseArchiveDatabase = 2,  // close the archive database
    OpenArchiveDatabase = 3,   // open the archive database
    PreviousPage = 4,          // previous page of the current record
    NextPage = 5,              // next page of the current record
    PrintShownPage = 6,        // print the page shown in the active image window
    ShowThumbnails = 7,        // refill and show the thumbnail window
    HideThumbnails = 8,        // unload the thumbnail window
    ShowClickedThumbnail = 9,  // show the page of the clicked thumbnail
    CloseThumbnails = 10,      // unload the thumbnail window
    GoToPage = 11,             // the page whose number stands in the main window's page field
    ShowHitlist = 15,          // refresh both hit lists and show the hit-list window
    HideHitlist = 18,          // unload the hit-list window
    ReinitArchiveWindow = 19,  // run the archive window's activation
    PrintSelectedRecords = 21, // all pages of the selected records, or of the current one
    SortHitlistAscending = 22, // re-query the hit list in ascending order of a column
    PreviousRecord = 23,       // previous hit-list record
    NextRecord = 24,           // next hit-list record
    PrintPageRange = 25,       // a page range of the current record
    RefreshButtons = 26,       // re-apply the page and record buttons' state
    SaveEditedRecord = 27,     // save the edit row into the current record
    ImageShown = 32,           // the viewer shows an image: page and record buttons on
    ImageButtonsOff = 33,      // page and record buttons off
    PrintTaggedThumbnails = 43,
    AnnotationsChanged = 48,       // store the annotations of the shown page
    SplitRecord = 49,              // after confirmation split the current record at the shown page
    CopyTaggedToPostIndex = 50,    // copy the tagged thumbnails' pages into the post-index folder
    CopyPageToPostIndex = 51,      // copy the shown page into the post-index folder
    PrintHitlist = 52,             // the hit list as a text table
    SortHitlistDescending = 53,    // as 22, descending
    ImageDropped = 54,             // the viewer lost its image: buttons with the image-lost flag
    HitlistChanged = 55,           // no effect
    SendHitlistToFolder = 59,      // no effect
    SendHitlistByEmail = 60,       // no effect
    SendHitlistToUser = 61,        // no effect
    AddToPersonalHitlist = 62,     // no effect
    SendHitlistToFile = 63,        // no effect
    ReloadArchiveSettings = 64,    // keyword cells, archive configuration and layout again
    SendPageToFile = 66,           // no effect
    SendPageToFolder = 67,         // no effect
    SendPageToUser = 68,           // no effect
    SendPageByEmail = 69,          // no effect
    SendThumbnailsToUser = 71,     // no effect
    SendThumbnailsToFolder = 72,   // no effect
    CopySelectedRecordsText = 74,  // page texts of the selected records to the clipboard
    CopyTaggedThumbnailsText = 75, // page texts of the tagged thumbnail pages to the clipboard
};

// The code of a command, as the dispatcher takes it.
constexpr std::int16_t codeOf(ArchiveCommand command) {
    return static_cast<std::int16_t>(command);
}

// The command a code names; nothing for a code outside 1-75 or one without a
// name (such codes are accepted and do nothing).
std::optional<ArchiveCommand> archiveCommandOf(std::int16_t code);

} // namespace tvx::commands
