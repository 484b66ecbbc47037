#pragma once
// The program outside the archive window holds no database of its own:
// closing its databases is a named step of the start-up's failure path and
// of the shut-down, and does nothing.

namespace tvx::windows {

void Close_Databases();

} // namespace tvx::windows
