#pragma once
// Waiting on the user-interface thread.

namespace tvx::forms {

// Returns after more than `Seconds` seconds, measured on a clock that never
// jumps back. With KeepEvents the window events keep running meanwhile (so
// other handlers may run and change the caller's state); without it the
// program shows the busy pointer and handles nothing until the wait is over.
void Wait_Seconds(double Seconds, bool KeepEvents);

} // namespace tvx::forms
