#pragma once
// The main window's "Open folder" command: the open-archive dialog, then
// the open archive's windows are unloaded and the archive window is loaded
// for the chosen folder (its load opens the archive).

namespace tvx::windows {

class frm_Main;

void men_file_open_archive_Click(frm_Main& main);

// Loads the archive window for ArchivePath inside the main window and
// sends it command 19; false when its load failed (it showed why).
bool Load_ArchiveWindow(frm_Main& main);

} // namespace tvx::windows
