#pragma once
// Showing the capture data of the hit list's current row, as the main
// window's "Additional information" and the hit list's context menu do:
// the capture-export window comes up for the record (in a library, for its
// member folder's row), or the user is told that there is none.

namespace tvx::windows {

void showCaptureDataOfCurrentRow();

} // namespace tvx::windows
